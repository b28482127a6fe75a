/*
 * Converts between the identity keys of issue.txt and the reader's plain identity file.
 * buildIdentityFile either takes a finished file given under identity-file (parsing it only to
 * warn) or converts each title and text file from UTF-8 to code page 437, checks each line against
 * the reader's rules and encodes the result. unpackIdentityFile goes the other way: it gives keys
 * only when encoding the parsed file gives back the same bytes and each title survives as an
 * issue.txt value, and otherwise it keeps the plain file under identity-file. convert is the one
 * check that every text passes through.
 */
#include "tools/formats/identity_file.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "platform/core/cp437.h"

namespace nk96tools {
namespace {

namespace fs = std::filesystem;
namespace identity = platform::identity;
using identity::Section;

constexpr std::array<std::pair<const char*, Section>, 4> kKeys = {{
    {"root-title", Section::RootTitle},
    {"window-title", Section::WindowTitle},
    {"imprint", Section::Imprint},
    {"closing-text", Section::ClosingText},
}};
constexpr const char* kFileKey = "identity-file";

std::string readText(const fs::path& path, const std::string& label) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened is reported under `label`, the issue.txt line that named it.
    if (!in) throw FormatError(label + ": cannot read " + path.string());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One text of a source, in code page 437 and within the reader's rules; `at` is "file:line".
std::string convert(std::string_view utf8, Section s, size_t index, const std::string& at) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        // decodeUtf8 moves `i` past one character, or gives nothing for bytes that are not valid
        // UTF-8.
        auto c = platform::cp437::decodeUtf8(utf8, i);
        if (!c) throw FormatError(at + ": the text is not valid UTF-8");
        // Characters below U+0020 are refused before any lookup; a character whose code page byte
        // lies below 0x20 is refused as well, since that byte is a control character in the page.
        auto b = *c < 0x20 ? std::optional<uint8_t>() : platform::cp437::fromUnicode(*c);
        if (!b || *b < 0x20) {
            std::string shown;
            platform::cp437::appendUtf8(shown, *c);
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(*c));
            // A tab gets its own hint; other refusals name the character and its code point, such
            // as "U+0009".
            throw FormatError(at + ": " +
                              (*c == '\t'  ? std::string("a tab; write blanks instead")
                               : *c < 0x20 ? "a control character (" + std::string(code) + ")"
                                           : "the character '" + shown + "' (" + code + ") " +
                                                 (b ? "is a control character in code page 437"
                                                    : "has no code page 437 form")));
        }
        out += static_cast<char>(*b);
    }
    // The check runs on the converted bytes, so length limits count code page characters: "é" is
    // two bytes in UTF-8 but one here.
    std::string why = identity::checkLine(s, index, out);
    if (!why.empty()) throw FormatError(at + ": " + why);
    return out;
}

// The lines of a text file (UTF-8, LF or CR LF, the last line end optional), which must be
// exactly `count`.
template <size_t N>
std::array<std::string, N> textLines(const fs::path& path, Section s, const std::string& label) {
    std::string text = readText(path, label);
    std::string_view rest = text;
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    std::vector<std::string_view> raw;
    // "a\r\nb\n" gives ["a","b"], "a\n\n" gives ["a",""] and "a\nb" gives ["a","b"]: a final line
    // end adds no line, but an empty line before it counts. An empty file has 0 lines.
    while (!rest.empty()) {
        size_t nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        if (line.ends_with('\r')) line.remove_suffix(1);
        raw.push_back(line);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    }
    std::string file = path.string();
    // The message reports the wrong count, for example "has 9 lines; the imprint has exactly 10".
    if (raw.size() != N)
        throw FormatError(label + ": " + file + " has " + std::to_string(raw.size()) +
                          (raw.size() == 1 ? " line" : " lines") + "; the " +
                          std::string(identity::sectionName(s)) + " has exactly " +
                          std::to_string(N) + " (empty lines count)");
    std::array<std::string, N> lines;
    for (size_t k = 0; k < N; ++k)
        lines[k] = convert(raw[k], s, k, where(file, static_cast<int>(k) + 1));
    return lines;
}

// The text as an issue.txt value, if it comes back unchanged from one.
std::optional<std::string> asValue(const std::string& cp437) {
    std::string utf8 = platform::cp437::toUtf8(cp437);
    // Manifest values are trimmed and may not be empty, so a title that is empty or has blanks at
    // either end would come back changed; such a title cannot be a key.
    if (utf8.empty() || utf8.front() == ' ' || utf8.back() == ' ') return std::nullopt;
    return utf8;
}

template <size_t N>
std::string asTextFile(const std::array<std::string, N>& lines) {
    std::string out;
    // Every line, the last included, ends with "\n", so textLines reads exactly N lines back,
    // empty trailing lines included.
    for (const std::string& line : lines) out += platform::cp437::toUtf8(line) + "\n";
    return out;
}

}  // namespace

bool isIdentityKey(std::string_view key) {
    if (key == kFileKey) return true;
    for (const auto& [name, section] : kKeys)
        if (key == name) return true;
    return false;
}

std::optional<std::vector<uint8_t>> buildIdentityFile(const std::vector<IdentityKey>& keys,
                                                      const std::string& manifestName,
                                                      const LocateFile& locate,
                                                      Warnings& warnings) {
    // No identity key at all gives no file.
    if (keys.empty()) return std::nullopt;
    const IdentityKey* finished = nullptr;
    for (const IdentityKey& k : keys)
        if (k.key == kFileKey) finished = &k;
    if (finished) {
        // Any other identity key next to identity-file is an error reported at that key's own
        // line.
        for (const IdentityKey& k : keys)
            if (&k != finished)
                fail(manifestName, k.line,
                     "give either 'identity-file' or the keys root-title, window-title, imprint "
                     "and closing-text, not both");
        std::string label = where(manifestName, finished->line);
        std::string text = readText(locate(finished->value, label), label);
        // The finished file is taken byte for byte; parse serves only to warn when the reader
        // would ignore it.
        std::vector<uint8_t> file(text.begin(), text.end());
        identity::IssueIdentity ignored;
        std::string why = identity::parse(file, ignored);
        if (!why.empty())
            warnings.push_back(label + ": " + finished->value +
                               ": the reader ignores this identity file (" + why + ")");
        return file;
    }
    identity::IssueIdentity id;
    for (const IdentityKey& k : keys) {
        std::string label = where(manifestName, k.line);
        // Every key that reaches here is one of kKeys, since the identity-file case returned
        // above, so the switch always sets one section.
        Section s{};
        for (const auto& [name, section] : kKeys)
            if (k.key == name) s = section;
        switch (s) {
            case Section::RootTitle:
                id.rootTitle = convert(k.value, s, 0, label);
                break;
            case Section::WindowTitle:
                id.windowTitle = convert(k.value, s, 0, label);
                break;
            case Section::Imprint:
                // The array size fixes the line count, so textLines refuses files with another
                // number of lines before any text is checked.
                id.imprint = textLines<identity::kImprintLines>(locate(k.value, label), s, label);
                break;
            case Section::ClosingText:
                id.closingText =
                    textLines<identity::kClosingLines>(locate(k.value, label), s, label);
                break;
        }
    }
    // Sections without a key stay empty in `id`, and encode decides how they appear in the file.
    return identity::encode(id);
}

std::string unpackIdentityFile(std::span<const uint8_t> plain, const WriteSource& write,
                               const std::string& label, Warnings& warnings) {
    identity::IssueIdentity id;
    std::string why = identity::parse(plain, id);
    std::string keys;
    std::optional<std::string> root, window;
    // An empty file gives no keys at all, so it stays a file too.
    bool asKeys = why.empty() && !(id == identity::IssueIdentity{}) &&
                  identity::encode(id) == std::vector<uint8_t>(plain.begin(), plain.end());
    // The titles are optional; where one is present it must survive as a value, or the whole file
    // stays plain.
    if (asKeys && id.rootTitle) {
        root = asValue(*id.rootTitle);
        asKeys = root.has_value();
    }
    if (asKeys && id.windowTitle) {
        window = asValue(*id.windowTitle);
        asKeys = window.has_value();
    }
    if (!asKeys) {
        // The plain bytes go out unchanged, so building from identity-file gives them back
        // exactly.
        write(kIdentityName, std::string(plain.begin(), plain.end()));
        warnings.push_back(label + ": kept as a plain identity file (" +
                           (why.empty() ? std::string("its texts cannot be written as keys")
                                        : "the reader ignores it: " + why) +
                           ")");
        return std::string(kFileKey) + " = " + kIdentityName + "\n";
    }
    // Only the sections that the file has get a key, so the rebuilt file has the same sections.
    if (root) keys += "root-title = " + *root + "\n";
    if (window) keys += "window-title = " + *window + "\n";
    if (id.imprint) {
        write(kImprintSource, asTextFile(*id.imprint));
        keys += std::string("imprint = ") + kImprintSource + "\n";
    }
    if (id.closingText) {
        write(kClosingSource, asTextFile(*id.closingText));
        keys += std::string("closing-text = ") + kClosingSource + "\n";
    }
    return keys;
}

}  // namespace nk96tools
