/*
 * Converts between code page 437 bytes and Unicode code points through two lookup tables, and
 * between code points and UTF-8. toUnicode indexes kLow for bytes below 0x20 and kHigh for 0x7F
 * upwards, and fromUnicode searches the same tables the other way. fromUtf8 chains decodeUtf8 and
 * fromUnicode for each character and stops at the first failure, while toUtf8 chains toUnicode and
 * appendUtf8. text wraps fromUtf8 for the program's fixed strings and aborts when one does not
 * convert.
 */
#include "platform/core/cp437.h"

#include <array>
#include <cstdio>
#include <cstdlib>

namespace platform::cp437 {
namespace {

// Glyphs of bytes 0x00-0x1F and 0x7F-0xFF as the PC shows them.
constexpr std::array<char32_t, 32> kLow = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
constexpr std::array<char32_t, 129> kHigh = {
    0x2302,  // 0x7F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

}  // namespace

char32_t toUnicode(uint8_t b) {
    // Bytes 1..0x1F index kLow directly; byte 0 yields a blank.
    if (b < 0x20) return b == 0 ? U' ' : kLow[b];
    // 0x20..0x7E are printable ASCII and equal their code points.
    if (b < 0x7F) return b;
    // kHigh begins at byte 0x7F, so byte 0x80 reads kHigh[1] and 0xFF reads kHigh[128]; its 129
    // entries cover 0x7F..0xFF.
    return kHigh[b - 0x7F];
}

std::optional<uint8_t> fromUnicode(char32_t c) {
    // Every code point below 0x80, controls and 0x7F included, maps to itself; a control byte's
    // glyph maps back only through the kLow search below.
    if (c < 0x80) return static_cast<uint8_t>(c);
    // Starts at 1, so kHigh[0] (the glyph of 0x7F) is matched only at the very end; a match at
    // index i gives byte 0x7F + i, e.g. i = 1 gives 0x80.
    for (size_t i = 1; i < kHigh.size(); ++i)
        if (kHigh[i] == c) return static_cast<uint8_t>(0x7F + i);
    // Common look-alikes that keyboards and editors produce.
    switch (c) {
        // These are tried only when neither exact table search found the code point.
        case 0x03B2:
            return 0xE1;  // Greek beta typed for sharp s
        case 0x2211:
            return 0xE4;  // n-ary sum for capital sigma
        case 0x00F8:
            return 0xED;  // o with stroke, as DOS showed it
        default:
            break;
    }
    // A control byte's glyph maps back to the byte itself: kLow[i] gives byte i. Index 0 is
    // skipped because it would map a blank to byte 0, and blanks already returned above.
    for (size_t i = 1; i < kLow.size(); ++i)
        if (kLow[i] == c) return static_cast<uint8_t>(i);
    if (c == 0x2302) return 0x7F;
    return std::nullopt;
}

// The caller must keep i < s.size(), since b(i) reads unchecked. The lead byte sets the length:
// 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4; a continuation byte or 0xF8 and above
// gives 0 and fails.
std::optional<char32_t> decodeUtf8(std::string_view s, size_t& i) {
    auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t c0 = b(i);
    int len = c0 < 0x80 ? 1 : (c0 >> 5) == 6 ? 2 : (c0 >> 4) == 14 ? 3 : (c0 >> 3) == 30 ? 4 : 0;
    // A sequence that runs past the end fails, and i is left unchanged.
    if (len == 0 || i + len > s.size()) return std::nullopt;
    char32_t cp = len == 1 ? c0 : len == 2 ? (c0 & 0x1F) : len == 3 ? (c0 & 0x0F) : (c0 & 0x07);
    for (int k = 1; k < len; ++k) {
        // Each following byte must have the form 10xxxxxx; its six low bits are appended to cp.
        if ((b(i + k) & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // kMin rejects overlong forms: C0 80 decodes to 0, which is below 0x80 for a 2-byte sequence,
    // so it fails. Surrogates and values above 0x10FFFF fail too, and i advances only on success.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += len;
    return cp;
}

// Does no range check; any code point of 0x10000 or more takes the 4-byte form.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Each character yields one output byte, never more than its UTF-8 bytes, so the reserve is
// enough. For "ab\xFF", badOffset gets 2, the start of the failing sequence.
std::optional<std::string> fromUtf8(std::string_view utf8, size_t* badOffset) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        size_t at = i;
        auto cp = decodeUtf8(utf8, i);
        // Malformed UTF-8 and an unmappable code point fail the same way.
        std::optional<uint8_t> b = cp ? fromUnicode(*cp) : std::nullopt;
        if (!b) {
            if (badOffset) *badOffset = at;
            return std::nullopt;
        }
        out += static_cast<char>(*b);
    }
    return out;
}

std::string toUtf8(std::string_view bytes, bool keepControls) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        auto b = static_cast<uint8_t>(ch);
        // With keepControls, 0x00-0x1F and 0x7F pass through raw, so CR LF stay line ends;
        // otherwise they become glyphs and byte 0 becomes a blank.
        if (keepControls && (b < 0x20 || b == 0x7F))
            out += ch;
        else
            appendUtf8(out, toUnicode(b));
    }
    return out;
}

// Aborts instead of returning empty, because a failure means a literal in the program's own source
// cannot be shown.
std::string text(std::string_view utf8) {
    auto r = fromUtf8(utf8);
    if (!r) {
        std::fprintf(stderr, "internal error: text without code page 437 form\n");
        std::abort();
    }
    return *r;
}

}  // namespace platform::cp437
