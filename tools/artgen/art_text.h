// Lettering for the pictures: outline fonts (DejaVu, through FreeType) as coverage masks, and
// the VGA BIOS font for the small labels of the 16-colour picture.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/artgen/art_canvas.h"

namespace nk96art {

struct Mask {
    int width = 0, height = 0;
    std::vector<float> a;  // coverage 0..1
    float at(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0f
                                                           : a[static_cast<size_t>(y) * width + x];
    }
};

// The font file `name` (for example "DejaVuSans-Bold.ttf") in the font folder found when the
// build was configured, or in $NK96_FONT_DIR when that is set.
std::string fontPath(const std::string& name);

// Renders UTF-8 text at `pixelSize` with a slant (`shear` pixels to the right per pixel up) and
// extra letter spacing; the mask is cut to the ink with `pad` pixels around it.
Mask renderText(const std::string& font, int pixelSize, std::string_view utf8, float shear = 0,
                int letterSpacing = 0, int pad = 2);

// A blurred copy (box blur, `radius` pixels, three passes come close to a Gaussian).
Mask blur(const Mask& m, int radius);
// The mask grown by `radius` pixels (for outlines).
Mask dilate(const Mask& m, int radius);

// BIOS 8x14 text (code page 437 bytes) on an indexed canvas, transparent; only glyph rows
// firstRow..lastRow are drawn, at their own place in the cell.
void drawBiosText(Canvas16& canvas, int x, int y, std::string_view cp437, uint8_t colour,
                  int firstRow = 0, int lastRow = 13);

}  // namespace nk96art
