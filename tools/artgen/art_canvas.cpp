/*
 * Drawing primitives and colour reduction for the picture generator. Canvas16 draws clipped
 * rectangles, lines and bevels straight into a 16-colour IndexedImage, and ditherPick mixes two of
 * its colours with a Bayer pattern. FloatCanvas holds free RGB colours; quantize turns it into an
 * indexed image in three stages: countColours buckets pixels by 6-bit VGA colour, medianCut splits
 * those buckets into at most 256 boxes, paletteOf averages each box into one palette entry, and
 * diffuse maps every pixel to the nearest entry while spreading half of the rounding error to its
 * neighbours.
 */
#include "tools/artgen/art_canvas.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace nk96art {

Rgb vgaRgb(int r, int g, int b) {
    auto w = [](int v) {
        // Keeping the top 6 bits matches the DAC's 6-bit resolution; copying the top two of them
        // into the low bits spreads 0..63 over the full 0..255, e.g. 200 → 50 → 200 | 3 = 203, and
        // 255 → 63 → 255.
        int six = std::clamp(v, 0, 255) >> 2;
        return static_cast<uint8_t>((six << 2) | (six >> 4));
    };
    return {w(r), w(g), w(b)};
}

Canvas16::Canvas16(int width, int height, std::vector<Rgb> palette) {
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * height, 0);
    image.palette = std::move(palette);
}

void Canvas16::fill(int x0, int y0, int x1, int y1, uint8_t c) {
    // Both corners are inclusive and the range is clipped to the image, so x0 > x1 or y0 > y1
    // draws nothing.
    for (int y = std::max(0, y0); y <= std::min(image.height - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(image.width - 1, x1); ++x) set(x, y, c);
}

void Canvas16::rect(int x0, int y0, int x1, int y1, uint8_t c) {
    hline(x0, x1, y0, c);
    hline(x0, x1, y1, c);
    vline(x0, y0, y1, c);
    vline(x1, y0, y1, c);
}

void Canvas16::bevel(int x0, int y0, int x1, int y1, int width, uint8_t light, uint8_t dark) {
    for (int i = 0; i < width; ++i) {
        // Ring i is inset by i pixels; light goes on first so its top-left corner survives.
        hline(x0 + i, x1 - i, y0 + i, light);
        vline(x0 + i, y0 + i, y1 - i, light);
        // Dark lines start one pixel in, so the top-right and bottom-left corners of each ring
        // stay light while the bottom-right corner turns dark.
        hline(x0 + i + 1, x1 - i, y1 - i, dark);
        vline(x1 - i, y0 + i + 1, y1 - i, dark);
    }
}

uint8_t ditherPick(int x, int y, float t, uint8_t a, uint8_t b) {
    static constexpr int kBayer[4][4] = {
        {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Thresholds run from 1/32 to 31/32, so t=0 always gives a, t=1 always gives b, and t=0.5
    // gives b in the 8 cells of the 4×4 pattern whose value is below 8.
    float threshold = (static_cast<float>(kBayer[y & 3][x & 3]) + 0.5f) / 16.0f;
    return t > threshold ? b : a;
}

Colour mix(Colour a, Colour b, float t) {
    // No clamping: t outside 0..1 extrapolates past a or b.
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void FloatCanvas::blend(int x, int y, Colour c, float a) {
    if (x < 0 || y < 0 || x >= width || y >= height || a <= 0) return;
    Colour& p = at(x, y);
    // Coverage above 1 is treated as full coverage, so the pixel becomes exactly c.
    p = mix(p, c, std::min(a, 1.0f));
}

namespace {

struct Box {
    // pixels is the sum of the counts; channel (0 = red, 1 = green, 2 = blue) is the widest
    // channel and range its spread, both set by measure.
    std::vector<std::pair<uint32_t, uint32_t>> colours;  // packed 6-bit r, g, b; pixel count
    double pixels = 0;
    int channel = 0;
    int range = 0;
};

void measure(Box& box) {
    int lo[3] = {63, 63, 63}, hi[3] = {0, 0, 0};
    box.pixels = 0;
    for (auto [c, n] : box.colours) {
        box.pixels += n;
        for (int k = 0; k < 3; ++k) {
            // Red sits at bit 12, green at 6, blue at 0, so channel k is shifted by 12 − 6k.
            int v = static_cast<int>((c >> (12 - 6 * k)) & 63);
            lo[k] = std::min(lo[k], v);
            hi[k] = std::max(hi[k], v);
        }
    }
    box.range = 0;
    for (int k = 0; k < 3; ++k)
        if (hi[k] - lo[k] > box.range) {
            box.range = hi[k] - lo[k];
            box.channel = k;
        }
}

int sixBits(float v) {
    // Maps 0..1 to 0..63 by rounding; values outside 0..1 are clamped.
    return std::clamp(static_cast<int>(std::lround(v * 63.0f)), 0, 63);
}
uint32_t packed(float r, float g, float b) {
    return static_cast<uint32_t>((sixBits(r) << 12) | (sixBits(g) << 6) | sixBits(b));
}

// How many pixels have each colour, in 6-bit VGA steps.
std::map<uint32_t, uint32_t> countColours(const FloatCanvas& canvas) {
    std::map<uint32_t, uint32_t> counts;
    for (const Colour& c : canvas.px) ++counts[packed(c.r, c.g, c.b)];
    return counts;
}

// Median cut: up to 256 boxes of colours.
std::vector<Box> medianCut(const std::map<uint32_t, uint32_t>& counts) {
    std::vector<Box> boxes(1);
    for (const auto& entry : counts) boxes[0].colours.push_back(entry);
    measure(boxes[0]);
    while (boxes.size() < 256) {
        // Split the box with the most pixels times range: busy, wide boxes first.
        size_t best = SIZE_MAX;
        double bestScore = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].colours.size() < 2) continue;
            // The square root of the pixel count keeps a large, almost flat area from taking every
            // split; a box with one colour or zero range scores 0 and is never split.
            double score = std::sqrt(boxes[i].pixels) * boxes[i].range;
            if (score > bestScore) {
                bestScore = score;
                best = i;
            }
        }
        // No box can be split any more, so fewer than 256 boxes may be returned.
        if (best == SIZE_MAX) break;
        Box& box = boxes[best];
        int shift = 12 - 6 * box.channel;
        std::sort(box.colours.begin(), box.colours.end(), [&](auto a, auto b) {
            return ((a.first >> shift) & 63) < ((b.first >> shift) & 63);
        });
        double acc = 0;
        size_t cut = 1;
        // The cut stays between 1 and size − 1, so both halves keep at least one colour. Example:
        // counts 10, 1, 1 give acc = 10 ≥ 6 at cut = 1, so the heavy colour stays alone and the
        // other two move to the new box.
        for (; cut < box.colours.size() - 1; ++cut) {
            acc += box.colours[cut - 1].second;
            if (acc >= box.pixels / 2) break;
        }
        // The split half is finished through the `box` reference before push_back, which may
        // reallocate and invalidate it.
        Box other;
        other.colours.assign(box.colours.begin() + static_cast<std::ptrdiff_t>(cut),
                             box.colours.end());
        box.colours.resize(cut);
        measure(box);
        measure(other);
        boxes.push_back(std::move(other));
    }
    return boxes;
}

struct PaletteEntry {
    float r, g, b;
    Rgb rgb;
};

// Each box's colour weighted by its pixels, dark to light.
std::vector<PaletteEntry> paletteOf(const std::vector<Box>& boxes) {
    std::vector<PaletteEntry> palette;
    for (const Box& box : boxes) {
        double r = 0, g = 0, b = 0, n = 0;
        for (auto [c, count] : box.colours) {
            double w = count;
            r += w * ((c >> 12) & 63);
            g += w * ((c >> 6) & 63);
            b += w * (c & 63);
            n += w;
        }
        // Averages are taken in 6-bit steps and rounded, so each entry is a colour the VGA shows
        // exactly; shifting left by 2 before vgaRgb feeds it the matching 8-bit value.
        int ir = static_cast<int>(std::lround(r / n)), ig = static_cast<int>(std::lround(g / n)),
            ib = static_cast<int>(std::lround(b / n));
        palette.push_back({ir / 63.0f, ig / 63.0f, ib / 63.0f, vgaRgb(ir << 2, ig << 2, ib << 2)});
    }
    // Dark to light, so the palette reads like one made by hand.
    std::sort(palette.begin(), palette.end(), [](const PaletteEntry& a, const PaletteEntry& b) {
        // Luminance uses the weights 0.3, 0.59 and 0.11 for red, green and blue.
        return a.r * 0.3f + a.g * 0.59f + a.b * 0.11f < b.r * 0.3f + b.g * 0.59f + b.b * 0.11f;
    });
    return palette;
}

// The nearest palette entry of a colour (by weighted distance), remembered per 6-bit colour.
class NearestColour {
  public:
    // Only a reference is kept: the palette must outlive this object.
    explicit NearestColour(const std::vector<PaletteEntry>& palette) : palette_(palette) {}
    uint8_t operator()(float r, float g, float b) {
        uint32_t key = packed(r, g, b);
        auto it = cache_.find(key);
        // Colours that round to the same 6-bit step share one answer, so each distinct step
        // searches the palette only once.
        if (it != cache_.end()) return it->second;
        float best = 1e9f;
        uint8_t index = 0;
        for (size_t i = 0; i < palette_.size(); ++i) {
            float dr = palette_[i].r - r, dg = palette_[i].g - g, db = palette_[i].b - b;
            float d = 0.3f * dr * dr + 0.59f * dg * dg + 0.11f * db * db;
            // Strict comparison keeps the first of equally near entries, which after sorting is
            // the darker one.
            if (d < best) {
                best = d;
                index = static_cast<uint8_t>(i);
            }
        }
        cache_[key] = index;
        return index;
    }

  private:
    const std::vector<PaletteEntry>& palette_;
    std::map<uint32_t, uint8_t> cache_;
};

// The canvas in palette indices, with error diffusion at half strength: smooth gradients
// without visible worms.
std::vector<uint8_t> diffuse(const FloatCanvas& canvas, const std::vector<PaletteEntry>& palette) {
    std::vector<uint8_t> pixels(canvas.px.size());
    NearestColour nearest(palette);
    // Two error rows, each with one guard cell on both sides so x − 1 and x + 1 can be written at
    // the edges without checks; they swap roles by the parity of y.
    std::vector<Colour> err(static_cast<size_t>(canvas.width + 2) * 2);
    for (int y = 0; y < canvas.height; ++y) {
        Colour* cur = &err[static_cast<size_t>(y & 1) * (canvas.width + 2) + 1];
        Colour* next = &err[static_cast<size_t>((y + 1) & 1) * (canvas.width + 2) + 1];
        // The row that will receive errors is cleared before the current row is processed,
        // dropping what it held two rows ago.
        for (int x = -1; x <= canvas.width; ++x) next[x] = {};
        for (int x = 0; x < canvas.width; ++x) {
            Colour c = canvas.at(x, y);
            // Clamping after adding the error stops accumulated error from pushing a colour
            // outside 0..1.
            float r = std::clamp(c.r + cur[x].r, 0.0f, 1.0f),
                  g = std::clamp(c.g + cur[x].g, 0.0f, 1.0f),
                  b = std::clamp(c.b + cur[x].b, 0.0f, 1.0f);
            uint8_t i = nearest(r, g, b);
            pixels[static_cast<size_t>(y) * canvas.width + x] = i;
            // Only half of the rounding error is passed on, scaled below by the Floyd–Steinberg
            // weights 7, 3, 5 and 1 (out of 16).
            Colour e{(r - palette[i].r) * 0.5f, (g - palette[i].g) * 0.5f,
                     (b - palette[i].b) * 0.5f};
            auto add = [](Colour& t, Colour s, float w) {
                t.r += s.r * w;
                t.g += s.g * w;
                t.b += s.b * w;
            };
            add(cur[x + 1], e, 7 / 16.0f);
            add(next[x - 1], e, 3 / 16.0f);
            add(next[x], e, 5 / 16.0f);
            add(next[x + 1], e, 1 / 16.0f);
        }
    }
    return pixels;
}

}  // namespace

IndexedImage quantize(const FloatCanvas& canvas) {
    std::vector<PaletteEntry> palette = paletteOf(medianCut(countColours(canvas)));
    IndexedImage out;
    out.width = canvas.width;
    out.height = canvas.height;
    out.pixels = diffuse(canvas, palette);
    for (const PaletteEntry& e : palette) out.palette.push_back(e.rgb);
    // The palette is always padded to 256 entries with default Rgb values, so every index up to
    // 255 exists.
    out.palette.resize(256);
    return out;
}

}  // namespace nk96art
