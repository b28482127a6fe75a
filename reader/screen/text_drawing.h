// Text in the adapter's ROM 8x14 font straight into the planar 640x480 16-colour video memory,
// and the small plane-wise copies the mouse cursor and the text window use. Every operation
// leaves the adapter in its resting state: write mode 0, replace, bit mask 0xFF, map mask 0x0F.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/pstring.h"

namespace nk96::screen {

struct TextState {
    uint16_t FontSegment = 0;
    uint16_t FontOffset = 0;
    // Entry c = font offset + 14*c (16-bit): where glyph c starts in the font segment.
    std::array<uint16_t, 256> GlyphOffsets{};
};

inline TextState g_text;
inline TextState& textState() {
    return g_text;
}
void ResetTextState();  // for tests
inline std::array<uint16_t, 256>& GlyphOffsets = g_text.GlyphOffsets;

// Asks the video BIOS for the 8x14 font and fills GlyphOffsets.
void LoadRomFont();
// Transparent text at any pixel position; cell i covers pixels x + 8i .. x + 8i + 7.
void DrawText(uint16_t x, uint16_t y, uint16_t colour, const platform::PString& text);
// Opaque text on byte columns (x = 8*column): each cell is set to colour 0, then the glyph.
void DrawTextOpaque(uint16_t column, uint16_t y, uint16_t colour, const platform::PString& text);
// Clears the 14-row band under the text, then draws glyph rows 0..rows-1 (part other than 2)
// or rows..13 (part = 2) at their places in the cell.
void DrawTextClipped(uint16_t column, uint16_t y, uint8_t part, uint8_t rows, uint16_t colour,
                     const platform::PString& text);
// One pixel, through the latches. Leaves the interrupt flag alone (the mouse callback uses it).
void PutPlanarPixel(uint16_t x, uint16_t y, uint16_t colour);
// 3 bytes x 12 rows of each plane at `offset`, plane 0 first, into/out of a 144-byte buffer.
void SaveCursorBlock(uint8_t* buffer, uint16_t offset);
void RestoreCursorBlock(const uint8_t* buffer, uint16_t offset);
// `count` bytes of one plane (0..3) at `offset` into the buffer.
void ReadPlaneBytes(uint8_t* buffer, uint16_t offset, uint16_t count, uint8_t plane);
// `count` bytes from buffer + bufferOffset into the planes selected by `planeMask` (bit k =
// plane k) at `offset`.
void WritePlaneBytes(const uint8_t* buffer, uint16_t offset, uint16_t count, uint16_t bufferOffset,
                     uint8_t planeMask);

}  // namespace nk96::screen
