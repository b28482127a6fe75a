/*
 * Draws console output into the VGA adapter's memory: in text mode as character and attribute
 * pairs in text memory, in the planar and linear graphics modes as 8x16 glyphs. write hands each
 * byte to put, which acts on control characters or draws a glyph, then advances the cursor and
 * wraps or scrolls inside the window kept in the shared State. The cursor itself lives in the
 * adapter. A State must be installed through setState before any call.
 */
#include "platform/console/console.h"

#include <algorithm>

#include "platform/core/cp437.h"
#include "platform/core/runtime.h"
#include "platform/input/keyboard.h"
#include "platform/vga/bios_fonts.h"
#include "platform/vga/vga_adapter.h"

namespace console {
namespace {

State* g_state = nullptr;

State& st() {
    // With no State installed, every console call ends here through noDevice.
    if (!g_state) [[unlikely]]
        platform::noDevice("console");
    return *g_state;
}

bool textMode() {
    return vga::adapter().mode() == vga::Mode::Text80x25;
}

// Rows of the screen in the current mode: 25 in text mode, 30 lines of 16 pixels in graphics.
int screenRows() {
    // 30 rows because 480 pixel lines hold 30 glyphs of 16 lines each.
    return textMode() ? 25 : 30;
}

// The cursor lives in the adapter, as the BIOS keeps it in the CRT controller.
int curRow() {
    return vga::adapter().cursorRow();
}
int curCol() {
    return vga::adapter().cursorCol();
}
void setCur(int row, int col) {
    vga::adapter().setCursor(row, col);
}

void drawGlyph(int row, int col, uint8_t ch, uint8_t attr) {
    vga::Adapter& a = vga::adapter();
    if (textMode()) {
        auto t = a.text();
        // Each cell is two bytes, character then attribute: row 1, column 2 starts at byte (80 +
        // 2) * 2 = 164.
        size_t at = static_cast<size_t>(row * 80 + col) * 2;
        t[at] = ch;
        t[at + 1] = attr;
        a.touch();
        return;
    }
    // With directVideo set, nothing at all is drawn in a graphics mode.
    if (st().directVideo) return;  // text memory is not what a graphics screen shows
    // The BIOS draws the 8x16 glyph in the foreground colour on colour 0.
    const uint8_t* glyph = vga::fonts::glyph8x16(ch).data();
    uint8_t fg = attr & 0x0F;
    for (int r = 0; r < 16; ++r) {
        int y = row * 16 + r;
        if (a.mode() == vga::Mode::Planar16) {
            size_t off = static_cast<size_t>(y * 80 + col);
            // Each plane gets the glyph row where its bit of the colour is set and 0 elsewhere:
            // colour 5 (binary 0101) puts the glyph in planes 0 and 2, so the background is colour
            // 0.
            for (int k = 0; k < 4; ++k) a.plane(k)[off] = (fg >> k & 1) ? glyph[r] : 0;
        } else {
            // The linear mode takes one byte per pixel on 640-pixel lines, so each set glyph bit
            // becomes the colour value.
            auto lin = a.linear();
            for (int b = 0; b < 8; ++b)
                lin[static_cast<size_t>(y * 640 + col * 8 + b)] = (glyph[r] & (0x80 >> b)) ? fg : 0;
        }
    }
    a.touch();
}

void scrollUp() {
    vga::Adapter& a = vga::adapter();
    State& s = st();
    // The window's bottom is clamped to the screen's last row: 24 in text mode, 29 in graphics.
    int bottom = std::min(s.winBottom, screenRows() - 1);
    if (textMode()) {
        auto t = a.text();
        for (int r = s.winTop; r < bottom; ++r)
            for (int c = s.winLeft; c <= s.winRight; ++c) {
                size_t to = static_cast<size_t>(r * 80 + c) * 2;
                // Offset 160 is the same column one row down (80 cells of 2 bytes).
                t[to] = t[to + 160];
                t[to + 1] = t[to + 161];
            }
        for (int c = s.winLeft; c <= s.winRight; ++c) {
            size_t at = static_cast<size_t>(bottom * 80 + c) * 2;
            t[at] = ' ';
            t[at + 1] = s.textAttr;
        }
        a.touch();
        return;
    }
    if (s.directVideo) return;
    // The loop runs through the bottom row as well; there the pixel rows are filled with colour 0
    // instead of being copied.
    for (int r = s.winTop; r <= bottom; ++r)
        for (int c = s.winLeft; c <= s.winRight; ++c)
            for (int y = 0; y < 16; ++y) {
                int dst = (r * 16 + y);
                int src = dst + 16;
                if (a.mode() == vga::Mode::Planar16) {
                    for (int k = 0; k < 4; ++k)
                        a.plane(k)[static_cast<size_t>(dst * 80 + c)] =
                            r < bottom ? a.plane(k)[static_cast<size_t>(src * 80 + c)] : 0;
                } else {
                    auto lin = a.linear();
                    for (int b = 0; b < 8; ++b)
                        lin[static_cast<size_t>(dst * 640 + c * 8 + b)] =
                            r < bottom ? lin[static_cast<size_t>(src * 640 + c * 8 + b)] : 0;
                }
            }
    a.touch();
}

void lineFeed() {
    int row = curRow() + 1;
    int bottom = std::min(st().winBottom, screenRows() - 1);
    // A line feed below the window scrolls it once and keeps the cursor on the bottom row.
    if (row > bottom) {
        scrollUp();
        row = bottom;
    }
    setCur(row, curCol());
}

void put(uint8_t ch) {
    State& s = st();
    switch (ch) {
        case 7:
            return;  // the bell
        case 8:
            // Backspace only moves left, never past the window's left edge, and erases nothing.
            if (curCol() > s.winLeft) setCur(curRow(), curCol() - 1);
            return;
        case 10:
            lineFeed();
            return;
        case 13:
            setCur(curRow(), s.winLeft);
            return;
        default:
            break;
    }
    drawGlyph(curRow(), curCol(), ch, s.textAttr);
    // Writing in column winRight wraps at once, so the cursor never rests behind the window's last
    // column.
    if (curCol() + 1 > s.winRight) {
        setCur(curRow(), s.winLeft);
        lineFeed();
    } else {
        setCur(curRow(), curCol() + 1);
    }
}

}  // namespace

State& state() {
    return st();
}
State* setState(State* s) {
    State* prev = g_state;
    g_state = s;
    return prev;
}

void setVideoMode(uint8_t mode) {
    platform::work();
    // Any mode other than 0x12 selects the text mode.
    vga::adapter().setMode(mode == 0x12 ? vga::Mode::Planar16 : vga::Mode::Text80x25);
    // A mode change resets the window to the whole 80x25 screen.
    st().winLeft = 0;
    st().winTop = 0;
    st().winRight = 79;
    st().winBottom = 24;
}

void clrScr() {
    platform::work();
    State& s = st();
    if (textMode()) {
        auto t = vga::adapter().text();
        for (int r = s.winTop; r <= s.winBottom; ++r)
            for (int c = s.winLeft; c <= s.winRight; ++c) {
                size_t at = static_cast<size_t>(r * 80 + c) * 2;
                t[at] = ' ';
                t[at + 1] = s.textAttr;
            }
        vga::adapter().touch();
    } else if (!s.directVideo) {
        // drawGlyph with attribute 0 fills each cell in colour 0.
        for (int r = s.winTop; r <= std::min(s.winBottom, screenRows() - 1); ++r)
            for (int c = s.winLeft; c <= s.winRight; ++c) drawGlyph(r, c, ' ', 0);
    }
    setCur(s.winTop, s.winLeft);
}

void gotoXY(int col, int row) {
    State& s = st();
    // Window-relative and 1-based: with the window's left edge at 0-based column 9, col 3 gives
    // column 11; a position outside the window is ignored.
    int c = s.winLeft + col - 1, r = s.winTop + row - 1;
    if (c < s.winLeft || c > s.winRight || r < s.winTop || r > s.winBottom) return;
    setCur(r, c);
}

int whereX() {
    return curCol() - st().winLeft + 1;
}
int whereY() {
    return curRow() - st().winTop + 1;
}

void textColor(uint8_t colour) {
    uint8_t& a = st().textAttr;
    // Background bits 4..6 are kept, the low nibble becomes the foreground, and any high bit sets
    // blink: colour 20 (0x14) gives foreground 4, blinking.
    a = static_cast<uint8_t>((a & 0x70) | (colour & 0x0F) | ((colour & 0xF0) ? 0x80 : 0));
}

void textBackground(uint8_t colour) {
    uint8_t& a = st().textAttr;
    // Only the low three bits of the colour reach the background; blink and foreground stay.
    a = static_cast<uint8_t>((a & 0x8F) | ((colour << 4) & 0x70));
}

void setWindow(int left, int top, int right, int bottom) {
    // A window that is out of range or reversed is ignored without an error.
    if (left < 1 || top < 1 || right > 80 || bottom > 25 || left > right || top > bottom) return;
    st().winLeft = left - 1;
    st().winTop = top - 1;
    st().winRight = right - 1;
    st().winBottom = bottom - 1;
    setCur(st().winTop, st().winLeft);
}

void write(std::string_view bytes) {
    platform::work();
    // The host receives the bytes before they are drawn.
    platform::runtime().consoleOutput(bytes);
    for (char c : bytes) put(static_cast<uint8_t>(c));
}

void writeLn(std::string_view bytes) {
    write(bytes);
    write("\r\n");
}

void writeText(std::string_view utf8) {
    write(platform::cp437::text(utf8));
}
void writeTextLn(std::string_view utf8) {
    writeLn(platform::cp437::text(utf8));
}

bool keyPressed() {
    return keyboard::keyPressed();
}
uint8_t readKey() {
    return keyboard::readKey();
}
void delay(uint32_t ms) {
    platform::runtime().delay(static_cast<platform::Micros>(ms) * 1000);
}

std::vector<std::string> screenLines() {
    std::vector<std::string> lines;
    auto t = vga::adapter().text();
    for (int r = 0; r < 25; ++r) {
        std::string row;
        for (int c = 0; c < 80; ++c) {
            uint8_t ch = t[static_cast<size_t>(r * 80 + c) * 2];
            // A zero byte in text memory reads as a blank.
            row += static_cast<char>(ch == 0 ? ' ' : ch);
        }
        // For an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
        // row is erased.
        row.erase(row.find_last_not_of(' ') + 1);
        lines.push_back(platform::cp437::toUtf8(row));
    }
    return lines;
}

}  // namespace console
