#include "tools/formats/article_source.h"

#include <array>
#include <charconv>

#include "platform/core/cp437.h"
#include "tools/formats/diag.h"

namespace nk96tools {
namespace {

// Names the source may write as tags, with spelled-out variants and digits; several names share a
// code, and only codes 1 to 7 occur.
constexpr ColourTag kTags[] = {
    {"blau", 1}, {"grün", 2}, {"gruen", 2}, {"türkis", 3}, {"tuerkis", 3}, {"cyan", 3},
    {"rot", 4},  {"gelb", 5}, {"braun", 6}, {"weiß", 7},   {"weiss", 7},   {"1", 1},
    {"2", 2},    {"3", 3},    {"4", 4},     {"5", 5},      {"6", 6},       {"7", 7},
};
// The name unpack writes for each code.
constexpr const char* kCanonical[8] = {"",    "blau", "grün",  "türkis",
                                       "rot", "gelb", "braun", "weiß"};

// One header entry: the 1-based column and line, counting only the text lines after EOC, where
// colour code starts.
struct Markup {
    unsigned column;
    unsigned line;
    unsigned code;
};

// The UTF-8 form of a character, for quoting it in error messages.
std::string shown(char32_t c) {
    std::string s;
    platform::cp437::appendUtf8(s, c);
    return s;
}

void appendLine(std::vector<uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back('\r');
    out.push_back('\n');
}

}  // namespace

std::span<const ColourTag> colourTags() {
    return kTags;
}

std::vector<uint8_t> compileArticle(std::string_view source, const std::string& file) {
    if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);
    std::vector<std::string> lines;
    std::vector<Markup> markup;
    struct Open {
        uint8_t code;
        int line;
        std::string name;
    };
    // Open tags form a stack that outlives each line, so a tag may span lines; the innermost one
    // colours the text, and each keeps its line and spelling for the unclosed-tag error.
    std::vector<Open> stack;
    int lineNo = 0;
    while (!source.empty()) {
        size_t nl = source.find('\n');
        std::string_view raw = source.substr(0, nl);
        // A final newline ends the last line without adding an empty one, and both CR LF and LF
        // endings are taken.
        source = nl == std::string_view::npos ? std::string_view() : source.substr(nl + 1);
        if (raw.ends_with('\r')) raw.remove_suffix(1);
        ++lineNo;
        // Checked before the line is read, so the error names the first line past the limit.
        if (lines.size() == kMaxArticleLines)
            fail(file, lineNo, "line 1001: an article has at most 1000 lines");

        std::string text;              // code page 437
        std::vector<uint8_t> colours;  // code per character
        size_t i = 0;
        while (i < raw.size()) {
            if (raw[i] == '{') {
                // {{ is a literal brace in the current colour, not a tag.
                if (i + 1 < raw.size() && raw[i + 1] == '{') {
                    text += '{';
                    colours.push_back(stack.empty() ? kBaseColourCode : stack.back().code);
                    i += 2;
                    continue;
                }
                size_t close = raw.find('}', i);
                if (close == std::string_view::npos)
                    fail(file, lineNo,
                         "a tag is opened with '{' but not closed with '}' (write {{ for a brace)");
                std::string_view name = raw.substr(i + 1, close - i - 1);
                i = close + 1;
                // {/} closes only the innermost open tag.
                if (name == "/") {
                    if (stack.empty()) fail(file, lineNo, "{/} closes a tag, but none is open");
                    stack.pop_back();
                    continue;
                }
                const ColourTag* tag = nullptr;
                for (const ColourTag& t : kTags)
                    if (name == t.name) tag = &t;
                if (!tag)
                    fail(file, lineNo,
                         "unknown tag {" + std::string(name) +
                             "}; the colours are {blau} {grün} {türkis} {rot} {gelb} {braun} "
                             "{weiß} or {1} .. {7}, and {/} ends one");
                stack.push_back({tag->code, lineNo, std::string(name)});
                continue;
            }
            size_t at = i;
            // Decodes one character at i and moves i past it.
            auto c = platform::cp437::decodeUtf8(raw, i);
            if (!c) fail(file, lineNo, "the line is not valid UTF-8");
            if (*c < 0x20 || *c == 0x7F)
                fail(file, lineNo,
                     *c == '\t' ? "a tab; write blanks instead (the reader shows a tab as a sign)"
                                : "a control character (code " + std::to_string(*c) + ")");
            auto b = platform::cp437::fromUnicode(*c);
            if (!b)
                fail(
                    file, lineNo, "the character '" + shown(*c) + "' (U+" + [](char32_t v) {
                        char buf[12];  // room for any 32-bit value
                        std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(v));
                        return std::string(buf);
                    }(*c) + ") has no code page 437 form");
            // Some characters map to code page 437 bytes that the CR LF layout or a DOS reader
            // would take as a line end or end of file; for the arrow character the message offers
            // -> instead.
            if (*b == 0x0A || *b == 0x0D || *b == 0x1A)
                fail(file, lineNo,
                     "the character '" + shown(*c) + "' is byte " + std::to_string(*b) +
                         " in code page 437, which " +
                         (*b == 0x1A ? "ends a DOS text file" : "breaks the line") +
                         (*c == 0x2192 ? "; write -> instead" : ""));
            (void)at;
            text += static_cast<char>(*b);
            colours.push_back(stack.empty() ? kBaseColourCode : stack.back().code);
        }
        // Trailing blanks go with their colours before the length check, so they never count
        // against it.
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
            colours.pop_back();
        }
        if (text.size() > kMaxArticleLineLength)
            fail(file, lineNo,
                 "the line has " + std::to_string(text.size()) +
                     " characters; an article line has at most 65");
        // A markup entry wherever the colour changes; blanks take the colour before them, as
        // their colour cannot be seen.
        uint8_t current = kBaseColourCode;
        // Each line starts from the base colour. Example: "ab {rot}cd{/}" becomes "ab cd" with
        // colour 4 from column 4, giving the entry 4/1/4 when it is the article's first line;
        // blanks are skipped, so they never start an entry.
        for (size_t k = 0; k < text.size(); ++k) {
            if (text[k] == ' ') continue;
            if (colours[k] != current) {
                current = colours[k];
                if (markup.size() == kMaxMarkupLines)
                    fail(file, lineNo,
                         "the article needs a 256th colour change here; the markup header "
                         "holds at most 255 lines");
                markup.push_back({static_cast<unsigned>(k + 1),
                                  static_cast<unsigned>(lines.size() + 1), current});
            }
        }
        lines.push_back(std::move(text));
    }
    if (!stack.empty())
        fail(file, stack.back().line,
             "the tag {" + stack.back().name + "} opened here is never closed with {/}");

    // Layout written: one column/line/code entry per line, then EOC, then the text lines.
    std::vector<uint8_t> out;
    for (const Markup& m : markup)
        appendLine(out, std::to_string(m.column) + "/" + std::to_string(m.line) + "/" +
                            std::to_string(m.code));
    appendLine(out, "EOC");
    for (const std::string& l : lines) appendLine(out, l);
    return out;
}

// Returns nullopt for anything outside the layout compileArticle writes; the text comes back with
// tags named by kCanonical.
std::optional<std::string> decompileArticle(std::span<const uint8_t> bytes) {
    // Lines ended by CR LF, nothing else.
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint8_t b = bytes[i];
        if (b == '\r') {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '\n') return std::nullopt;
            lines.push_back(current);
            current.clear();
            ++i;
        } else if (b == '\n' || b == 0x1A) {
            return std::nullopt;
        } else {
            current += static_cast<char>(b);
        }
    }
    // Bytes after the last CR LF make the input invalid.
    if (!current.empty()) return std::nullopt;

    size_t eoc = 0;
    while (eoc < lines.size() && lines[eoc] != "EOC") ++eoc;
    if (eoc == lines.size()) return std::nullopt;
    std::vector<Markup> markup;
    for (size_t k = 0; k < eoc; ++k) {
        unsigned v[3] = {0, 0, 0};
        std::string_view s = lines[k];
        // Two slash-separated numbers, then the rest of the line as the third; each must be only
        // decimal digits, so "12/3/4" gives {12, 3, 4} and "12/3/4/5" fails on its third field.
        for (int f = 0; f < 3; ++f) {
            size_t slash = f < 2 ? s.find('/') : s.size();
            if (slash == std::string_view::npos) return std::nullopt;
            std::string_view digits = s.substr(0, slash);
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v[f]);
            if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
                return std::nullopt;
            s = f < 2 ? s.substr(slash + 1) : std::string_view();
        }
        // Codes outside 1..7 are refused, which also keeps kCanonical[open] within its eight
        // names.
        if (v[2] < 1 || v[2] > 7) return std::nullopt;
        markup.push_back({v[0], v[1], v[2]});
    }

    std::string out;
    for (size_t d = 1; d + eoc < lines.size(); ++d) {
        const std::string& text = lines[eoc + d];
        // The reader's scan: runs in entry order, stopping at the first entry of a later line.
        std::vector<unsigned> colour(text.size() + 1, kBaseColourCode);
        unsigned code = kBaseColourCode, start = 1;
        auto paint = [&](unsigned from, unsigned to) {
            for (unsigned c = from; c <= to && c <= text.size(); ++c) colour[c] = code;
        };
        for (const Markup& m : markup) {
            // Entries must run in line order, as compileArticle writes them: the scan stops at the
            // first entry for a later line.
            if (m.line > d) break;
            if (m.line != d) continue;
            if (m.column > start) paint(start, m.column - 1);
            code = m.code;
            start = m.column;
        }
        paint(start, static_cast<unsigned>(text.size()));

        unsigned open = kBaseColourCode;
        for (size_t k = 0; k < text.size(); ++k) {
            uint8_t b = static_cast<uint8_t>(text[k]);
            // A blank never opens or closes a tag, matching compileArticle, which gives blanks no
            // entry.
            if (b != ' ' && colour[k + 1] != open) {
                if (open != kBaseColourCode) out += "{/}";
                open = colour[k + 1];
                if (open != kBaseColourCode) out += std::string("{") + kCanonical[open] + "}";
            }
            if (b == '{')
                out += "{{";
            else
                platform::cp437::appendUtf8(out, platform::cp437::toUnicode(b));
        }
        // Any tag still open is closed at the end of the line, so each source line stands on its
        // own.
        if (open != kBaseColourCode) out += "{/}";
        out += "\n";
    }
    return out;
}

}  // namespace nk96tools
