// Converts Linux console fonts (PSF 1 or 2, with Unicode tables) into the BIOS glyph tables of
// the adapter model: for each code page 437 byte the glyph of its Unicode character, taken from
// the first of the given font files that has it. Writes a C++ source file.
//
//   vga_fontconv OUT.cpp NOTE [--from16 HEX,...] --font14 A.psf ... --font16 C.psf ...
//
// NOTE is one line for the generated file's header (where the fonts came from). The files must
// be uncompressed (regenerate.sh unpacks them).
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/cp437.h"

namespace {

struct Font {
    std::string name;
    int height = 0;
    std::vector<uint8_t> glyphs;  // count * height bytes
    // Unicode -> glyph number, first wins. A glyph's first code is the character it was drawn
    // for; further codes are stand-ins (these fonts map U+25B6 to their arrow, for example).
    std::map<char32_t, size_t> primary;
    std::map<char32_t, size_t> any;
};

void addCode(Font& f, char32_t u, size_t glyph, bool first) {
    if (first) f.primary.emplace(u, glyph);
    f.any.emplace(u, glyph);
}

[[noreturn]] void fail(const std::string& file, const std::string& what) {
    throw std::runtime_error(file + ": " + what);
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

Font readPsf1(const std::string& name, const std::vector<uint8_t>& d) {
    Font f;
    f.name = name;
    const uint8_t mode = d[2];
    f.height = d[3];
    const size_t count = (mode & 0x01) ? 512 : 256;
    const size_t bytes = count * f.height;
    if (f.height == 0 || d.size() < 4 + bytes) fail(name, "glyph data cut short");
    f.glyphs.assign(d.begin() + 4, d.begin() + 4 + static_cast<long>(bytes));
    if ((mode & 0x06) == 0) fail(name, "no Unicode table");
    size_t at = 4 + bytes;
    for (size_t g = 0; g < count; ++g) {
        bool sequence = false, first = true;
        for (;;) {
            if (at + 2 > d.size()) fail(name, "Unicode table cut short");
            const uint16_t u = static_cast<uint16_t>(d[at] | d[at + 1] << 8);
            at += 2;
            if (u == 0xFFFF) break;
            if (u == 0xFFFE) sequence = true;  // combining sequences are of no use here
            if (!sequence) addCode(f, u, g, first);
            first = false;
        }
    }
    return f;
}

Font readPsf2(const std::string& name, const std::vector<uint8_t>& d) {
    if (d.size() < 32) fail(name, "header cut short");
    Font f;
    f.name = name;
    const uint32_t headerSize = le32(d, 8), flags = le32(d, 12), count = le32(d, 16),
                   charSize = le32(d, 20), height = le32(d, 24), width = le32(d, 28);
    if (width != 8 || height == 0 || height > 32 || charSize != height || count > 65536)
        fail(name, "not an 8-pixel-wide font of up to 32 rows");
    f.height = static_cast<int>(height);
    const size_t bytes = static_cast<size_t>(count) * charSize;
    if (headerSize < 32 || headerSize > d.size() || d.size() - headerSize < bytes)
        fail(name, "glyph data cut short");
    f.glyphs.assign(d.begin() + headerSize, d.begin() + headerSize + static_cast<long>(bytes));
    if ((flags & 1) == 0) fail(name, "no Unicode table");
    size_t at = headerSize + bytes;
    for (size_t g = 0; g < count; ++g) {
        bool sequence = false, first = true;
        for (;;) {
            if (at >= d.size()) fail(name, "Unicode table cut short");
            if (d[at] == 0xFF) {
                ++at;
                break;
            }
            if (d[at] == 0xFE) {
                sequence = true;
                ++at;
                continue;
            }
            std::string_view rest(reinterpret_cast<const char*>(d.data()) + at, d.size() - at);
            size_t i = 0;
            auto c = platform::cp437::decodeUtf8(rest, i);
            if (!c) fail(name, "bad UTF-8 in the Unicode table");
            at += i;
            if (!sequence) addCode(f, *c, g, first);
            first = false;
        }
    }
    return f;
}

Font readFont(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(path, "cannot open");
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) return readPsf1(name, d);
    if (d.size() >= 4 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86)
        return readPsf2(name, d);
    fail(path, "not a PSF font");
}

struct Table {
    int height = 0;
    std::vector<uint8_t> bytes;       // 256 * height
    std::vector<std::string> source;  // per code: "U+XXXX file"
};

struct Found {
    const uint8_t* glyph;
    const Font* font;
};

// The glyph drawn for `u`: the first file that has it as a glyph's own character, else the
// first that offers it as a stand-in.
std::optional<Found> lookup(const std::vector<Font>& fonts, char32_t u) {
    for (auto table : {&Font::primary, &Font::any}) {
        for (const Font& f : fonts) {
            auto it = (f.*table).find(u);
            if (it != (f.*table).end()) return Found{f.glyphs.data() + it->second * f.height, &f};
        }
    }
    return std::nullopt;
}

// None of the VGA fonts draws the pointers U+25BA and U+25C4 (their tables lead them to
// arrows); the black up-pointing triangle U+25B2 turned on its side serves for both.
bool turnTriangle(const std::vector<Font>& fonts, char32_t u, int height, uint8_t* out) {
    auto up = lookup(fonts, 0x25B2);
    if (!up) return false;
    int r0 = height, r1 = -1, c0 = 8, c1 = -1;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < 8; ++c)
            if (up->glyph[r] & (0x80 >> c)) {
                r0 = std::min(r0, r), r1 = std::max(r1, r);
                c0 = std::min(c0, c), c1 = std::max(c1, c);
            }
    const int width = r1 - r0 + 1, tall = c1 - c0 + 1;
    if (r1 < 0 || width > 8 || tall > height) return false;
    const int top = (r0 + r1) / 2 - (tall - 1) / 2;
    std::fill(out, out + height, 0);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            if (!(up->glyph[r] & (0x80 >> c))) continue;
            // Right pointer: the apex (top row) goes to the right, flush left in the cell;
            // left pointer: the apex goes to the left, flush right.
            const int x = u == 0x25BA ? r1 - r : 8 - width + (r - r0);
            out[top + c - c0] |= static_cast<uint8_t>(0x80 >> x);
        }
    return true;
}

// A code point written as 1 to 6 hex digits.
std::optional<char32_t> parseCode(const std::string& hex) {
    if (hex.empty() || hex.size() > 6) return std::nullopt;
    char32_t v = 0;
    for (char ch : hex) {
        const int d = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0'
                      : std::isxdigit(static_cast<unsigned char>(ch))
                          ? std::tolower(static_cast<unsigned char>(ch)) - 'a' + 10
                          : -1;
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<char32_t>(d);
    }
    if (v > 0x10FFFF) return std::nullopt;
    return v;
}

std::string label(char32_t u) {
    char b[16];
    std::snprintf(b, sizeof b, "U+%04X", static_cast<unsigned>(u));
    return b;
}

Table convert16(const std::vector<Font>& fonts) {
    Table t;
    t.height = 16;
    t.bytes.assign(256 * 16, 0);
    t.source.resize(256);
    std::string missing;
    for (int c = 0; c < 256; ++c) {
        const char32_t u = platform::cp437::toUnicode(static_cast<uint8_t>(c));
        uint8_t* out = t.bytes.data() + 16 * c;
        if (c == 0x00 || c == 0x20) {  // blank by definition, whatever a font puts there
            t.source[c] = "blank";
        } else if (auto f = lookup(fonts, u)) {
            std::copy(f->glyph, f->glyph + 16, out);
            t.source[c] = label(u) + " " + f->font->name;
        } else if ((u == 0x25BA || u == 0x25C4) && turnTriangle(fonts, u, 16, out)) {
            t.source[c] = label(u) + " U+25B2 turned";
        } else {
            missing += " " + label(u);
        }
    }
    if (!missing.empty()) throw std::runtime_error("8x16: no glyph for" + missing);
    return t;
}

// The 8x14 set. The VGA's 8x14 glyphs are mostly its 8x16 glyphs without the top and bottom
// rows, so a character that no 14-row file draws, or that is listed in `from16`, is taken
// from the 16-row table that way.
Table convert14(const std::vector<Font>& fonts, const Table& t16,
                const std::set<char32_t>& from16) {
    Table t;
    t.height = 14;
    t.bytes.assign(256 * 14, 0);
    t.source.resize(256);
    std::string bad;
    for (int c = 0; c < 256; ++c) {
        const char32_t u = platform::cp437::toUnicode(static_cast<uint8_t>(c));
        uint8_t* out = t.bytes.data() + 14 * c;
        std::optional<Found> f;
        if (!from16.count(u)) f = lookup(fonts, u);
        if (c == 0x00 || c == 0x20) {
            t.source[c] = "blank";
        } else if (f) {
            std::copy(f->glyph, f->glyph + 14, out);
            t.source[c] = label(u) + " " + f->font->name;
        } else {
            const uint8_t* g = t16.bytes.data() + 16 * c;
            // Box drawing and block glyphs run on past the cell; others must not lose ink.
            const bool continues = u >= 0x2500 && u <= 0x259F;
            if (!continues && (g[0] != 0 || g[15] != 0)) bad += " " + label(u);
            std::copy(g + 1, g + 15, out);
            t.source[c] = label(u) + " from 8x16 (" + t16.source[c].substr(7) + ")";
        }
    }
    if (!bad.empty()) throw std::runtime_error("8x14: 16-row glyph too tall to cut down for" + bad);
    return t;
}

void writeTable(std::FILE* out, const Table& t) {
    std::fprintf(out, "const std::array<uint8_t, 256 * %d> kFont8x%d = {\n", t.height, t.height);
    for (int c = 0; c < 256; ++c) {
        std::fprintf(out, "    // 0x%02X %s\n    ", c, t.source[c].c_str());
        for (int r = 0; r < t.height; ++r)
            std::fprintf(out, "0x%02X,%s", t.bytes[c * t.height + r],
                         r + 1 < t.height ? " " : "\n");
    }
    std::fprintf(out, "};\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: vga_fontconv OUT.cpp NOTE [--from16 HEX,...] --font14 FILE... "
                     "--font16 FILE...\n");
        return 1;
    }
    try {
        std::vector<Font> f14, f16;
        std::set<char32_t> from16;
        std::vector<Font>* into = nullptr;
        std::string files14, files16;
        for (int i = 3; i < argc; ++i) {
            std::string a = argv[i];
            if (a == "--from16" && i + 1 < argc) {
                // Comma-separated hex code points or ranges (2500-259F) whose 14-row glyphs
                // are not to be used.
                std::string list = argv[++i];
                for (size_t at = 0; at < list.size();) {
                    size_t end = list.find(',', at);
                    if (end == std::string::npos) end = list.size();
                    const std::string item = list.substr(at, end - at);
                    const size_t dash = item.find('-');
                    const auto lo = parseCode(item.substr(0, dash));
                    const auto hi =
                        dash == std::string::npos ? lo : parseCode(item.substr(dash + 1));
                    if (!lo || !hi || *hi < *lo)
                        throw std::runtime_error("--from16: bad code point or range: " + item);
                    for (char32_t u = *lo; u <= *hi; ++u) from16.insert(u);
                    at = end + 1;
                }
            } else if (a == "--font14") {
                into = &f14;
            } else if (a == "--font16") {
                into = &f16;
            } else if (!into) {
                throw std::runtime_error("font file before --font14 or --font16: " + a);
            } else {
                into->push_back(readFont(a));
                const int want = into == &f14 ? 14 : 16;
                if (into->back().height != want)
                    throw std::runtime_error(a + ": not a font of " + std::to_string(want) +
                                             " rows");
                (into == &f14 ? files14 : files16) += " " + into->back().name;
            }
        }
        if (f14.empty() || f16.empty()) throw std::runtime_error("need 8x14 and 8x16 fonts");
        const Table t16 = convert16(f16);
        const Table t14 = convert14(f14, t16, from16);
        std::FILE* out = std::fopen(argv[1], "w");
        if (!out) throw std::runtime_error(std::string(argv[1]) + ": cannot write");
        std::fprintf(
            out,
            "// Generated by platform/vga/fontconv (regenerate.sh); do not edit.\n"
            "// BIOS glyph tables in code page 437 order, from the VGA console fonts of\n"
            "// %s (public domain; see FONTS.md).\n"
            "// 8x14 from:%s\n// 8x16 from:%s\n"
            "// Codes 0x00 and 0x20 are blank. Each glyph: its character and source, then its "
            "rows,\n// top row first, bit 7 leftmost.\n"
            "#include \"platform/vga/bios_fonts.h\"\n\n"
            "namespace vga::fonts {\n\n"
            "// clang-format off\n",
            argv[2], files14.c_str(), files16.c_str());
        writeTable(out, t14);
        std::fprintf(out, "\n");
        writeTable(out, t16);
        std::fprintf(out, "// clang-format on\n\n}  // namespace vga::fonts\n");
        if (std::fclose(out) != 0)
            throw std::runtime_error(std::string(argv[1]) + ": write failed");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vga_fontconv: %s\n", e.what());
        return 1;
    }
    return 0;
}
