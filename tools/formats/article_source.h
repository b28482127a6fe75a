// Article files "data\NK96_n.NKT" (plain form: markup header "A/B/C" lines, "EOC", then the
// text lines, code page 437, CR LF) and their source form: UTF-8 text with colour tags.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nk96tools {

constexpr size_t kMaxArticleLineLength = 65;
constexpr size_t kMaxArticleLines = 1000;
constexpr size_t kMaxMarkupLines = 255;

// The colour codes 1..7 of the markup and their tag names in the source ("{gelb}", "{5}").
// Code 4 is the colour of all text that no tag covers.
struct ColourTag {
    const char* name;
    uint8_t code;
};
std::span<const ColourTag> colourTags();
constexpr uint8_t kBaseColourCode = 4;

// Source text -> plain article file. Throws FormatError "file:line: ..." for a character
// without a code page 437 form (or one that would break the DOS text file), a line longer
// than 65 characters, more than 1000 lines, more than 255 markup lines, an unknown or unclosed
// tag.
std::vector<uint8_t> compileArticle(std::string_view source, const std::string& file);

// Plain article file -> source text, when the file is in the form compileArticle writes
// (so that compiling the result gives the same bytes); empty otherwise.
std::optional<std::string> decompileArticle(std::span<const uint8_t> bytes);

}  // namespace nk96tools
