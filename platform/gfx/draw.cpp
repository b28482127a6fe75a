// Pixels, lines, rectangles, bars and clearing, written straight into the adapter's memory
// views. The adapter's registers are never touched, so they stay as the program left them
// (the resting state between operations).
#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/gfx/gfx_state.h"

namespace gfx {
namespace detail {

int memoryRows() {
    return state().adapterMode == AdapterMode::Linear256 ? vga::kLinearSize / 640
                                                         : vga::kPlaneSize / 80;
}

uint8_t readPixel(int x, int y) {
    vga::Adapter& a = vga::adapter();
    if (state().adapterMode == AdapterMode::Linear256)
        return a.linear()[static_cast<size_t>(y * 640 + x)];
    size_t off = static_cast<size_t>(y * 80 + (x >> 3));
    int shift = 7 - (x & 7);
    uint8_t c = 0;
    for (int k = 0; k < 4; ++k) c |= static_cast<uint8_t>(((a.plane(k)[off] >> shift) & 1) << k);
    return c;
}

void writePixel(int x, int y, uint8_t colour, int op) {
    vga::Adapter& a = vga::adapter();
    if (state().adapterMode == AdapterMode::Linear256) {
        uint8_t& p = a.linear()[static_cast<size_t>(y * 640 + x)];
        switch (op) {
            case CopyPut:
                p = colour;
                break;
            case XorPut:
                p ^= colour;
                break;
            case OrPut:
                p |= colour;
                break;
            case AndPut:
                p &= colour;
                break;
            case NotPut:
                p = static_cast<uint8_t>(~colour);
                break;
        }
        return;
    }
    size_t off = static_cast<size_t>(y * 80 + (x >> 3));
    uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    for (int k = 0; k < 4; ++k) {
        uint8_t& b = a.plane(k)[off];
        bool src = (colour >> k) & 1;
        switch (op) {
            case CopyPut:
                b = src ? (b | bit) : (b & ~bit);
                break;
            case XorPut:
                b = src ? (b ^ bit) : b;
                break;
            case OrPut:
                b = src ? (b | bit) : b;
                break;
            case AndPut:
                b = src ? b : (b & ~bit);
                break;
            case NotPut:
                b = src ? (b & ~bit) : (b | bit);
                break;
        }
    }
}

}  // namespace detail

using detail::GraphState;
using detail::state;

namespace {

constexpr std::array<std::array<uint8_t, 8>, 12> kFillPatterns = {{
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // empty: background
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // light slashes
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // slashes
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // backslashes
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},  // light backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // interleave
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // close dots
}};

bool onScreen(const GraphState& s, int x, int y) {
    return x >= 0 && x <= s.maxX && y >= 0 && y <= s.maxY;
}

// One row of a fill: pattern bits 1 take the fill colour, bits 0 the background colour 0.
// Bit 7 of the pattern byte is the pixel at a column divisible by 8.
void fillSpan(int x1, int x2, int y, uint8_t pattern, uint8_t colour) {
    vga::Adapter& a = vga::adapter();
    if (state().adapterMode == AdapterMode::Linear256) {
        uint8_t* row = a.linear().data() + y * 640;
        for (int x = x1; x <= x2; ++x)
            row[x] = (pattern >> (7 - (x & 7))) & 1 ? colour : uint8_t{0};
        return;
    }
    int first = x1 >> 3;
    int last = x2 >> 3;
    for (int k = 0; k < 4; ++k) {
        uint8_t value = (colour >> k) & 1 ? pattern : uint8_t{0};
        uint8_t* row = a.plane(k).data() + y * 80;
        for (int b = first; b <= last; ++b) {
            uint8_t mask = 0xFF;
            if (b == first) mask &= static_cast<uint8_t>(0xFF >> (x1 & 7));
            if (b == last) mask &= static_cast<uint8_t>(0xFF << (7 - (x2 & 7)));
            row[b] = static_cast<uint8_t>((row[b] & ~mask) | (value & mask));
        }
    }
}

uint8_t fillRow(const GraphState& s, int y) {
    if (s.fillStyle == UserFill) return s.userFill[static_cast<size_t>(y & 7)];
    return kFillPatterns[static_cast<size_t>(s.fillStyle)][static_cast<size_t>(y & 7)];
}

// A line in the current colour, style, width and write mode. Bresenham, always stepped from
// the end with the smaller major coordinate, so that a line gives the same pixels whichever
// end it is drawn from; at an exact tie the minor coordinate stays on the starting side.
void drawLine(int x1, int y1, int x2, int y2) {
    const GraphState& s = state();
    int dx = std::abs(x2 - x1);
    int dy = std::abs(y2 - y1);
    bool xMajor = dx >= dy;
    if (xMajor ? x1 > x2 : y1 > y2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    int major = xMajor ? dx : dy;
    int minor = xMajor ? dy : dx;
    int minorStep = xMajor ? (y2 >= y1 ? 1 : -1) : (x2 >= x1 ? 1 : -1);
    int x = x1;
    int y = y1;
    int d = 2 * minor - major;
    for (int n = 0; n <= major; ++n) {
        if (s.linePattern & (0x8000 >> (n & 15))) {
            // A thick line is three lines side by side across its major direction.
            int from = s.thickness == ThickWidth ? -1 : 0;
            int to = s.thickness == ThickWidth ? 1 : 0;
            for (int o = from; o <= to; ++o) {
                int px = xMajor ? x : x + o;
                int py = xMajor ? y + o : y;
                if (onScreen(s, px, py)) detail::writePixel(px, py, s.colour, s.writeMode);
            }
        }
        if (d > 0) {
            (xMajor ? y : x) += minorStep;
            d -= 2 * major;
        }
        d += 2 * minor;
        (xMajor ? x : y) += 1;
    }
}

}  // namespace

void clearDevice() {
    if (!detail::drawingReady()) return;
    GraphState& s = state();
    vga::Adapter& a = vga::adapter();
    if (s.adapterMode == AdapterMode::Linear256) {
        std::fill_n(a.linear().begin(), (s.maxY + 1) * 640, uint8_t{0});
    } else {
        for (int k = 0; k < 4; ++k) std::fill_n(a.plane(k).begin(), (s.maxY + 1) * 80, uint8_t{0});
    }
    a.touch();
}

void putPixel(int x, int y, int colour) {
    if (!detail::drawingReady()) return;
    GraphState& s = state();
    x = detail::coord(x);
    y = detail::coord(y);
    // Off-screen pixels are no error: they are simply not drawn.
    if (!onScreen(s, x, y)) return;
    detail::writePixel(x, y, static_cast<uint8_t>(colour & s.maxColour), CopyPut);
    vga::adapter().touch();
}

int getPixel(int x, int y) {
    if (!detail::drawingReady()) return 0;
    x = detail::coord(x);
    y = detail::coord(y);
    if (!onScreen(state(), x, y)) return 0;
    return detail::readPixel(x, y);
}

void line(int x1, int y1, int x2, int y2) {
    if (!detail::drawingReady()) return;
    drawLine(detail::coord(x1), detail::coord(y1), detail::coord(x2), detail::coord(y2));
    vga::adapter().touch();
}

void rectangle(int left, int top, int right, int bottom) {
    if (!detail::drawingReady()) return;
    int l = detail::coord(left), t = detail::coord(top);
    int r = detail::coord(right), b = detail::coord(bottom);
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    // Four sides that share no pixel, so that an outline in XOR mode keeps its corners.
    drawLine(l, t, r, t);
    if (b != t) drawLine(l, b, r, b);
    if (b - t >= 2) {
        drawLine(l, t + 1, l, b - 1);
        if (r != l) drawLine(r, t + 1, r, b - 1);
    }
    vga::adapter().touch();
}

void bar(int left, int top, int right, int bottom) {
    if (!detail::drawingReady()) return;
    GraphState& s = state();
    int l = detail::coord(left), t = detail::coord(top);
    int r = detail::coord(right), b = detail::coord(bottom);
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    l = std::max(l, 0);
    t = std::max(t, 0);
    r = std::min(r, s.maxX);
    b = std::min(b, s.maxY);
    if (l > r || t > b) return;
    for (int y = t; y <= b; ++y) fillSpan(l, r, y, fillRow(s, y), s.fillColour);
    vga::adapter().touch();
}

}  // namespace gfx
