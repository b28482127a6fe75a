// The 16-colour planar screen as the tests read it: four planes of 64 KiB, pixel (x, y) at bit
// 7 - x mod 8 of byte 80y + x div 8 of each plane.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vga {
class Adapter;
}

namespace qt_test {

using Planes = std::array<std::vector<uint8_t>, 4>;

Planes planesOf(const vga::Adapter& a);
// The colour of a pixel of any video row (offsets wrap at 64 KiB).
int pixel(const Planes& p, int x, int y);
int pixel(const vga::Adapter& a, int x, int y);
void setPixel(Planes& p, int x, int y, int colour);
// Writes the pixel straight into video memory and tells the adapter that it changed.
void setPixel(vga::Adapter& a, int x, int y, int colour);

}  // namespace qt_test
