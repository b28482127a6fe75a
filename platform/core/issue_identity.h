// An issue's identity file "data\ident96.nkt": the texts that make an issue its own (the root
// menu's title, the imprint box, the closing text, the window's title). The reader falls back
// to its built-in texts for whatever the file does not give; the issue tools write the file
// from an issue's sources and read it back. Both go through the rules here, so what the tools
// write is exactly what the reader accepts.
//
// The file (before it is scrambled like the other data files) is code page 437 text with CR LF
// after every line: sections, each a header line and a fixed number of text lines, in any
// order, each at most once:
//
//   [root-title]     1 line    1..34 characters
//   [window-title]   1 line    1..60 characters
//   [imprint]       10 lines   the imprint box from top to bottom (limits: kImprintLimits)
//   [closing-text]  23 lines   0..72 characters each
//
// Text lines are taken as they stand (leading and trailing blanks included); no byte below
// 0x20 may appear in them. The file is at most 4096 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::identity {

// The file's name in the data directory (the reader's DOS name is "data\" + this).
constexpr const char* kFileName = "ident96.nkt";
constexpr size_t kMaxFileSize = 4096;

constexpr size_t kImprintLines = 10;
constexpr size_t kClosingLines = 23;

// A root title longer than this would push the title of a root-level article ("title - name",
// names of up to 18 characters) into the line counters of the article window.
constexpr size_t kMaxRootTitle = 34;
constexpr size_t kMaxWindowTitle = 60;
// Every line of the closing text is written out to 72 columns.
constexpr size_t kMaxClosingLine = 72;
// The imprint's lines stay inside the black box (x 110..530): centred lines at most 52
// characters, the label of line 4 (at x 150) ends before the name beside it at x 280, the
// three lines at x 280 at most 31 characters.
constexpr std::array<size_t, kImprintLines> kImprintLimits = {52, 52, 52, 16, 31,
                                                              31, 31, 52, 52, 52};

enum class Section : uint8_t { RootTitle, WindowTitle, Imprint, ClosingText };

// The header of a section without its brackets ("root-title", ...), and its number of lines.
std::string_view sectionName(Section s);
size_t sectionLines(Section s);

// Code page 437 texts; a section the file does not have stays empty.
struct IssueIdentity {
    std::optional<std::string> rootTitle;
    std::optional<std::string> windowTitle;
    std::optional<std::array<std::string, kImprintLines>> imprint;
    std::optional<std::array<std::string, kClosingLines>> closingText;

    bool operator==(const IssueIdentity&) const = default;
};

// Why line `index` (from 0) of section `s` breaks the rules, or empty when it keeps them.
std::string checkLine(Section s, size_t index, std::string_view cp437);

// Reads the plain (unscrambled) file. Returns empty and fills `out` when the file keeps every
// rule; otherwise "line N: what is wrong" (or without a line, for the file as a whole) and
// `out` is left empty.
std::string parse(std::span<const uint8_t> plain, IssueIdentity& out);

// The plain file for `identity`, sections in the order of the table above. The texts must
// keep the rules (checkLine); parse() gives `identity` back.
std::vector<uint8_t> encode(const IssueIdentity& identity);

}  // namespace platform::identity
