// Previews of the main picture as the reader shows it, drawn with the reader's geometry: the
// panel frames and buttons over the main screen, and the article window after its slide.
#include <string>

#include "platform/core/cp437.h"
#include "tools/artgen/art_canvas.h"
#include "tools/artgen/art_pictures.h"
#include "tools/artgen/art_text.h"

namespace nk96art {
namespace {

void line(Canvas16& c, int x0, int y0, int x1, int y1, uint8_t colour) {
    // Sorting the ends lets callers give them in any order; since fill paints the whole rectangle,
    // only horizontal or vertical calls draw a line.
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    c.fill(x0, y0, x1, y1, colour);
}

// Outer and inner black outlines enclose grey bands of the given widths; white on the outer
// top-left and inner bottom-right with dark grey on the opposite sides makes the frame look raised
// around a sunken inner area. Example: (5, 5, 630, 82, 18, 18, 4, 4) gives R = 635 and B = 87, an
// outer outline from (6, 6) to (634, 86) and an inner one from (13, 27) to (627, 65).
void drawFrame(Canvas16& c, int x, int y, int w, int h, int top, int bottom, int left, int right) {
    int R = x + w, B = y + h;
    c.rect(x + 1, y + 1, R - 1, B - 1, 0);
    c.rect(x + 4 + left, y + 4 + top, R - 4 - right, B - 4 - bottom, 0);
    for (int i = 1; i <= top; ++i) line(c, x + 3, y + 2 + i, R - 3, y + 2 + i, 7);
    for (int i = 1; i <= bottom; ++i) line(c, x + 3, B - 2 - i, R - 3, B - 2 - i, 7);
    for (int i = 1; i <= left; ++i) line(c, x + 2 + i, y + 3, x + 2 + i, B - 3, 7);
    for (int i = 1; i <= right; ++i) line(c, R - 2 - i, y + 3, R - 2 - i, B - 3, 7);
    line(c, x + 2, y + 2, R - 2, y + 2, 15);
    line(c, x + 2, y + 2, x + 2, B - 3, 15);
    line(c, x + 3 + left, B - 3 - bottom, R - 3 - right, B - 3 - bottom, 15);
    line(c, R - 3 - right, y + 4 + top, R - 3 - right, B - 3 - bottom, 15);
    line(c, R - 2, y + 3, R - 2, B - 2, 8);
    line(c, x + 2, B - 2, R - 2, B - 2, 8);
    line(c, x + 3 + left, y + 3 + top, R - 3 - right, y + 3 + top, 8);
    line(c, x + 3 + left, y + 3 + top, x + 3 + left, B - 4 - bottom, 8);
}

void text(Canvas16& c, int x, int y, uint8_t colour, const std::string& utf8) {
    // Text is converted from UTF-8 to CP437 first; calls that go to drawBiosText directly pass
    // bytes that are already CP437.
    drawBiosText(c, x, y, platform::cp437::text(utf8), colour);
}

void button(Canvas16& c, int left, int top, int width, int height, const std::string& name,
            bool article) {
    c.rect(left, top, left + width, top + height, 15);
    // The 13-row band is centred vertically: colour 1 on the left half, colour 4 on the right.
    c.fill(left, top + height / 2 - 6, left + width / 2, top + height / 2 + 6, 1);
    c.fill(left + width / 2 + 1, top + height / 2 - 6, left + width, top + height / 2 + 6, 4);
    std::string bytes = platform::cp437::text(name);
    // Centring is measured on the CP437 bytes at 8 pixels each, so a multi-byte UTF-8 letter
    // counts once; e.g. a width of 144 and the 5-byte "Kurse" give an offset of 52. The 14 is the
    // glyph height.
    text(c, left + (width - 8 * static_cast<int>(bytes.size())) / 2, top + (height - 14) / 2,
         article ? 13 : 15, name);
}

}  // namespace

IndexedImage previewMainScreen(const IndexedImage& main) {
    Canvas16 c(640, 480, main.palette);
    // Only rows 0..479 of the picture are shown; the rest stays off screen.
    std::copy_n(main.pixels.begin(), 640 * 480, c.image.pixels.begin());
    c.fill(63, 478, 69, 480, 8);
    c.fill(625, 478, 631, 480, 8);
    drawFrame(c, 5, 5, 630, 82, 18, 18, 4, 4);
    // Three menu panels of the same size at x = 5, 220 and 435.
    for (int x : {5, 220, 435}) drawFrame(c, x, 100, 200, 322, 18, 4, 13, 13);
    for (int k = 0; k < 4; ++k)
        text(c, 85 + 154 * k, 68, 1, std::string(1, static_cast<char>('A' + k)));
    const char* roots[] = {"Redaktion", "Kurse", "So geht's", "Post & Impressum"};
    // The four top buttons and their letters above are spaced 154 pixels apart.
    for (int k = 0; k < 4; ++k) button(c, 17 + 154 * k, 35, 144, 24, roots[k], false);
    text(c, 15, 10, 1, "Quelltakt 96 - Februar 1996");
    text(c, 24, 105, 1, "Kurse");
    const char* entries[] = {"Laufschrift",   "Springschrift",  "Sternenhimmel",
                             "Verzeichnisse", "Taschenrechner", "Rechenbeispiele",
                             "Farbenlehre",   "Permutationen",  "Hallo Welt 1"};
    for (int k = 0; k < 9; ++k) {
        button(c, 24, 133 + 31 * k, 162, 22, entries[k], k != 8 || true);
        text(c, 11, 137 + 31 * k, 1, std::string(1, static_cast<char>('A' + k)));
    }
    text(c, 193, 121, 7, "\x18");
    drawBiosText(c, 193, 401, "\x19", 0);
    text(c, 239, 105, 1, "BASIC-Ecke");
    button(c, 239, 133, 162, 22, "Grundlagen", false);
    button(c, 239, 164, 162, 22, "Laufschriften", false);
    text(c, 226, 137, 1, "A");
    text(c, 226, 168, 1, "B");
    return c.image;
}

IndexedImage previewArticleWindow(const IndexedImage& main) {
    // Video memory after the slide: the strip at rows 319..360, copies of row 481 below it,
    // the four short lines of the left column, the picture's own rows from 481 on.
    Canvas16 v(640, 819, main.palette);
    std::copy(main.pixels.begin(), main.pixels.end(), v.image.pixels.begin());
    // The 42 rows from 440 of the picture move to rows 319..360.
    for (int r = 0; r < 42; ++r)
        for (int x = 0; x < 640; ++x) v.set(x, 319 + r, main.at(x, 440 + r));
    // Rows 361..480 repeat row 481 of the picture.
    for (int r = 361; r <= 480; ++r)
        for (int x = 0; x < 640; ++x) v.set(x, r, main.at(x, 481));
    line(v, 6, 479, 62, 479, 8);
    v.set(5, 479, 15);
    line(v, 6, 478, 65, 478, 7);
    v.set(5, 478, 15);
    line(v, 6, 477, 65, 477, 7);
    v.set(5, 477, 15);
    line(v, 6, 476, 62, 476, 15);
    v.set(5, 476, 15);

    text(v, 25, 333, 1, "So geht's - Die PCX-Bilder");
    text(v, 582, 333, 4, " 312");
    // The page field is drawn in layers: separators first, then the grey blocks over its number
    // slots, then the numbers on top of the blocks.
    text(v, 469, 333, 4, "     -      /");
    drawBiosText(v, 469, 333, "\xDB\xDB\xDB\xDB", 7);
    drawBiosText(v, 518, 333, "\xDB\xDB\xDB\xDB", 7);
    text(v, 469, 333, 4, "   1");
    text(v, 518, 333, 4, "  28");
    const char* lines[] = {
        "Die PCX-Bilder von Quelltakt",
        "============================",
        "",
        "Ein PCX-Bild beginnt mit einem Kopf von 128 Bytes. Darin stehen",
        "Hersteller, Version, Kodierung, Bits pro Punkt und die Maße des",
        "Bildes. Danach folgen die Bilddaten, Zeile für Zeile und",
        "Ebene für Ebene, mit einer einfachen Lauflängen-Kodierung.",
    };
    int colours[] = {14, 14, 4, 4, 4, 4, 4};
    for (int k = 0; k < 7; ++k) {
        // Each text row is cleared to black over the 14 glyph rows first, since drawBiosText only
        // sets the pixels of each glyph.
        v.fill(88, 381 + 14 * k, 607, 394 + 14 * k, 0);
        text(v, 88, 381 + 14 * k, static_cast<uint8_t>(colours[k]), lines[k]);
    }
    drawBiosText(v, 15, 380, "\x18", 15);
    drawBiosText(v, 15, 400, "\x19", 15);
    v.fill(40, 390, 55, 403, 0);
    drawBiosText(v, 40, 390, "28", 15);
    drawBiosText(v, 15, 440, "F", 15);
    drawBiosText(v, 30, 440, "Z", 15);
    v.rect(10, 370, 28, 424, 15);
    v.rect(10, 435, 42, 459, 15);

    IndexedImage screen;
    screen.width = 640;
    screen.height = 480;
    screen.palette = main.palette;
    // The screen is the 480 rows from 319 to 798 of the taller surface.
    screen.pixels.assign(v.image.pixels.begin() + 319 * 640, v.image.pixels.begin() + 799 * 640);
    return screen;
}

}  // namespace nk96art
