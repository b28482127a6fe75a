/*
 * Checks, reads and writes the identity file format. parse splits the plain bytes into CR LF lines
 * and then walks them section by section. Each section is a header line matched against kSections,
 * followed by sectionLines(s) text lines, and checkLine tests each text line against limit(s,
 * index). The lines are collected in a fresh IssueIdentity that replaces out only when the whole
 * file passes. encode writes the present sections back in fixed order with the same headers and
 * line ends, so an identity whose texts keep checkLine comes back unchanged from parse.
 */
#include "platform/core/issue_identity.h"

#include <cstdio>

namespace platform::identity {
namespace {

// The four sections a header may name; parse's four-entry seen array is indexed by the enum value,
// not by position here.
constexpr Section kSections[] = {Section::RootTitle, Section::WindowTitle, Section::Imprint,
                                 Section::ClosingText};

std::string lineNo(size_t n) {
    return "line " + std::to_string(n) + ": ";
}

// What to call line `index` of a section in messages.
std::string described(Section s, size_t index) {
    switch (s) {
        case Section::RootTitle:
            return "the root title";
        case Section::WindowTitle:
            return "the window title";
        case Section::Imprint:
            return "line " + std::to_string(index + 1) + " of the imprint";
        case Section::ClosingText:
            return "line " + std::to_string(index + 1) + " of the closing text";
    }
    return {};
}

// An imprint index past kImprintLines gives 0, so any non-empty line there fails; parse never
// passes one, since it checks exactly sectionLines(s) lines.
size_t limit(Section s, size_t index) {
    switch (s) {
        case Section::RootTitle:
            return kMaxRootTitle;
        case Section::WindowTitle:
            return kMaxWindowTitle;
        case Section::Imprint:
            return index < kImprintLines ? kImprintLimits[index] : 0;
        case Section::ClosingText:
            return kMaxClosingLine;
    }
    return 0;
}

// CR LF follows every line, the last one included, as parse requires.
void appendLine(std::vector<uint8_t>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back('\r');
    out.push_back('\n');
}

}  // namespace

std::string_view sectionName(Section s) {
    switch (s) {
        case Section::RootTitle:
            return "root-title";
        case Section::WindowTitle:
            return "window-title";
        case Section::Imprint:
            return "imprint";
        case Section::ClosingText:
            return "closing-text";
    }
    return {};
}

size_t sectionLines(Section s) {
    switch (s) {
        case Section::Imprint:
            return kImprintLines;
        case Section::ClosingText:
            return kClosingLines;
        default:
            return 1;
    }
}

std::string checkLine(Section s, size_t index, std::string_view cp437) {
    for (char c : cp437)
        if (static_cast<uint8_t>(c) < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(c));
            return described(s, index) + " holds the control character " + code;
        }
    if (cp437.empty() && (s == Section::RootTitle || s == Section::WindowTitle))
        return described(s, index) + " is empty";
    size_t max = limit(s, index);
    if (cp437.size() > max)
        return described(s, index) + " has " + std::to_string(cp437.size()) +
               " characters, at most " + std::to_string(max);
    return {};
}

std::string parse(std::span<const uint8_t> plain, IssueIdentity& out) {
    out = IssueIdentity{};
    // The size is checked before any splitting.
    if (plain.size() > kMaxFileSize)
        return "the file has " + std::to_string(plain.size()) + " bytes, at most " +
               std::to_string(kMaxFileSize);
    // The lines, each ended by CR LF.
    std::vector<std::string_view> lines;
    std::string_view rest(reinterpret_cast<const char*>(plain.data()), plain.size());
    // Each line must end in a CR immediately followed by LF. "ab\r\n" gives "ab", but "ab\n", a
    // trailing text without CR, or a CR not followed by LF fails. An empty file yields no lines
    // and an empty identity, which counts as success.
    while (!rest.empty()) {
        size_t cr = rest.find('\r');
        size_t lf = rest.find('\n');
        if (cr == std::string_view::npos || lf < cr || lf != cr + 1)
            return lineNo(lines.size() + 1) + "the line does not end with CR LF";
        lines.push_back(rest.substr(0, cr));
        rest.remove_prefix(cr + 2);
    }
    IssueIdentity identity;
    std::array<bool, 4> seen{};
    // i always points at a header line and moves past the header and its text lines.
    for (size_t i = 0; i < lines.size();) {
        std::string_view header = lines[i];
        const Section* found = nullptr;
        // The size test runs first, so front() and back() are never called on an empty line; only
        // an exact "[name]" matches.
        for (const Section& s : kSections)
            if (header.size() == sectionName(s).size() + 2 && header.front() == '[' &&
                header.back() == ']' && header.substr(1, header.size() - 2) == sectionName(s))
                found = &s;
        if (!found)
            return lineNo(i + 1) +
                   "expected a section header: [root-title], [window-title], [imprint] or "
                   "[closing-text]";
        Section s = *found;
        if (seen[static_cast<size_t>(s)])
            return lineNo(i + 1) + "[" + std::string(sectionName(s)) + "] comes twice";
        seen[static_cast<size_t>(s)] = true;
        size_t count = sectionLines(s);
        // The subtraction cannot wrap, because i < lines.size() here.
        if (lines.size() - i - 1 < count)
            return lineNo(i + 1) + "[" + std::string(sectionName(s)) + "] needs " +
                   std::to_string(count) + (count == 1 ? " line" : " lines") + ", the file has " +
                   std::to_string(lines.size() - i - 1) + " after it";
        for (size_t k = 0; k < count; ++k) {
            std::string why = checkLine(s, k, lines[i + 1 + k]);
            // The header is line i + 1 counting from 1, so text line k is line i + 2 + k.
            if (!why.empty()) return lineNo(i + 2 + k) + why;
        }
        // Copies are made because the views point into the caller's buffer.
        auto text = [&](size_t k) { return std::string(lines[i + 1 + k]); };
        switch (s) {
            case Section::RootTitle:
                identity.rootTitle = text(0);
                break;
            case Section::WindowTitle:
                identity.windowTitle = text(0);
                break;
            case Section::Imprint:
                identity.imprint.emplace();
                for (size_t k = 0; k < count; ++k) (*identity.imprint)[k] = text(k);
                break;
            case Section::ClosingText:
                identity.closingText.emplace();
                for (size_t k = 0; k < count; ++k) (*identity.closingText)[k] = text(k);
                break;
        }
        i += 1 + count;
    }
    // out is assigned only here; every early return leaves the empty IssueIdentity set at the
    // start.
    out = std::move(identity);
    return {};
}

// Does no checking: sections that are absent stay absent, and texts are written as given.
std::vector<uint8_t> encode(const IssueIdentity& identity) {
    std::vector<uint8_t> out;
    auto header = [&](Section s) { appendLine(out, "[" + std::string(sectionName(s)) + "]"); };
    if (identity.rootTitle) {
        header(Section::RootTitle);
        appendLine(out, *identity.rootTitle);
    }
    if (identity.windowTitle) {
        header(Section::WindowTitle);
        appendLine(out, *identity.windowTitle);
    }
    if (identity.imprint) {
        header(Section::Imprint);
        for (const std::string& line : *identity.imprint) appendLine(out, line);
    }
    if (identity.closingText) {
        header(Section::ClosingText);
        for (const std::string& line : *identity.closingText) appendLine(out, line);
    }
    return out;
}

}  // namespace platform::identity
