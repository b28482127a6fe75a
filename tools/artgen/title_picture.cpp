// The title picture: a small ray-traced scene of the time (mirror spheres over a chequered
// floor under an evening sky), the magazine's logo in gold with a red "96", and the contents
// of the issue; reduced to 256 colours at the end.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "tools/artgen/art_canvas.h"
#include "tools/artgen/art_pictures.h"
#include "tools/artgen/art_text.h"

namespace nk96art {
namespace {

// A 3D vector in scene units with y up: the floor is the plane y = 0.
struct Vec {
    double x = 0, y = 0, z = 0;
    Vec operator+(Vec o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec operator-(Vec o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec operator*(double s) const { return {x * s, y * s, z * s}; }
    double dot(Vec o) const { return x * o.x + y * o.y + z * o.z; }
    Vec norm() const {
        double l = std::sqrt(dot(*this));
        return {x / l, y / l, z / l};
    }
};

// mirror is the weight of the reflected colour when shade mixes it in, so 0.88 is nearly a pure
// mirror and 0.35 mostly the sphere's own colour.
struct Sphere {
    Vec centre;
    double radius;
    Colour colour;
    double mirror;  // share of the reflection
};

// Each sphere's centre height equals its radius, so all four rest on the floor; trace walks them
// by index 0..3.
const Sphere kSpheres[] = {
    {{1.75, 1.15, 2.2}, 1.15, {0.92f, 0.93f, 1.0f}, 0.88},
    {{-0.35, 0.6, 1.1}, 0.6, {0.85f, 0.12f, 0.10f}, 0.35},
    {{0.55, 0.32, -0.35}, 0.32, {1.0f, 0.78f, 0.25f}, 0.55},
    {{-2.6, 0.45, 3.4}, 0.45, {0.2f, 0.55f, 0.95f}, 0.4},
};
// Direction towards the light, above the scene; it is normalised once because shading takes its
// dot product with unit normals and unit reflections.
const Vec kLight = Vec{-0.55, 0.75, -0.45}.norm();

// The height of the direction picks the colour: at or below the horizon t is 0 and the glow is
// pure, from d.y = 1/2.2 (about 0.45) up it is the top blue; e.g. d.y = 0.1 gives t = 0.22, 63% of
// the way from horizon to middle.
Colour sky(Vec d) {
    // Night blue above, a warm glow at the horizon.
    double t = std::clamp(d.y * 2.2, 0.0, 1.0);
    Colour horizon{1.0f, 0.55f, 0.30f}, middle{0.55f, 0.22f, 0.45f}, top{0.05f, 0.06f, 0.22f};
    if (t < 0.35) return mix(horizon, middle, static_cast<float>(t / 0.35));
    return mix(middle, top, static_cast<float>((t - 0.35) / 0.65));
}

struct Hit {
    double t;
    int sphere;  // -1 = floor
};

// The nearest hit along a unit direction d: with |d| = 1 the sphere quadratic reduces to b = oc·d
// and c = |oc|² − r², and only its nearer root is taken. Hits closer than 1e-4 are ignored so a
// ray leaving a surface does not hit that surface again; the floor counts only for rays going
// down, at t = −o.y / d.y.
std::optional<Hit> trace(Vec o, Vec d) {
    std::optional<Hit> best;
    for (int i = 0; i < 4; ++i) {
        const Sphere& s = kSpheres[i];
        Vec oc = o - s.centre;
        double b = oc.dot(d), c = oc.dot(oc) - s.radius * s.radius, disc = b * b - c;
        if (disc < 0) continue;
        double t = -b - std::sqrt(disc);
        if (t > 1e-4 && (!best || t < best->t)) best = Hit{t, i};
    }
    if (d.y < -1e-6) {
        double t = -o.y / d.y;
        if (t > 1e-4 && (!best || t < best->t)) best = Hit{t, -1};
    }
    return best;
}

// The point is in shadow when a ray from it towards kLight meets any sphere in front of it; the
// floor is not tested, so only spheres cast shadows.
bool shadowed(Vec p) {
    for (const Sphere& s : kSpheres) {
        Vec oc = p - s.centre;
        double b = oc.dot(kLight), c = oc.dot(oc) - s.radius * s.radius, disc = b * b - c;
        if (disc > 0 && -b - std::sqrt(disc) > 1e-4) return true;
    }
    return false;
}

// Colour seen along a ray: sky when nothing is hit, otherwise the lit surface mixed with its
// reflection, a highlight added, and haze on distant floor.
Colour shade(Vec o, Vec d, int depth) {
    std::optional<Hit> hit = trace(o, d);
    if (!hit) return sky(d);
    Vec p = o + d * hit->t;
    Vec n;
    Colour base;
    double mirror;
    if (hit->sphere < 0) {
        n = {0, 1, 0};
        // A chequer of unit squares from the parity of floor(x) + floor(z); the & 1 also gives the
        // right parity for negative sums, e.g. −1 & 1 = 1.
        bool dark = (static_cast<int>(std::floor(p.x)) + static_cast<int>(std::floor(p.z))) & 1;
        base = dark ? Colour{0.06f, 0.08f, 0.26f} : Colour{0.78f, 0.80f, 0.92f};
        mirror = 0.22;
    } else {
        const Sphere& s = kSpheres[hit->sphere];
        n = (p - s.centre).norm();
        base = s.colour;
        mirror = s.mirror;
    }
    double diffuse = std::max(0.0, n.dot(kLight));
    // A shadowed point keeps 15% of its direct light; the offset along the normal starts the
    // shadow ray just off the surface.
    if (diffuse > 0 && shadowed(p + n * 1e-3)) diffuse *= 0.15;
    Vec r = (d - n * (2 * d.dot(n))).norm();
    // Highlights appear only where diffuse exceeds 0.2, which a shadowed point (at most 0.15)
    // never does; the exponent 60 keeps them small.
    double spec = diffuse > 0.2 ? std::pow(std::max(0.0, r.dot(kLight)), 60) : 0.0;
    // The 0.28 ambient part keeps unlit and shadowed sides from going black.
    float light = static_cast<float>(0.28 + 0.72 * diffuse);
    Colour c{base.r * light, base.g * light, base.b * light};
    // Reflections recurse until depth 3, so a sample follows at most three bounces.
    if (depth < 3 && mirror > 0)
        c = mix(c, shade(p + n * 1e-3, r, depth + 1), static_cast<float>(mirror));
    float s = static_cast<float>(spec);
    c = {std::min(1.0f, c.r + s), std::min(1.0f, c.g + s), std::min(1.0f, c.b + s)};
    if (hit->sphere < 0) {
        // Haze towards the horizon.
        float fog = static_cast<float>(std::clamp((hit->t - 6.0) / 22.0, 0.0, 1.0));
        // Floor hits fade into the near-horizon sky from distance 6, fully at 28; e.g. t = 17
        // gives fog 0.5.
        c = mix(c, sky({d.x, 0.02, d.z}), fog);
    }
    return c;
}

// A pinhole camera at eye aimed at (0.25, 0.9, 1.5): right is the horizontal perpendicular to
// ahead, up their cross product, turned to point upward if needed. scale is tan 25°, a 50°
// vertical field, widened by 4/3 for the 640x480 picture.
void renderScene(FloatCanvas& canvas) {
    Vec eye{0.0, 1.35, -5.2};
    Vec ahead = (Vec{0.25, 0.9, 1.5} - eye).norm();
    Vec right = Vec{ahead.z, 0, -ahead.x}.norm();
    Vec up{ahead.y * right.z - ahead.z * right.y, ahead.z * right.x - ahead.x * right.z,
           ahead.x * right.y - ahead.y * right.x};
    if (up.y < 0) up = up * -1.0;
    double scale = std::tan(50.0 * M_PI / 360.0);
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            Colour sum;
            for (int s = 0; s < 4; ++s) {
                // The two bits of s place four samples at quarter offsets in the pixel, e.g. s = 3
                // samples (x + 0.75, y + 0.75); their average smooths edges.
                double px = ((x + 0.25 + 0.5 * (s & 1)) / canvas.width * 2 - 1) * scale * 4.0 / 3.0;
                // Rows grow downward in the image but upward in the scene, hence the 1 minus.
                double py = (1 - (y + 0.25 + 0.5 * (s >> 1)) / canvas.height * 2) * scale;
                Vec d = (ahead + right * px + up * py).norm();
                Colour c = shade(eye, d, 0);
                sum = {sum.r + c.r / 4, sum.g + c.g / 4, sum.b + c.b / 4};
            }
            canvas.at(x, y) = sum;
        }
}

// Paints a mask onto the canvas at (x, y) with a colour that may vary over the mask's height.
template <typename Fill>
void paint(FloatCanvas& canvas, const Mask& m, int x, int y, Fill fill, float opacity = 1.0f) {
    // fill gets the row as a fraction t from 0 at the top to 1 at the bottom; max(1, …) keeps a
    // one-row mask from dividing by zero. Pixels with no coverage are skipped.
    for (int yy = 0; yy < m.height; ++yy)
        for (int xx = 0; xx < m.width; ++xx) {
            float a = m.at(xx, yy) * opacity;
            if (a > 0)
                canvas.blend(
                    x + xx, y + yy,
                    fill(static_cast<float>(yy) / static_cast<float>(std::max(1, m.height - 1)), xx,
                         yy),
                    a);
        }
}

// Logo lettering: drop shadow, dark outline, a metallic gradient and a lit upper edge.
void logo(FloatCanvas& canvas, const std::string& text, int size, int x, int y, Colour top,
          Colour middle, Colour bottom, Colour rim) {
    // Layers are blended in order, each over the last: the blurred shadow offset by (7, 8), the
    // dilated outline in rim, the gradient body, then the highlight.
    const int pad = 12;
    Mask m = renderText(fontPath("DejaVuSans-Bold.ttf"), size, text, 0.22f, 2, pad);
    Mask outline = dilate(m, 3);
    Mask shadow = blur(dilate(m, 3), 4);
    paint(
        canvas, shadow, x + 7, y + 8,
        [](float, int, int) {
            return Colour{0, 0, 0.04f};
        },
        0.75f);
    paint(canvas, outline, x, y, [&](float, int, int) { return rim; });
    // Where the mask above a pixel is empty the edge catches the light.
    Mask lit = m;
    for (int yy = 0; yy < m.height; ++yy)
        for (int xx = 0; xx < m.width; ++xx)
            lit.a[static_cast<size_t>(yy) * m.width + xx] =
                std::max(0.0f, m.at(xx, yy) - m.at(xx + 2, yy + 3));
    // The rows where coverage passes 0.5, as fractions of the mask height, so the gradient spans
    // the letters and not the padding; an empty mask leaves inkTop 1 above inkBottom 0, and the
    // 0.01 floor below keeps the division finite.
    float inkTop = 1, inkBottom = 0;
    for (int yy = 0; yy < m.height; ++yy)
        for (int xx = 0; xx < m.width; ++xx)
            if (m.at(xx, yy) > 0.5f) {
                float f = static_cast<float>(yy) / static_cast<float>(m.height - 1);
                inkTop = std::min(inkTop, f);
                inkBottom = std::max(inkBottom, f);
            }
    paint(canvas, m, x, y, [&](float t, int, int) {
        // u maps the ink rows to 0..1; e.g. with ink from 0.1 to 0.9 a row at t = 0.5 gets u =
        // 0.5, inside the dark band from 0.48 to 0.56.
        float u = std::clamp((t - inkTop) / std::max(0.01f, inkBottom - inkTop), 0.0f, 1.0f);
        // A chrome-like band: bright top, a dark line just under the middle, warm bottom.
        if (u < 0.48f) return mix(top, middle, u / 0.48f);
        if (u < 0.56f)
            return mix(middle, Colour{middle.r * 0.45f, middle.g * 0.4f, middle.b * 0.4f},
                       (u - 0.48f) / 0.08f);
        return mix(Colour{middle.r * 0.7f, middle.g * 0.6f, middle.b * 0.5f}, bottom,
                   (u - 0.56f) / 0.44f);
    });
    // Highlight pass in near-white at 85% over the body.
    paint(
        canvas, lit, x, y,
        [](float, int, int) {
            return Colour{1, 1, 0.95f};
        },
        0.85f);
}

// A one-pixel-blurred shadow 2 pixels down and right at 90%, then the text itself.
void textLine(FloatCanvas& canvas, const std::string& font, int size, const std::string& text,
              int x, int y, Colour colour, float shear = 0) {
    Mask m = renderText(fontPath(font), size, text, shear, 0, 3);
    paint(
        canvas, blur(m, 1), x + 2, y + 2,
        [](float, int, int) {
            return Colour{0, 0, 0.05f};
        },
        0.9f);
    paint(canvas, m, x, y, [&](float, int, int) { return colour; });
}

// Renders only to measure, with the same pad 3 as textLine, so a width taken here matches the mask
// textLine draws.
int textWidth(const std::string& font, int size, const std::string& text) {
    return renderText(fontPath(font), size, text, 0, 0, 3).width;
}

}  // namespace

IndexedImage renderTitlePicture() {
    FloatCanvas canvas(640, 480);
    renderScene(canvas);

    // The logo.
    logo(canvas, "Quelltakt", 104, 18, 26, {1.0f, 0.98f, 0.80f}, {0.98f, 0.74f, 0.22f},
         {0.60f, 0.30f, 0.06f}, {0.10f, 0.05f, 0.02f});
    // Measured with the same size, shear, spacing and pad that logo uses, so the "96" mask ends 8
    // pixels from the right edge.
    int nineSix = renderText(fontPath("DejaVuSans-Bold.ttf"), 120, "96", 0.22f, 2, 12).width;
    logo(canvas, "96", 120, 640 - 8 - nineSix, 112, {1.0f, 0.86f, 0.74f}, {0.95f, 0.28f, 0.16f},
         {0.45f, 0.04f, 0.10f}, {0.98f, 0.96f, 0.90f});
    textLine(canvas, "DejaVuSans.ttf", 19, "Ein Forum für Programmierer", 44, 160,
             {0.95f, 0.95f, 1.0f}, 0.2f);
    // A thin gold rule under the subtitle.
    for (int x = 44; x < 440; ++x) {
        // The rule fades from full at x = 44 to nearly nothing at 439; e.g. x = 242 blends at 0.5.
        float fade = 1.0f - static_cast<float>(x - 44) / 396.0f;
        canvas.blend(x, 189, {1.0f, 0.8f, 0.3f}, fade);
        canvas.blend(x, 190, {0.4f, 0.2f, 0.05f}, fade * 0.8f);
    }
    textLine(canvas, "DejaVuSans-Bold.ttf", 17, "Ausgabe 6 · Februar 1996", 44, 198,
             {1.0f, 0.85f, 0.45f});

    // The contents, on a dark glass panel.
    int bx0 = 26, by0 = 262, bx1 = 300, by1 = 452;
    // Inside the box a dark blue at 72% darkens the scene; the one-pixel border is gold at 70%.
    for (int y = by0; y <= by1; ++y)
        for (int x = bx0; x <= bx1; ++x) {
            bool edge = y == by0 || y == by1 || x == bx0 || x == bx1;
            canvas.blend(x, y, edge ? Colour{0.9f, 0.75f, 0.4f} : Colour{0.02f, 0.03f, 0.10f},
                         edge ? 0.7f : 0.72f);
        }
    textLine(canvas, "DejaVuSans-Bold.ttf", 16, "IN DIESER AUSGABE", bx0 + 14, by0 + 10,
             {1.0f, 0.82f, 0.35f});
    const char* items[] = {"BASIC: Laufschriften, die tanzen", "Sterne im 16-Farben-Modus",
                           "Pascal: Permutationen rekursiv",   "Hallo Welt in drei Lektionen",
                           "So funktioniert Quelltakt",        "Leserbriefe und Impressum"};
    for (int i = 0; i < 6; ++i) {
        // Entries sit 25 pixels apart from 40 below the box top; e.g. the sixth starts at y = 427
        // and its 6x6 red square at 433.
        int y = by0 + 40 + 25 * i;
        for (int yy = 0; yy < 6; ++yy)
            for (int xx = 0; xx < 6; ++xx)
                canvas.blend(bx0 + 16 + xx, y + 6 + yy, {0.95f, 0.3f, 0.2f}, 1);
        textLine(canvas, "DejaVuSans.ttf", 14, items[i], bx0 + 30, y, {0.92f, 0.94f, 1.0f});
    }
    std::string hint = "Taste drücken";
    int w = textWidth("DejaVuSans.ttf", 13, hint);
    // Right-aligned with an 18-pixel margin; y 452 is the row of the box's bottom edge.
    textLine(canvas, "DejaVuSans.ttf", 13, hint, 640 - 18 - w, 452, {0.85f, 0.85f, 0.95f});
    // The float picture is reduced to the 256-colour indexed image here.
    return quantize(canvas);
}

}  // namespace nk96art
