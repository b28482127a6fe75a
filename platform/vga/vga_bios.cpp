#include "platform/vga/vga_bios.h"

#include <algorithm>
#include <array>

#include "platform/vga/bios_fonts.h"

namespace vga::bios {

namespace {

using Rom = std::array<uint8_t, kRomSize>;

Rom buildRom() {
    Rom rom{};
    rom.fill(0xFF);
    // Option ROM signature and size in 512-byte blocks, as a real video BIOS starts.
    rom[0] = 0x55;
    rom[1] = 0xAA;
    rom[2] = kRomSize / 512;
    std::copy(fonts::kFont8x14.begin(), fonts::kFont8x14.end(), rom.begin() + kFont8x14Offset);
    std::copy(fonts::kFont8x16.begin(), fonts::kFont8x16.end(), rom.begin() + kFont8x16Offset);
    return rom;
}

}  // namespace

// The font tables it copies are constant-initialised, so they are ready before this.
const Rom detail::g_rom = buildRom();

std::optional<FontInfo> fontInfo(uint8_t bh) {
    switch (bh) {
        case 2:
            return FontInfo{{kRomSegment, kFont8x14Offset}, 14};
        case 6:
            return FontInfo{{kRomSegment, kFont8x16Offset}, 16};
        default:
            return std::nullopt;
    }
}

}  // namespace vga::bios
