/*
 * Converts the reader's pictures between PCX files (16 colours in four bit planes, or 256 colours
 * in one byte plane, both run-length coded) and PNG files, and checks their size and colour use.
 * The PCX encoders build a 128-byte header with pcxHeader and code each line with encodeLine. The
 * decoders validate that header with checkHeader and expand runs with decodeRuns, refusing runs
 * the reader's loaders would not follow. PNG goes through libpng via C-style wrappers that keep
 * their state in PngRead or PngWrite, because libpng reports errors by longjmp. Disk files and
 * memory buffers both become FILE streams, so one read path and one write path serve both.
 */
#include "tools/formats/picture.h"

#include <png.h>

#include <stdio.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>

#include "tools/formats/diag.h"

namespace nk96tools {
namespace {

// Little-endian, low byte first: 640 (0x280) is stored as 0x80, 0x02.
void put16(std::vector<uint8_t>& out, size_t at, unsigned v) {
    out[at] = static_cast<uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Reads back the same little-endian order that put16 writes.
unsigned get16(std::span<const uint8_t> b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}

// The header is zero-filled, so xmin and ymin at offsets 4 and 6 are 0. The maxima at 8 and 10 are
// then width-1 and height-1: 639 and 479 for a 640x480 picture. Bytes 16 to 63 stay zero for
// encodePcx16's palette.
std::vector<uint8_t> pcxHeader(const IndexedImage& image, int bitsPerPixel, int planes,
                               int bytesPerLine) {
    std::vector<uint8_t> h(128, 0);
    h[0] = 10;  // ZSoft
    h[1] = 5;   // version 3.0 with palette
    h[2] = 1;   // run-length coded
    h[3] = static_cast<uint8_t>(bitsPerPixel);
    put16(h, 8, static_cast<unsigned>(image.width - 1));
    put16(h, 10, static_cast<unsigned>(image.height - 1));
    put16(h, 12, 72);
    put16(h, 14, 72);
    h[65] = static_cast<uint8_t>(planes);
    put16(h, 66, static_cast<unsigned>(bytesPerLine));
    put16(h, 68, 1);  // colour palette
    put16(h, 70, 640);
    put16(h, 72, 480);
    return h;
}

// One line of bytes, run-length coded on its own.
void encodeLine(std::vector<uint8_t>& out, const uint8_t* line, size_t n) {
    // A count byte is 0xC0 | run, leaving six bits for the count, so a run stops at 63.
    size_t i = 0;
    while (i < n) {
        uint8_t v = line[i];
        size_t run = 1;
        while (i + run < n && run < 63 && line[i + run] == v) ++run;
        // A lone byte of 0xC0 or more still needs a count byte, or it would be read as one. For
        // example, 5,5,5,0xC1 becomes 0xC3 0x05 0xC1 0xC1. Runs never pass n, so each line decodes
        // on its own.
        if (run > 1 || v >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 | run));
        out.push_back(v);
        i += run;
    }
}

// Decodes `count` bytes of run-length data from `at`. A run may not go on past `count` (the end
// of a line) unless `runsCross`; a count byte of 0 is refused, the two loaders of the reader
// read it differently.
enum class Runs { Ok, Ended, Crossed, ZeroCount };
// `carry` holds how many bytes of the current run are still to be emitted, and `value` holds their
// byte. A count byte only sets these, and the next pass emits them. Reading stops at `end`, not at
// the span's size, so decodePcx256 can keep its trailing palette out.
Runs decodeRuns(std::span<const uint8_t> bytes, size_t& at, size_t end, std::vector<uint8_t>& out,
                size_t count, size_t& carry, uint8_t& value) {
    // Each call yields exactly `count` bytes into `out`, one plane line or the whole picture.
    out.clear();
    out.reserve(count);
    while (out.size() < count) {
        if (carry == 0) {
            if (at >= end) return Runs::Ended;
            uint8_t b = bytes[at++];
            if (b >= 0xC0) {
                if (b == 0xC0) return Runs::ZeroCount;
                if (at >= end) return Runs::Ended;
                carry = b & 0x3F;
                value = bytes[at++];
            } else {
                carry = 1;
                value = b;
            }
            continue;
        }
        out.push_back(value);
        --carry;
    }
    // With count 80, if 78 bytes are out and the next pair is 0xC5 0x00, two bytes are emitted and
    // carry stays 3, which gives Crossed.
    return carry == 0 ? Runs::Ok : Runs::Crossed;
}

// The size comes from both corners, so xmin 0 and xmax 639 give a width of 640. Bytes per line
// must be 80 for one bit per pixel (640 / 8) and 640 for eight bits.
void checkHeader(std::span<const uint8_t> bytes, const std::string& file, int bits, int planes,
                 int& width, int& height) {
    if (bytes.size() < 128) fail(file, 0, "too short for a PCX file (no 128-byte header)");
    if (bytes[0] != 10) fail(file, 0, "not a PCX file (first byte is not 10)");
    if (bytes[2] != 1) fail(file, 0, "the PCX data is not run-length coded");
    if (bytes[3] != bits || bytes[65] != planes)
        fail(file, 0,
             "a PCX picture with " + std::to_string(bytes[3]) + " bit(s) per pixel in " +
                 std::to_string(bytes[65]) + " plane(s); expected " + std::to_string(bits) +
                 " in " + std::to_string(planes));
    int xmin = static_cast<int>(get16(bytes, 4)), ymin = static_cast<int>(get16(bytes, 6));
    int xmax = static_cast<int>(get16(bytes, 8)), ymax = static_cast<int>(get16(bytes, 10));
    width = xmax - xmin + 1;
    height = ymax - ymin + 1;
    if (width != kPictureWidth || height < 1 || height > kMainMaxHeight)
        fail(file, 0,
             "a PCX picture of " + std::to_string(width) + "x" + std::to_string(height) +
                 "; the reader's pictures are 640 pixels wide");
    unsigned expected = bits == 1 ? 80 : 640;
    if (get16(bytes, 66) != expected)
        fail(file, 0,
             "a PCX line of " + std::to_string(get16(bytes, 66)) + " bytes; expected " +
                 std::to_string(expected));
}

// libpng reports errors by longjmp; these small C-style wrappers keep C++ objects out of the
// jump's way and turn a failure into a message.
struct PngRead {
    uint32_t width = 0, height = 0;
    int colourType = 0;
    std::vector<uint8_t> rows;  // 1 byte per pixel (palette) or 3 (RGB)
    std::vector<Rgb> palette;
    std::vector<png_bytep> pointers;  // here, not on the stack: libpng's longjmp skips locals
    // Filled by pngError, or by the row-layout check in readPngFile; it stays empty otherwise.
    char error[200] = "";
};

// The PngRead passed at creation comes back as the error pointer. png_longjmp does not return:
// control resumes at the setjmp in readPngFile, which frees the structs and returns false.
void pngError(png_structp png, png_const_charp message) {
    auto* r = static_cast<PngRead*>(png_get_error_ptr(png));
    std::snprintf(r->error, sizeof r->error, "%s", message);
    png_longjmp(png, 1);
}
// libpng warnings are dropped.
void pngWarning(png_structp, png_const_charp) {}

// Transforms must be set before png_read_update_info so that rowbytes reflects them. A palette
// image ends up as one index byte per pixel, with packing spreading 1, 2 and 4-bit depths out. Any
// other image becomes 8-bit RGB: 16-bit samples are stripped, grey is expanded to RGB, and alpha
// is removed.
bool readPngFile(FILE* f, PngRead* r) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, r, pngError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Any libpng error after this point returns here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, f);
    // Larger images make libpng fail before the row buffers are sized.
    png_set_user_limits(png, 4096, 4096);  // far beyond any picture of the reader
    png_read_info(png, info);
    r->width = png_get_image_width(png, info);
    r->height = png_get_image_height(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    r->colourType = png_get_color_type(png, info);
    if (r->colourType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp plte = nullptr;
        int n = 0;
        png_get_PLTE(png, info, &plte, &n);
        for (int i = 0; i < n; ++i)
            r->palette.push_back({plte[i].red, plte[i].green, plte[i].blue});
        if (bitDepth < 8) png_set_packing(png);
    } else {
        if (bitDepth == 16) png_set_strip_16(png);
        if (r->colourType == PNG_COLOR_TYPE_GRAY || r->colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
            if (bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
            png_set_gray_to_rgb(png);
        }
        if (r->colourType & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
    }
    // Lets png_read_image deinterlace into the full-size rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    size_t rowBytes = png_get_rowbytes(png, info);
    size_t perPixel = r->colourType == PNG_COLOR_TYPE_PALETTE ? 1 : 3;
    // Catches any layout the transforms did not bring to 1 or 3 bytes per pixel; a 640-wide RGB
    // row must be 1920 bytes. This failure is reported without a longjmp, so the message is
    // written here.
    if (rowBytes != perPixel * r->width) {
        std::snprintf(r->error, sizeof r->error, "unexpected PNG row layout");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    r->rows.resize(rowBytes * r->height);
    r->pointers.resize(r->height);
    for (uint32_t y = 0; y < r->height; ++y) r->pointers[y] = r->rows.data() + y * rowBytes;
    png_read_image(png, r->pointers.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Only the error text has to survive the longjmp on writing.
struct PngWrite {
    char error[200] = "";
};
void pngWriteError(png_structp png, png_const_charp message) {
    auto* w = static_cast<PngWrite*>(png_get_error_ptr(png));
    std::snprintf(w->error, sizeof w->error, "%s", message);
    png_longjmp(png, 1);
}

// Everything is passed by pointer, so no local C++ object is live across the setjmp. The rows
// point at one byte per pixel, and packing squeezes them into 4-bit samples when needed.
bool writePngFile(FILE* f, const IndexedImage* image, std::vector<png_color>* plte,
                  std::vector<png_bytep>* rows, PngWrite* w) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, w, pngWriteError, pngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, f);
    // A palette of 16 or fewer entries, as from a main picture, gives 4-bit samples, which hold
    // indices 0 to 15. A 256-entry palette gives 8-bit samples.
    int depth = plte->size() <= 16 ? 4 : 8;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width),
                 static_cast<png_uint_32>(image->height), depth, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, plte->data(), static_cast<int>(plte->size()));
    png_write_info(png, info);
    if (depth < 8) png_set_packing(png);
    png_write_image(png, rows->data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The test is on the highest index used, not on the number of colours. A picture using only
// indices 0 and 20 with maxColours 16 fails, and the message reports 2 colours and index 20.
void checkColours(const IndexedImage& image, int maxColours, const std::string& label) {
    std::vector<bool> used(256, false);
    int count = 0, highest = 0;
    for (uint8_t p : image.pixels)
        if (!used[p]) {
            used[p] = true;
            ++count;
            highest = std::max<int>(highest, p);
        }
    if (highest >= maxColours)
        throw FormatError(label + ": the picture uses " + std::to_string(count) +
                          " colours (palette index " + std::to_string(highest) +
                          "); this picture has at most " + std::to_string(maxColours) +
                          " colours, indices 0 to " + std::to_string(maxColours - 1));
}

}  // namespace

// Each row is written as four 80-byte plane lines, each coded on its own; plane p holds bit p of
// every pixel's index. Pixel x goes to byte x/8, bit 7 - x%8, so index 5 at x=9 sets 0x40 in byte
// 1 of planes 0 and 2. The width must be at most 640 for x/8 to stay inside `line`.
std::vector<uint8_t> encodePcx16(const IndexedImage& image) {
    std::vector<uint8_t> out = pcxHeader(image, 1, 4, 80);
    // Palette entries past 16 are ignored, and missing entries leave zero bytes.
    for (size_t c = 0; c < 16 && c < image.palette.size(); ++c) {
        out[16 + 3 * c] = image.palette[c].r;
        out[17 + 3 * c] = image.palette[c].g;
        out[18 + 3 * c] = image.palette[c].b;
    }
    uint8_t line[80];
    for (int y = 0; y < image.height; ++y)
        for (int plane = 0; plane < 4; ++plane) {
            std::memset(line, 0, sizeof line);
            for (int x = 0; x < image.width; ++x)
                if (image.at(x, y) & (1 << plane))
                    line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
            encodeLine(out, line, sizeof line);
        }
    return out;
}

// Rows are coded one by one. Then come the 0x0C marker and 768 palette bytes, with absent entries
// written as Rgb{}.
std::vector<uint8_t> encodePcx256(const IndexedImage& image) {
    std::vector<uint8_t> out = pcxHeader(image, 8, 1, 640);
    for (int y = 0; y < image.height; ++y)
        encodeLine(out, image.pixels.data() + static_cast<size_t>(y) * image.width,
                   static_cast<size_t>(image.width));
    out.push_back(0x0C);
    for (size_t c = 0; c < 256; ++c) {
        Rgb p = c < image.palette.size() ? image.palette[c] : Rgb{};
        out.push_back(p.r);
        out.push_back(p.g);
        out.push_back(p.b);
    }
    return out;
}

// Pixels start at 0 and gain one bit per plane line. Each plane line is a separate decodeRuns call
// of 80 bytes, and any run left over fails as Crossed. The data must end exactly at the end of the
// file.
IndexedImage decodePcx16(std::span<const uint8_t> bytes, const std::string& file) {
    IndexedImage image;
    checkHeader(bytes, file, 1, 4, image.width, image.height);
    for (int c = 0; c < 16; ++c)
        image.palette.push_back({bytes[16 + 3 * c], bytes[17 + 3 * c], bytes[18 + 3 * c]});
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    size_t at = 128, carry = 0;
    uint8_t value = 0;
    std::vector<uint8_t> line;
    for (int y = 0; y < image.height; ++y)
        for (int plane = 0; plane < 4; ++plane) {
            Runs r = decodeRuns(bytes, at, bytes.size(), line, 80, carry, value);
            if (r == Runs::Ended)
                fail(file, 0,
                     "the picture data ends in row " + std::to_string(y) + " of " +
                         std::to_string(image.height));
            if (r == Runs::Crossed)
                fail(file, 0,
                     "a run goes past the end of a plane line in row " + std::to_string(y) +
                         ", which the reader's loader cannot follow");
            if (r == Runs::ZeroCount)
                fail(file, 0, "a run with the count 0 in row " + std::to_string(y));
            for (int x = 0; x < image.width; ++x)
                if (line[x / 8] & (0x80 >> (x % 8)))
                    image.pixels[static_cast<size_t>(y) * image.width + x] |=
                        static_cast<uint8_t>(1 << plane);
        }
    if (at != bytes.size())
        fail(file, 0, std::to_string(bytes.size() - at) + " bytes after the picture data");
    return image;
}

// The palette sits in the last 769 bytes, so runs are decoded only up to `end`. The whole picture
// is decoded in one call, so runs may cross line ends here; only a run that goes past the last
// pixel is refused.
IndexedImage decodePcx256(std::span<const uint8_t> bytes, const std::string& file) {
    IndexedImage image;
    checkHeader(bytes, file, 8, 1, image.width, image.height);
    // The smallest accepted file is 128 + 769 bytes: a header plus the marker and palette.
    if (bytes.size() < 128 + 769 || bytes[bytes.size() - 769] != 0x0C)
        fail(file, 0, "no 256-colour palette (0x0C and 768 bytes) at the end");
    size_t end = bytes.size() - 769;
    size_t at = 128, carry = 0;
    uint8_t value = 0;
    Runs r = decodeRuns(bytes, at, end, image.pixels,
                        static_cast<size_t>(image.width) * image.height, carry, value);
    if (r == Runs::Ended) fail(file, 0, "the picture data ends before the last row");
    if (r == Runs::Crossed) fail(file, 0, "the last run goes past the end of the picture");
    if (r == Runs::ZeroCount) fail(file, 0, "a run with the count 0");
    if (at != end) fail(file, 0, std::to_string(end - at) + " bytes after the picture data");
    // The colours start one byte after the 0x0C at `end`.
    for (size_t c = 0; c < 256; ++c)
        image.palette.push_back(
            {bytes[end + 1 + 3 * c], bytes[end + 2 + 3 * c], bytes[end + 3 + 3 * c]});
    return image;
}

namespace {

using FilePtr = std::unique_ptr<FILE, int (*)(FILE*)>;

// The stream is rewound after the signature check because libpng, not told of bytes already read,
// reads the signature again itself. Palette PNGs keep their indices and go to fitPalette. RGB PNGs
// get a palette in order of first appearance: pixels red, blue, red become 0, 1, 0 with the
// palette red, blue.
IndexedImage readPngStream(FILE* f, int maxColours, const std::string& label) {
    unsigned char sig[8] = {};
    if (std::fread(sig, 1, 8, f) != 8 || png_sig_cmp(sig, 0, 8) != 0)
        throw FormatError(label + ": not a PNG file");
    std::rewind(f);
    PngRead r;
    if (!readPngFile(f, &r))
        throw FormatError(label + ": broken PNG file (" + std::string(r.error) + ")");
    IndexedImage image;
    image.width = static_cast<int>(r.width);
    image.height = static_cast<int>(r.height);
    if (r.colourType == PNG_COLOR_TYPE_PALETTE) {
        image.pixels = std::move(r.rows);
        image.palette = r.palette;
        return fitPalette(std::move(image), maxColours, label);
    }
    std::map<uint32_t, uint8_t> index;
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        Rgb c{r.rows[3 * i], r.rows[3 * i + 1], r.rows[3 * i + 2]};
        // Packs the three 8-bit channels into one 24-bit key for the map.
        uint32_t key = (c.r << 16) | (c.g << 8) | c.b;
        auto it = index.find(key);
        if (it == index.end()) {
            // On the first colour beyond maxColours, the whole image is counted just for the
            // message.
            if (static_cast<int>(index.size()) == maxColours) {
                std::map<uint32_t, bool> all;
                for (size_t k = 0; k < image.pixels.size(); ++k)
                    all[(r.rows[3 * k] << 16) | (r.rows[3 * k + 1] << 8) | r.rows[3 * k + 2]] =
                        true;
                throw FormatError(label + ": the PNG has " + std::to_string(all.size()) +
                                  " colours; this picture has at most " +
                                  std::to_string(maxColours));
            }
            it = index.emplace(key, static_cast<uint8_t>(index.size())).first;
            image.palette.push_back(c);
        }
        image.pixels[i] = it->second;
    }
    // At most maxColours entries were added, so this only pads the palette with default Rgb
    // entries.
    image.palette.resize(static_cast<size_t>(maxColours));
    return image;
}

// Writes the PNG to `f`; an error text (empty when it worked).
std::string writePngStream(FILE* f, const IndexedImage& image) {
    std::vector<png_color> plte;
    for (const Rgb& c : image.palette) plte.push_back({c.r, c.g, c.b});
    if (plte.empty()) plte.push_back({0, 0, 0});
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(image.pixels.data() + static_cast<size_t>(y) * image.width);
    PngWrite w;
    if (!writePngFile(f, &image, &plte, &rows, &w)) return w.error;
    return "";
}

}  // namespace

// The FilePtr closes the file on every exit, including a throw from readPngStream.
IndexedImage readPng(const std::string& path, int maxColours, const std::string& label) {
    FilePtr f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) throw FormatError(label + ": cannot open " + path + " (" + std::strerror(errno) + ")");
    return readPngStream(f.get(), maxColours, label);
}

IndexedImage decodePng(std::span<const uint8_t> bytes, int maxColours, const std::string& label) {
    if (bytes.empty()) throw FormatError(label + ": not a PNG file");
    // fmemopen turns the bytes into a read-only FILE, so readPngStream serves memory as well as
    // disk.
    FilePtr f(fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb"), &std::fclose);
    if (!f) throw FormatError(label + ": cannot read the PNG (" + std::strerror(errno) + ")");
    return readPngStream(f.get(), maxColours, label);
}

// Checking the highest index against maxColours, and every index against the palette, allows the
// resize to cut a longer palette without orphaning a pixel. A 4-entry palette with maxColours 16
// gains 12 default entries.
IndexedImage fitPalette(IndexedImage image, int maxColours, const std::string& label) {
    checkColours(image, maxColours, label);
    for (uint8_t p : image.pixels)
        if (p >= image.palette.size())
            throw FormatError(label + ": a pixel uses palette index " + std::to_string(p) +
                              ", beyond the picture's palette");
    image.palette.resize(static_cast<size_t>(maxColours));
    return image;
}

// Flushing and checking ferror catch buffered write errors. fclose is called on the released
// pointer so its own failure is reported and the FilePtr does not close the file twice.
void writePng(const std::string& path, const IndexedImage& image) {
    FilePtr f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) throw FormatError(path + ": cannot write (" + std::strerror(errno) + ")");
    std::string error = writePngStream(f.get(), image);
    if (!error.empty()) throw FormatError(path + ": cannot write the PNG (" + error + ")");
    if (std::fflush(f.get()) != 0 || std::ferror(f.get()))
        throw FormatError(path + ": cannot write (" + std::strerror(errno) + ")");
    if (std::fclose(f.release()) != 0)
        throw FormatError(path + ": cannot write (" + std::strerror(errno) + ")");
}

// open_memstream sets data and size only once the stream is flushed or closed, so fclose comes
// before the copy. The malloc'd buffer is freed before any error is thrown.
std::vector<uint8_t> encodePng(const IndexedImage& image) {
    char* data = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&data, &size);
    if (!f) throw std::bad_alloc();
    std::string error = writePngStream(f, image);
    std::fclose(f);
    std::vector<uint8_t> bytes(reinterpret_cast<uint8_t*>(data),
                               reinterpret_cast<uint8_t*>(data) + size);
    std::free(data);
    if (!error.empty()) throw FormatError("cannot make the PNG (" + error + ")");
    return bytes;
}

// The main picture uses palette indices 0 to 15 and a height between kMainMinHeight and
// kMainMaxHeight.
void checkMainPicture(const IndexedImage& image, const std::string& label) {
    if (image.width != kPictureWidth || image.height < kMainMinHeight ||
        image.height > kMainMaxHeight)
        throw FormatError(label + ": the picture is " + std::to_string(image.width) + "x" +
                          std::to_string(image.height) +
                          "; the main picture is 640 pixels wide and 480 to 819 rows high "
                          "(rows from 482 on hold the article viewer's left column)");
    checkColours(image, 16, label);
}

// The title picture must be exactly kPictureWidth by kTitleHeight and may use all 256 indices.
void checkTitlePicture(const IndexedImage& image, const std::string& label) {
    if (image.width != kPictureWidth || image.height != kTitleHeight)
        throw FormatError(label + ": the picture is " + std::to_string(image.width) + "x" +
                          std::to_string(image.height) + "; the title picture is 640x480");
    checkColours(image, 256, label);
}

}  // namespace nk96tools
