// Code page 437 <-> Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/pstring.h"

namespace platform::cp437 {

// The Unicode code point that byte b shows on a PC screen (0x00-0x1F as their glyphs).
char32_t toUnicode(uint8_t b);

// The byte of code page 437 for a code point; control characters below 0x20 and 0x7F map to
// themselves. Empty when the code point has no code page 437 form.
std::optional<uint8_t> fromUnicode(char32_t c);

// UTF-8 text to code page 437 bytes; empty result when the text is not valid UTF-8 or holds a
// character without a code page 437 form (`badOffset` then gets the byte offset of it).
std::optional<std::string> fromUtf8(std::string_view utf8, size_t* badOffset = nullptr);

// Code page 437 bytes to UTF-8. Control bytes become their screen glyphs unless `keepControls`,
// in which case 0x00-0x1F and 0x7F stay as they are (for line ends in text output).
std::string toUtf8(std::string_view bytes, bool keepControls = false);

// A program's own text, written in UTF-8 in the source: converts or stops the program as a
// programming error (such texts are fixed and known to convert).
std::string text(std::string_view utf8);

// Shorthand for a counted string from a UTF-8 literal of the program's own texts.
inline PString P(std::string_view utf8) {
    return PString(text(utf8));
}

// Decodes one UTF-8 sequence at s[i]; advances i. Empty on malformed input.
std::optional<char32_t> decodeUtf8(std::string_view s, size_t& i);
void appendUtf8(std::string& out, char32_t c);

}  // namespace platform::cp437
