// The character sets of the emulated video BIOS ROM: 8x14 and 8x16 glyphs in code page 437
// order. Glyph c starts at byte c * height; byte r is pixel row r, bit 7 the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vga::fonts {

extern const std::array<uint8_t, 256 * 14> kFont8x14;
extern const std::array<uint8_t, 256 * 16> kFont8x16;

inline std::span<const uint8_t, 14> glyph8x14(uint8_t c) {
    return std::span<const uint8_t, 14>(kFont8x14.data() + 14 * c, 14);
}
inline std::span<const uint8_t, 16> glyph8x16(uint8_t c) {
    return std::span<const uint8_t, 16>(kFont8x16.data() + 16 * c, 16);
}

}  // namespace vga::fonts
