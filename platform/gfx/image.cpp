// Saved images of screen rectangles. The format: width - 1 and height - 1 as 16-bit little
// endian words, then the rows from the top. In the 16-colour mode each row holds, for plane 0
// to 3 in turn, (width + 7) / 8 bytes with the row's leftmost pixel in bit 7 of the first byte
// and zero bits after the last pixel; in the 256-colour mode a row is one byte per pixel.
//
// Images reach the whole video memory, not only the visible screen: the reader saves and puts
// back rectangles that end in row 480, below the screen, where the text window's edge lives.
// Pixels outside the memory are read as 0 and not written.
#include <algorithm>
#include <cstdint>

#include "platform/gfx/gfx_state.h"

namespace gfx {

using detail::GraphState;
using detail::state;

namespace {

constexpr size_t kHeader = 4;

bool planar() {
    return state().adapterMode != AdapterMode::Linear256;
}

// Bytes of one image row.
size_t rowBytes(size_t width) {
    return planar() ? 4 * ((width + 7) / 8) : width;
}

size_t bytesFor(size_t width, size_t height) {
    return kHeader + height * rowBytes(width);
}

bool inMemory(int x, int y) {
    return x >= 0 && x < 640 && y >= 0 && y < detail::memoryRows();
}

struct Rect {
    int l, t, r, b;
};

Rect normalised(int left, int top, int right, int bottom) {
    Rect q{detail::coord(left), detail::coord(top), detail::coord(right), detail::coord(bottom)};
    if (q.l > q.r) std::swap(q.l, q.r);
    if (q.t > q.b) std::swap(q.t, q.b);
    return q;
}

}  // namespace

uint16_t imageSize(int left, int top, int right, int bottom) {
    if (!detail::drawingReady()) return 0;
    Rect q = normalised(left, top, right, bottom);
    size_t n = bytesFor(static_cast<size_t>(q.r - q.l + 1), static_cast<size_t>(q.b - q.t + 1));
    if (n > 0xFFFF) {
        state().result = grError;
        return 0;
    }
    return static_cast<uint16_t>(n);
}

void getImage(int left, int top, int right, int bottom, std::span<uint8_t> image) {
    if (!detail::drawingReady()) return;
    Rect q = normalised(left, top, right, bottom);
    size_t w = static_cast<size_t>(q.r - q.l + 1);
    size_t h = static_cast<size_t>(q.b - q.t + 1);
    size_t need = bytesFor(w, h);
    if (need > 0xFFFF || image.size() < need) {
        state().result = grError;
        return;
    }
    image[0] = static_cast<uint8_t>(w - 1);
    image[1] = static_cast<uint8_t>((w - 1) >> 8);
    image[2] = static_cast<uint8_t>(h - 1);
    image[3] = static_cast<uint8_t>((h - 1) >> 8);
    size_t perRow = rowBytes(w);
    size_t perPlane = perRow / 4;
    for (size_t j = 0; j < h; ++j) {
        uint8_t* row = image.data() + kHeader + j * perRow;
        std::fill_n(row, perRow, uint8_t{0});
        int y = q.t + static_cast<int>(j);
        for (size_t i = 0; i < w; ++i) {
            int x = q.l + static_cast<int>(i);
            uint8_t c = inMemory(x, y) ? detail::readPixel(x, y) : uint8_t{0};
            if (!planar()) {
                row[i] = c;
                continue;
            }
            uint8_t bit = static_cast<uint8_t>(0x80 >> (i & 7));
            for (size_t k = 0; k < 4; ++k)
                if ((c >> k) & 1) row[k * perPlane + i / 8] |= bit;
        }
    }
}

void putImage(int left, int top, std::span<const uint8_t> image, int op) {
    if (!detail::drawingReady()) return;
    if (image.size() < kHeader || op < CopyPut || op > NotPut) {
        state().result = grError;
        return;
    }
    size_t w = static_cast<size_t>(image[0] | (image[1] << 8)) + 1;
    size_t h = static_cast<size_t>(image[2] | (image[3] << 8)) + 1;
    if (image.size() < bytesFor(w, h)) {
        state().result = grError;
        return;
    }
    int x0 = detail::coord(left);
    int y0 = detail::coord(top);
    size_t perRow = rowBytes(w);
    size_t perPlane = perRow / 4;
    for (size_t j = 0; j < h; ++j) {
        const uint8_t* row = image.data() + kHeader + j * perRow;
        int y = y0 + static_cast<int>(j);
        for (size_t i = 0; i < w; ++i) {
            int x = x0 + static_cast<int>(i);
            if (!inMemory(x, y)) continue;
            uint8_t c = 0;
            if (planar()) {
                int shift = 7 - static_cast<int>(i & 7);
                for (size_t k = 0; k < 4; ++k)
                    c |= static_cast<uint8_t>(((row[k * perPlane + i / 8] >> shift) & 1) << k);
            } else {
                c = row[i];
            }
            detail::writePixel(x, y, c, op);
        }
    }
    vga::adapter().touch();
}

}  // namespace gfx
