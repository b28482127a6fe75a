// Helpers shared by the units of the adapter model; not part of the adapter's interface.
#pragma once

#include <array>
#include <cstdint>

namespace vga::detail {

// Bit k of `bits` (k = 0..3) becomes byte k of the result, 0xFF when set and 0x00 when clear:
// the one-byte-per-plane form of the set/reset, enable, compare and map mask registers.
// A table, because write mode 2 expands every byte the processor writes.
inline constexpr std::array<uint32_t, 16> kPlaneBytes = [] {
    std::array<uint32_t, 16> t{};
    for (int bits = 0; bits < 16; ++bits)
        for (int k = 0; k < 4; ++k)
            if (bits & (1 << k)) t[bits] |= 0xFFu << (8 * k);
    return t;
}();
constexpr uint32_t expandPlanes(uint8_t bits) {
    return kPlaneBytes[bits & 0x0F];
}

// The same byte in all four planes.
constexpr uint32_t replicate(uint8_t v) {
    return v * 0x01010101u;
}

// A 6-bit DAC value widened to 8 bits so that 0 stays 0 and 63 becomes 255.
constexpr uint32_t widen6(uint8_t v) {
    v &= 0x3F;
    return static_cast<uint32_t>((v << 2) | (v >> 4));
}

constexpr uint32_t kBlack = 0xFF000000u;

}  // namespace vga::detail
