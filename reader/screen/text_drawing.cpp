// Text and plane copies straight on the adapter: write mode 2 with a per-row bit mask puts a
// glyph row into all four planes with one write per byte, and the latch read before it keeps
// the pixels the mask leaves out.
#include "reader/screen/text_drawing.h"

#include "platform/core/runtime.h"
#include "platform/vga/vga_adapter.h"
#include "platform/vga/vga_bios.h"

namespace nk96::screen {

namespace {

// Graphics Controller and Sequencer writes: index in the low byte, value in the high byte.
void graphics(uint8_t index, uint8_t value) {
    vga::out16(0x3CE, static_cast<uint16_t>(index | (value << 8)));
}
void mapMask(uint8_t value) {
    vga::out16(0x3C4, static_cast<uint16_t>(0x02 | (value << 8)));
}

uint8_t fontByte(uint16_t glyphOffset, uint16_t row) {
    return vga::bios::peekRom(g_text.FontSegment, static_cast<uint16_t>(glyphOffset + row));
}

}  // namespace

void ResetTextState() {
    g_text = TextState{};
}

void LoadRomFont() {
    // Only the address is used; 14 bytes per glyph are assumed, whatever the BIOS says.
    auto info = vga::bios::fontInfo(0x02);
    vga::bios::FarPointer font = info ? info->address : vga::bios::FarPointer{};
    g_text.FontSegment = font.segment;
    g_text.FontOffset = font.offset;
    for (uint16_t c = 0; c < 256; ++c)
        GlyphOffsets[c] = static_cast<uint16_t>(font.offset + 14 * c);
}

void DrawText(uint16_t x, uint16_t y, uint16_t colour, const platform::PString& text) {
    uint16_t p = static_cast<uint16_t>(y * 80 + x / 8);
    const unsigned s = x % 8;
    const uint8_t value = static_cast<uint8_t>(colour);
    platform::InterruptsOff cli;  // the mouse callback uses the same registers
    graphics(5, 0x02);            // write mode 2
    graphics(3, 0x00);            // replace, no rotation
    for (uint8_t c : text) {
        if (c != 0x20) {
            uint16_t glyph = static_cast<uint16_t>(g_text.FontOffset + 14 * c);
            for (uint16_t r = 0; r < 14; ++r) {
                uint8_t g = fontByte(glyph, r);
                if (g == 0) continue;
                uint16_t spread = static_cast<uint16_t>((g << 8) >> s);
                uint16_t at = static_cast<uint16_t>(p + 80 * r);
                graphics(8, static_cast<uint8_t>(spread >> 8));
                vga::peek(at);  // loads the latches with what is there
                vga::poke(at, value);
                at = static_cast<uint16_t>(at + 1);
                graphics(8, static_cast<uint8_t>(spread));
                vga::peek(at);
                vga::poke(at, value);
            }
        }
        ++p;
    }
    graphics(5, 0x00);
    graphics(8, 0xFF);
}

void DrawTextOpaque(uint16_t column, uint16_t y, uint16_t colour, const platform::PString& text) {
    uint16_t p = static_cast<uint16_t>(y * 80 + column);
    const uint8_t value = static_cast<uint8_t>(colour);
    platform::InterruptsOff cli;
    graphics(5, 0x02);
    graphics(3, 0x00);
    for (uint8_t c : text) {
        graphics(8, 0xFF);
        for (uint16_t r = 0; r < 14; ++r) vga::poke(static_cast<uint16_t>(p + 80 * r), 0);
        vga::peek(p);  // latches: colour 0
        uint16_t glyph = GlyphOffsets[c];
        for (uint16_t r = 0; r < 14; ++r) {
            uint8_t g = fontByte(glyph, r);
            if (g == 0) continue;
            graphics(8, g);
            vga::poke(static_cast<uint16_t>(p + 80 * r), value);
        }
        ++p;
    }
    graphics(8, 0xFF);
    graphics(5, 0x00);
}

void DrawTextClipped(uint16_t column, uint16_t y, uint8_t part, uint8_t rows, uint16_t colour,
                     const platform::PString& text) {
    const uint16_t p = static_cast<uint16_t>(y * 80 + column);
    const uint8_t n = text.size();
    const uint8_t value = static_cast<uint8_t>(colour);
    platform::InterruptsOff cli;
    graphics(5, 0x02);
    graphics(3, 0x00);
    // The whole band goes to colour 0 first, whatever part of the glyphs is drawn.
    for (uint16_t r = 0; r < 14; ++r)
        for (uint16_t i = 0; i < n; ++i) vga::poke(static_cast<uint16_t>(p + 80 * r + i), 0);
    uint16_t from = 0, to = 0;  // glyph rows from..to-1
    if (part == 2) {
        if (rows != 14) from = rows, to = 14;
    } else if (rows != 0) {
        to = rows;
    }
    for (uint16_t i = 0; i < n; ++i) {
        uint16_t at = static_cast<uint16_t>(p + i);
        vga::peek(at);  // latches: colour 0
        uint16_t glyph = GlyphOffsets[text[i + 1u]];
        for (uint16_t r = from; r < to; ++r) {
            graphics(8, fontByte(glyph, r));
            vga::poke(static_cast<uint16_t>(at + 80 * r), value);
        }
    }
    graphics(8, 0xFF);
    graphics(5, 0x00);
}

void PutPlanarPixel(uint16_t x, uint16_t y, uint16_t colour) {
    uint16_t p = static_cast<uint16_t>(y * 80 + x / 8);
    graphics(8, static_cast<uint8_t>(0x80 >> (x % 8)));
    graphics(5, 0x02);
    vga::peek(p);
    vga::poke(p, static_cast<uint8_t>(colour));
    graphics(8, 0xFF);
    graphics(5, 0x00);
}

void SaveCursorBlock(uint8_t* buffer, uint16_t offset) {
    graphics(5, 0x00);
    for (uint8_t k = 0; k < 4; ++k) {
        graphics(4, k);
        for (uint16_t r = 0; r < 12; ++r)
            for (uint16_t b = 0; b < 3; ++b)
                *buffer++ = vga::peek(static_cast<uint16_t>(offset + 80 * r + b));
    }
}

void RestoreCursorBlock(const uint8_t* buffer, uint16_t offset) {
    for (uint8_t k = 0; k < 4; ++k) {
        mapMask(static_cast<uint8_t>(1 << k));
        for (uint16_t r = 0; r < 12; ++r)
            for (uint16_t b = 0; b < 3; ++b)
                vga::poke(static_cast<uint16_t>(offset + 80 * r + b), *buffer++);
    }
    mapMask(0x0F);
}

void ReadPlaneBytes(uint8_t* buffer, uint16_t offset, uint16_t count, uint8_t plane) {
    graphics(5, 0x00);
    graphics(4, plane);
    for (uint16_t i = 0; i < count; ++i) buffer[i] = vga::peek(static_cast<uint16_t>(offset + i));
}

void WritePlaneBytes(const uint8_t* buffer, uint16_t offset, uint16_t count, uint16_t bufferOffset,
                     uint8_t planeMask) {
    mapMask(planeMask);
    for (uint16_t i = 0; i < count; ++i)
        vga::poke(static_cast<uint16_t>(offset + i), buffer[bufferOffset + i]);
    mapMask(0x0F);
}

}  // namespace nk96::screen
