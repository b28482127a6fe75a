// What the monitor shows. Each mode renders through small lookup tables built per frame (16
// or 256 colours), so a full frame is a few hundred thousand table reads and stores.
#include <algorithm>

#include "platform/vga/bios_fonts.h"
#include "platform/vga/vga_adapter.h"
#include "platform/vga/vga_internal.h"

namespace vga {

namespace {

// kSpread[b]: byte i of the result (i = 0 for the leftmost pixel) is bit 7 - i of b. Four
// planes combine into eight 4-bit pixels with three shifts and three ORs.
constexpr std::array<uint64_t, 256> makeSpread() {
    std::array<uint64_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if (b & (0x80 >> i)) t[b] |= uint64_t{1} << (8 * i);
    return t;
}
constexpr std::array<uint64_t, 256> kSpread = makeSpread();

// Blink rates of a VGA in frames: the cursor changes every 8 frames, blinking characters
// every 16.
constexpr int kCursorFrames = 8;
constexpr int kBlinkFrames = 16;

void sizeFrame(vga::Frame& out, int w, int h) {
    out.width = w;
    out.height = h;
    out.pixels.resize(static_cast<size_t>(w) * h);
}

}  // namespace

void Adapter::render(vga::Frame& out, int64_t now) const {
    if (mode_ == Mode::Text80x25) {
        sizeFrame(out, 720, 400);
    } else {
        sizeFrame(out, 640, 480);
    }
    if (pictureBlank()) {
        std::fill(out.pixels.begin(), out.pixels.end(), detail::kBlack);
        return;
    }
    switch (mode_) {
        case Mode::Text80x25:
            renderText(out, now);
            break;
        case Mode::Planar16:
            renderPlanar(out);
            break;
        case Mode::Linear256:
            renderLinear(out);
            break;
    }
}

void Adapter::renderPlanar(vga::Frame& out) const {
    std::array<uint32_t, 16> colours;
    paletteColours(colours);
    uint32_t* px = out.pixels.data();
    uint16_t row = displayStart();
    for (int y = 0; y < 480; ++y, row = static_cast<uint16_t>(row + 80)) {
        for (int x = 0; x < 80; ++x) {
            const uint16_t o = static_cast<uint16_t>(row + x);  // wraps at 64 KiB
            const uint64_t v = kSpread[planes_[0][o]] | kSpread[planes_[1][o]] << 1 |
                               kSpread[planes_[2][o]] << 2 | kSpread[planes_[3][o]] << 3;
            for (int i = 0; i < 8; ++i) *px++ = colours[(v >> (8 * i)) & 0x0F];
        }
    }
}

void Adapter::renderLinear(vga::Frame& out) const {
    std::array<uint32_t, 256> colours;
    for (int i = 0; i < 256; ++i) colours[i] = dacColour(static_cast<uint8_t>(i));
    std::transform(linear_.begin(), linear_.end(), out.pixels.begin(),
                   [&colours](uint8_t p) { return colours[p]; });
}

int64_t Adapter::textFrame(int64_t now) const {
    const int64_t p = refreshPeriod();
    return now >= 0 ? now / p : -((-now + p - 1) / p);
}

bool Adapter::textCursorShown() const {
    const int start = crtc_[0x0A] & 0x1F, end = crtc_[0x0B] & 0x1F;
    const int loc = crtc_[0x0E] << 8 | crtc_[0x0F];
    // Bit 5 of the cursor start register turns the cursor off; so does a start below the end
    // of the cell or past the end line.
    return (crtc_[0x0A] & 0x20) == 0 && start <= end && start < 16 && loc < 2000;
}

bool Adapter::textHasBlinkingCells() const {
    if ((attrOther_[0] & 0x08) == 0) return false;
    for (size_t i = 1; i < text_.size(); i += 2)
        if (text_[i] & 0x80) return true;
    return false;
}

void Adapter::renderText(vga::Frame& out, int64_t now) const {
    renderTextCells(out, now, [](int) { return true; });
}

template <class Pick>
void Adapter::renderTextCells(vga::Frame& out, int64_t now, Pick pick) const {
    std::array<uint32_t, 16> colours;
    paletteColours(colours);
    const int64_t frame = textFrame(now);
    const bool blinkEnabled = (attrOther_[0] & 0x08) != 0;
    const bool lineGraphics = (attrOther_[0] & 0x04) != 0;
    const bool blinkOn = ((frame / kBlinkFrames) & 1) == 0;
    const bool cursorOn = textCursorShown() && ((frame / kCursorFrames) & 1) == 0;
    const int cursorLoc = crtc_[0x0E] << 8 | crtc_[0x0F];
    const int cursorFirst = crtc_[0x0A] & 0x1F, cursorLast = std::min(crtc_[0x0B] & 0x1F, 15);

    for (int cell = 0; cell < 2000; ++cell) {
        if (!pick(cell)) continue;
        const uint8_t ch = text_[2 * cell], at = text_[2 * cell + 1];
        uint8_t fg = at & 0x0F, bg = at >> 4;
        if (blinkEnabled) {
            bg &= 0x07;  // bit 7 is the blink bit, not background intensity
            if ((at & 0x80) && !blinkOn) fg = bg;
        }
        const uint32_t fore = colours[fg], back = colours[bg];
        // The ninth column repeats the eighth for the line-drawing characters only.
        const bool wide = lineGraphics && ch >= 0xC0 && ch <= 0xDF;
        const auto glyph = fonts::glyph8x16(ch);
        uint32_t* base = out.pixels.data() + (cell / 80) * 16 * 720 + (cell % 80) * 9;
        for (int r = 0; r < 16; ++r) {
            uint32_t* px = base + r * 720;
            if (cursorOn && cell == cursorLoc && r >= cursorFirst && r <= cursorLast) {
                std::fill(px, px + 9, colours[at & 0x0F]);
                continue;
            }
            const uint8_t g = glyph[r];
            for (int i = 0; i < 8; ++i) px[i] = (g & (0x80 >> i)) ? fore : back;
            px[8] = (wide && (g & 1)) ? fore : back;
        }
    }
}

void Adapter::renderSince(vga::Frame& out, int64_t now, uint64_t gen, int64_t since) const {
    // Nothing written since the frame in `out`: in text mode only the blinking can have
    // changed, and only its cells are drawn again (an idle text screen would otherwise be
    // rendered whole at every blink of the cursor).
    if (gen != generation_ || mode_ != Mode::Text80x25 || pictureBlank() || out.width != 720 ||
        out.height != 400 || out.pixels.size() != size_t{720} * 400) {
        render(out, now);
        return;
    }
    const int64_t a = textFrame(since), b = textFrame(now);
    const bool cursorPhase = ((a / kCursorFrames) & 1) != ((b / kCursorFrames) & 1);
    const bool blinkPhase =
        ((a / kBlinkFrames) & 1) != ((b / kBlinkFrames) & 1) && (attrOther_[0] & 0x08) != 0;
    const int cursorLoc = crtc_[0x0E] << 8 | crtc_[0x0F];
    renderTextCells(out, now, [&](int cell) {
        return (cursorPhase && cell == cursorLoc) || (blinkPhase && (text_[2 * cell + 1] & 0x80));
    });
}

bool Adapter::needsFrame(uint64_t gen, int64_t since, int64_t now) const {
    if (gen != generation_) return true;
    if (mode_ != Mode::Text80x25 || pictureBlank()) return false;
    const int64_t a = textFrame(since), b = textFrame(now);
    const bool cursorPhase = ((a / kCursorFrames) & 1) != ((b / kCursorFrames) & 1);
    const bool blinkPhase = ((a / kBlinkFrames) & 1) != ((b / kBlinkFrames) & 1);
    return (cursorPhase && textCursorShown()) || (blinkPhase && textHasBlinkingCells());
}

}  // namespace vga
