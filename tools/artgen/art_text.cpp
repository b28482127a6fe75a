/*
 * Text rendering for the picture generator. fontPath finds a font file, renderText lays out a
 * UTF-8 string with FreeType into a tightly cropped coverage mask, and blur and dilate derive soft
 * shadows and outlines from such masks. drawBiosText draws CP437 bytes with the VGA's built-in
 * 8×14 glyphs onto a Canvas16, as the reader itself draws text.
 */
#include "tools/artgen/art_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/cp437.h"
#include "platform/vga/bios_fonts.h"
#include "tools/formats/diag.h"

namespace nk96art {

std::string fontPath(const std::string& name) {
    const char* dir = std::getenv("NK96_FONT_DIR");
    // An unset or empty NK96_FONT_DIR falls back to the directory fixed at build time.
    return std::string(dir && *dir ? dir : NK96_FONT_DIR) + "/" + name;
}

Mask renderText(const std::string& font, int pixelSize, std::string_view utf8, float shear,
                int letterSpacing, int pad) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib)) throw nk96tools::FormatError("FreeType cannot start");
    FT_Face face = nullptr;
    if (FT_New_Face(lib, font.c_str(), 0, &face)) {
        FT_Done_FreeType(lib);
        throw nk96tools::FormatError(font + ": cannot load the font");
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    // The 16.16 fixed-point matrix adds shear × y to x, which slants the glyphs; a shear of 0
    // leaves them upright.
    FT_Matrix matrix{0x10000, static_cast<FT_Fixed>(shear * 0x10000), 0, 0x10000};
    FT_Set_Transform(face, &matrix, nullptr);

    // First pass: place the glyphs on a generous canvas; then cut to the ink.
    int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    int descent = static_cast<int>(-face->size->metrics.descender >> 6);
    // The working canvas is sized from the byte count of the string, which is at least the number
    // of characters, with 16 pixels of margin around the pen start and baseline.
    int cw = pixelSize * static_cast<int>(utf8.size() + 2) + 64, ch = ascent + descent + 32;
    std::vector<float> big(static_cast<size_t>(cw) * ch, 0.0f);
    int penX = 16;
    int baseline = ascent + 16;
    FT_UInt previous = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        auto cp = platform::cp437::decodeUtf8(utf8, i);
        // Text after the first undecodable sequence is dropped.
        if (!cp) break;
        FT_UInt glyph = FT_Get_Char_Index(face, *cp);
        if (previous && glyph && FT_HAS_KERNING(face)) {
            FT_Vector k;
            FT_Get_Kerning(face, previous, glyph, FT_KERNING_DEFAULT, &k);
            penX += static_cast<int>(k.x >> 6);
        }
        // A glyph that fails to load is skipped without moving the pen.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER)) continue;
        FT_GlyphSlot g = face->glyph;
        for (unsigned r = 0; r < g->bitmap.rows; ++r)
            for (unsigned c = 0; c < g->bitmap.width; ++c) {
                int x = penX + g->bitmap_left + static_cast<int>(c);
                int y = baseline - g->bitmap_top + static_cast<int>(r);
                if (x < 0 || y < 0 || x >= cw || y >= ch) continue;
                float v = g->bitmap.buffer[r * static_cast<unsigned>(g->bitmap.pitch) + c] / 255.0f;
                float& d = big[static_cast<size_t>(y) * cw + x];
                // Overlapping glyphs keep the larger coverage instead of adding up.
                d = std::max(d, v);
            }
        penX += static_cast<int>(g->advance.x >> 6) + letterSpacing;
        previous = glyph;
    }
    // Face and library are released on every path past the loading checks, since nothing after
    // them throws.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    int x0 = cw, y0 = ch, x1 = -1, y1 = -1;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            if (big[static_cast<size_t>(y) * cw + x] > 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    Mask m;
    // A string with no ink returns an empty default mask.
    if (x1 < 0) return m;
    // The crop is surrounded by `pad` transparent pixels on each side.
    m.width = x1 - x0 + 1 + 2 * pad;
    m.height = y1 - y0 + 1 + 2 * pad;
    m.a.assign(static_cast<size_t>(m.width) * m.height, 0.0f);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            m.a[static_cast<size_t>(y - y0 + pad) * m.width + (x - x0 + pad)] =
                big[static_cast<size_t>(y) * cw + x];
    return m;
}

Mask blur(const Mask& m, int radius) {
    Mask out = m;
    std::vector<float> tmp(m.a.size());
    // Three box-blur passes, each horizontal then vertical, come close to a Gaussian of about the
    // same radius.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                float s = 0;
                for (int k = -radius; k <= radius; ++k) s += out.at(x + k, y);
                tmp[static_cast<size_t>(y) * m.width + x] = s / static_cast<float>(2 * radius + 1);
            }
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                float s = 0;
                for (int k = -radius; k <= radius; ++k) {
                    int yy = y + k;
                    // Rows outside the mask add nothing, but the sum is still divided by 2·radius
                    // + 1, so the top and bottom edges fade toward zero.
                    if (yy >= 0 && yy < m.height) s += tmp[static_cast<size_t>(yy) * m.width + x];
                }
                out.a[static_cast<size_t>(y) * m.width + x] =
                    s / static_cast<float>(2 * radius + 1);
            }
    }
    return out;
}

Mask dilate(const Mask& m, int radius) {
    Mask out = m;
    for (int y = 0; y < m.height; ++y)
        for (int x = 0; x < m.width; ++x) {
            float best = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
                    if (d > radius + 0.5f) continue;
                    // Offsets up to radius − 0.5 count fully and coverage falls linearly to zero
                    // at radius + 0.5, giving a smooth round edge; e.g. with radius 2 the offset
                    // (2, 1) at distance 2.236 is weighted 0.264.
                    float edge = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
                    best = std::max(best, m.at(x + dx, y + dy) * edge);
                }
            out.a[static_cast<size_t>(y) * m.width + x] = best;
        }
    return out;
}

void drawBiosText(Canvas16& canvas, int x, int y, std::string_view cp437, uint8_t colour,
                  int firstRow, int lastRow) {
    for (size_t i = 0; i < cp437.size(); ++i) {
        auto glyph = vga::fonts::glyph8x14(static_cast<uint8_t>(cp437[i]));
        // Rows are limited to firstRow..lastRow and never past the 14th glyph row; bit 7 is the
        // leftmost pixel, and unset bits leave the canvas untouched.
        for (int r = firstRow; r <= lastRow && r < 14; ++r)
            for (int b = 0; b < 8; ++b)
                if (glyph[static_cast<size_t>(r)] & (0x80 >> b))
                    canvas.set(x + 8 * static_cast<int>(i) + b, y + r, colour);
    }
}

}  // namespace nk96art
