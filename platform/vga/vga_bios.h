// The part of the video BIOS that the programs call directly: the font information call and
// the ROM that holds the character sets.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace vga::bios {

// The video ROM: 32 KiB at segment 0xC000 with the 8x14 and 8x16 character sets.
constexpr uint16_t kRomSegment = 0xC000;
constexpr uint16_t kRomSize = 0x8000;
constexpr uint16_t kFont8x14Offset = 0x4000;
constexpr uint16_t kFont8x16Offset = 0x5000;

struct FarPointer {
    uint16_t segment = 0;
    uint16_t offset = 0;
};

// Interrupt 0x10, AX = 0x1130 (get font information): ES:BP and CX (bytes per glyph) for
// BH = 2 (the 8x14 set) and BH = 6 (the 8x16 set). Other BH values ask for sets or vectors
// this ROM does not hold: empty.
struct FontInfo {
    FarPointer address;
    uint16_t bytesPerGlyph = 0;
};
std::optional<FontInfo> fontInfo(uint8_t bh);

namespace detail {
// The ROM's bytes; built when the program starts (nothing reads the ROM before main).
extern const std::array<uint8_t, kRomSize> g_rom;
}  // namespace detail

// A byte of the address space at segment:offset as far as the ROM goes; addresses outside
// the ROM read 0xFF (nothing answers there). Inline: text drawing reads every glyph row here.
inline uint8_t peekRom(uint16_t segment, uint16_t offset) {
    const uint32_t linear = (static_cast<uint32_t>(segment) << 4) + offset;
    const uint32_t base = static_cast<uint32_t>(kRomSegment) << 4;
    if (linear < base || linear >= base + kRomSize) return 0xFF;
    return detail::g_rom[linear - base];
}

}  // namespace vga::bios
