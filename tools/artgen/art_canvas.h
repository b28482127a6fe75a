// Drawing surfaces of the picture generator: an indexed canvas for the 16-colour picture and a
// floating-point colour canvas that is reduced to 256 colours for the title.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tools/formats/picture.h"

namespace nk96art {

using nk96tools::IndexedImage;
using nk96tools::Rgb;

// A palette value the VGA shows exactly: 6 bits widened to 8 as the adapter model does.
Rgb vgaRgb(int r, int g, int b);

struct Canvas16 {
    IndexedImage image;

    Canvas16(int width, int height, std::vector<Rgb> palette);
    bool inside(int x, int y) const {
        return x >= 0 && y >= 0 && x < image.width && y < image.height;
    }
    uint8_t get(int x, int y) const { return image.at(x, y); }
    void set(int x, int y, uint8_t c) {
        if (inside(x, y)) image.pixels[static_cast<size_t>(y) * image.width + x] = c;
    }
    void fill(int x0, int y0, int x1, int y1, uint8_t c);  // corners inclusive
    void hline(int x0, int x1, int y, uint8_t c) { fill(x0, y, x1, y, c); }
    void vline(int x, int y0, int y1, uint8_t c) { fill(x, y0, x, y1, c); }
    void rect(int x0, int y0, int x1, int y1, uint8_t c);
    // A bevelled box: `light` on top and left, `dark` on bottom and right, `width` pixels each.
    void bevel(int x0, int y0, int x1, int y1, int width, uint8_t light, uint8_t dark);
};

// Ordered (Bayer 4x4) choice between two colours: t = 0 gives a, t = 1 gives b.
uint8_t ditherPick(int x, int y, float t, uint8_t a, uint8_t b);

struct Colour {
    float r = 0, g = 0, b = 0;  // 0..1
};
Colour mix(Colour a, Colour b, float t);

struct FloatCanvas {
    int width, height;
    std::vector<Colour> px;
    FloatCanvas(int w, int h) : width(w), height(h), px(static_cast<size_t>(w) * h) {}
    Colour& at(int x, int y) { return px[static_cast<size_t>(y) * width + x]; }
    const Colour& at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
    // Blends `c` over the pixel with coverage `a` (0..1); outside pixels are ignored.
    void blend(int x, int y, Colour c, float a);
};

// Reduces the canvas to at most 256 colours (median cut in 6-bit VGA steps) with light
// error diffusion, so gradients keep their smoothness.
IndexedImage quantize(const FloatCanvas& canvas);

}  // namespace nk96art
