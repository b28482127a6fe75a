// The bevelled frame around the menu panels and the opening screen's box.
#pragma once

#include <cstdint>

namespace nk96::screen {

// Outer rectangle x..x+width, y..y+height; band widths of the four sides (0 = no band).
void DrawFrame(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint16_t top,
               uint16_t bottom, uint16_t left, uint16_t right);

}  // namespace nk96::screen
