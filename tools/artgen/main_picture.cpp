#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/cp437.h"
#include "tools/artgen/art_canvas.h"
#include "tools/artgen/art_pictures.h"
#include "tools/artgen/art_text.h"

namespace nk96art {
namespace {

// Colour numbers with a fixed role in the reader, and the free ones the picture uses.
enum : uint8_t {
    kBlack = 0,
    kBlue = 1,     // panel titles and letters, left half of buttons, article title
    kGreen = 2,    // markup
    kCyan = 3,     // markup
    kText = 4,     // article text, right half of buttons, line counters
    kNight = 5,    // free: darkest background
    kBrown = 6,    // markup
    kGrey = 7,     // frame bands
    kShade = 8,    // frame shadows
    kDeep = 9,     // free: background
    kCursor = 10,  // the mouse cursor, and nothing else: it must stand out on everything
    kSteel = 11,   // free: background, emblems
    kSignal = 12,  // height indicator at its limit
    kCream = 13,   // article names on buttons, the title field of the window
    kYellow = 14,  // markup
    kWhite = 15,
};

// Colours 1 and 4 share the buttons' band (left and right half): an indigo blue and a rose red
// that run into each other like one gradient. Colour 10 is the cursor's: a lime that no
// surface under it has, far lighter than the night-blue panels and the black viewer column and
// of another hue than the grey frames.
std::vector<Rgb> mainPalette() {
    return {
        vgaRgb(0, 0, 0),      vgaRgb(88, 80, 208),   vgaRgb(96, 200, 112), vgaRgb(72, 196, 212),
        vgaRgb(220, 96, 136), vgaRgb(12, 16, 40),    vgaRgb(212, 148, 64), vgaRgb(184, 188, 200),
        vgaRgb(92, 96, 116),  vgaRgb(24, 36, 80),    vgaRgb(176, 252, 56), vgaRgb(40, 60, 124),
        vgaRgb(248, 96, 80),  vgaRgb(244, 228, 168), vgaRgb(252, 220, 84), vgaRgb(252, 252, 252),
    };
}

constexpr int kHeight = 801;

// The background of the upper screen: a dithered night-blue gradient.
void drawBackground(Canvas16& c) {
    for (int y = 0; y < 440; ++y)
        for (int x = 0; x < 640; ++x) {
            float t = static_cast<float>(y) / 439.0f;
            uint8_t colour = t < 0.55f ? ditherPick(x, y, t / 0.55f, kNight, kDeep)
                                       : ditherPick(x, y, (t - 0.55f) / 0.45f, kDeep, kSteel);
            c.set(x, y, colour);
        }
}

// A large letter form drawn into the panel interiors as a quiet watermark, lit from the top
// left: a highlight edge, the body, a shadow edge.
void drawEmblem(Canvas16& c, const std::string& text, int size, int cx, int cy, int x0, int y0,
                int x1, int y1) {
    Mask m = renderText(fontPath("DejaVuSans-Bold.ttf"), size, text, 0.18f, 0, 4);
    int left = cx - m.width / 2, top = cy - m.height / 2;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            int sx = left + x, sy = top + y;
            if (sx < x0 || sx > x1 || sy < y0 || sy > y1) continue;
            float a = m.at(x, y);
            if (a < 0.5f) {
                if (m.at(x - 2, y - 2) >= 0.5f) c.set(sx, sy, kNight);  // cast shadow
                continue;
            }
            bool lit = m.at(x - 1, y - 1) < 0.5f || m.at(x - 2, y - 1) < 0.5f;
            bool dark = m.at(x + 1, y + 1) < 0.5f;
            c.set(sx, sy,
                  lit    ? uint8_t{kBlue}
                  : dark ? uint8_t{kNight}
                         : ditherPick(sx, sy, 0.35f, kDeep, kSteel));
        }
}

// The window's top edge (rows 440..481): a grey bar with a sunken title field in colour 13 at
// rows 454..468, where the viewer writes the title and the line counters.
void drawWindowEdge(Canvas16& c) {
    c.fill(0, 440, 639, 481, kGrey);
    c.hline(0, 639, 440, kBlack);
    c.hline(0, 639, 441, kWhite);
    // The sunken field: dark and black edges above and left, white below and right.
    c.hline(23, 616, 452, kShade);
    c.vline(23, 452, 469, kShade);
    c.hline(24, 615, 453, kBlack);
    c.vline(24, 453, 468, kBlack);
    c.hline(24, 616, 469, kWhite);
    c.vline(616, 453, 469, kWhite);
    c.vline(615, 454, 468, kGrey);
    c.fill(25, 454, 614, 468, kCream);
    // Rivets at both ends of the bar.
    for (int x : {9, 626}) {
        c.fill(x, 457, x + 3, 460, kShade);
        c.set(x, 457, kWhite);
        c.set(x + 1, 457, kWhite);
        c.set(x, 458, kWhite);
        c.fill(x + 4, 458, x + 4, 461, kBlack);
        c.hline(x + 1, x + 4, 461, kBlack);
    }
    c.hline(0, 639, 474, kShade);
    c.fill(0, 475, 639, 479, kShade);
    c.hline(0, 639, 475, kBlack);
}

// The window's sides as the instant opening draws them: white, grey, dark, 10 pixels wide.
void drawSides(Canvas16& c, int y0, int y1) {
    for (int side : {62, 624}) {
        c.fill(side, y0, side + 2, y1, kWhite);
        c.fill(side + 3, y0, side + 6, y1, kGrey);
        c.fill(side + 7, y0, side + 9, y1, kShade);
    }
}

void drawArrow(Canvas16& c, int cx, int tipY, int height, bool up, uint8_t colour) {
    for (int r = 0; r < height; ++r) {
        int y = up ? tipY + r : tipY - r;
        c.hline(cx - r, cx + r, y, colour);
    }
}

// One mouse field of the viewer's left column as a raised button with a symbol and a label.
void drawFieldButton(Canvas16& c, int top, int bottom, int arrows, bool up, const char* label,
                     bool printer) {
    int x0 = 8, x1 = 57;
    c.rect(x0 - 1, top - 1, x1 + 1, bottom + 1, kBlack);
    c.fill(x0, top, x1, bottom, kGrey);
    c.bevel(x0, top, x1, bottom, 2, kWhite, kShade);
    int cx = (x0 + x1) / 2;
    std::string text = platform::cp437::text(label);
    int labelX = cx + 1 - 4 * static_cast<int>(text.size());
    int labelY = bottom - 17;
    if (printer) {
        // A small needle printer with paper coming out of it.
        int py = top + 8;
        c.fill(cx - 8, py, cx + 7, py + 9, kWhite);  // paper
        for (int l = 0; l < 3; ++l) c.hline(cx - 6, cx + 3 - 2 * l, py + 2 + 3 * l, kShade);
        c.fill(cx - 14, py + 10, cx + 13, py + 21, kBlue);  // body
        c.hline(cx - 14, cx + 13, py + 10, kGrey);
        c.vline(cx - 14, py + 10, py + 21, kGrey);
        c.hline(cx - 13, cx + 14, py + 22, kBlack);
        c.vline(cx + 14, py + 11, py + 22, kBlack);
        c.fill(cx - 10, py + 14, cx + 9, py + 15, kBlack);   // paper slot
        c.fill(cx + 8, py + 18, cx + 10, py + 19, kYellow);  // lamp
        c.fill(cx - 8, py + 23, cx + 7, py + 27, kWhite);    // printed sheet
        for (int l = 0; l < 2; ++l) c.hline(cx - 6, cx + 4 - 3 * l, py + 24 + 2 * l, kShade);
    } else {
        int h = 8, gap = 3;
        int total = arrows * h + (arrows - 1) * gap;
        int areaTop = top + 4, areaBottom = labelY - 2;
        int start = (areaTop + areaBottom) / 2 - total / 2;
        for (int a = 0; a < arrows; ++a) {
            int tip = up ? start + a * (h + gap) : start + total - 1 - a * (h + gap);
            drawArrow(c, cx + 1, up ? tip + 1 : tip + 1, h, up, kShade);  // shadow
            drawArrow(c, cx, tip, h, up, kBlue);
        }
        if (arrows == 1) {
            // A single step: a bar on the arrow's flat side.
            int bar = up ? start + h + 1 : start - 2;
            c.fill(cx - 7, bar, cx + 7, bar + 1, kBlue);
        }
    }
    drawBiosText(c, labelX + 1, labelY + 1, text, kWhite);
    drawBiosText(c, labelX, labelY, text, kBlack);
}

void drawLowerWindow(Canvas16& c) {
    c.fill(0, 482, 639, kHeight - 1, kBlack);
    drawSides(c, 480, 788);
    // The stubs of the sides inside the bar: shown while an article is open, covered with
    // colour 8 on the main screen.
    drawSides(c, 478, 479);
    c.vline(62, 478, 479, kShade);
    c.vline(624, 478, 479, kShade);
    // Rows 480 and 481: black, the sides; row 481 is what the slide copies down the window.
    c.fill(0, 480, 61, 481, kBlack);
    c.fill(72, 480, 623, 481, kBlack);
    c.fill(634, 480, 639, 481, kBlack);
    // The bottom edge of the window.
    c.fill(5, 789, 633, 791, kWhite);
    c.fill(6, 792, 633, 795, kGrey);
    c.fill(6, 796, 633, 798, kShade);
    c.vline(5, 789, 798, kWhite);
    for (int side : {62, 624}) {
        c.fill(side + 3, 789, side + 6, 795, kGrey);
        c.fill(side + 7, 789, side + 9, 791, kShade);
    }
    // The five mouse fields of the left column.
    drawFieldButton(c, 484, 536, 2, true, "Seite", false);
    drawFieldButton(c, 546, 596, 1, true, "Zeile", false);
    drawFieldButton(c, 606, 656, 1, false, "Zeile", false);
    drawFieldButton(c, 666, 716, 2, false, "Seite", false);
    drawFieldButton(c, 726, 786, 0, false, "Druck", true);
}

// Under every button slot of the four panels a socket: the picture beneath it seen through
// smoked glass, sunk in by a dark edge above and left and a light one below and right. The
// reader's white outline and band sit in it as one button; an empty slot stays a quiet recess
// that keeps the watermark visible.
void drawSlot(Canvas16& c, int left, int top, int width, int height) {
    int right = left + width, bottom = top + height;
    auto darker = [](uint8_t v) -> uint8_t {
        switch (v) {
            case kBlue:
                return kSteel;
            case kSteel:
                return kDeep;
            case kDeep:
                return kNight;
            default:
                return kBlack;
        }
    };
    for (int y = top + 1; y < bottom; ++y)
        for (int x = left + 1; x < right; ++x) c.set(x, y, darker(c.get(x, y)));
    c.hline(left, right, top, kBlack);
    c.vline(left, top, bottom, kBlack);
    c.hline(left + 1, right, bottom, kSteel);
    c.vline(right, top + 1, bottom, kSteel);
}

void drawSlots(Canvas16& c) {
    for (int k = 0; k < 4; ++k) drawSlot(c, 17 + 154 * k, 35, 144, 24);
    for (int x0 : {24, 239, 454})
        for (int k = 0; k < 9; ++k) drawSlot(c, x0, 133 + 31 * k, 162, 22);
}

}  // namespace

IndexedImage renderMainPicture() {
    Canvas16 c(640, kHeight, mainPalette());
    drawBackground(c);
    // Watermarks in the empty menu columns.
    drawEmblem(c, "Q", 230, 320, 262, 238, 123, 402, 413);
    drawEmblem(c, "96", 118, 535, 262, 453, 123, 617, 413);
    // The name under the number, engraved: a dark line under light letters.
    for (auto [label, y] : {std::pair<const char*, int>{"QUELLTAKT", 318}, {"FEBRUAR 1996", 336}}) {
        std::string t = platform::cp437::text(label);
        int x = 536 - 4 * static_cast<int>(t.size());
        drawBiosText(c, x + 1, y + 1, t, kNight);
        drawBiosText(c, x, y, t, kBlue);
    }
    drawSlots(c);
    // A fine line between the top panel and the columns, and one below them.
    c.hline(0, 639, 93, kSteel);
    c.hline(0, 639, 94, kNight);
    c.hline(0, 639, 430, kSteel);
    c.hline(0, 639, 431, kNight);
    drawWindowEdge(c);
    drawLowerWindow(c);
    return c.image;
}

}  // namespace nk96art
