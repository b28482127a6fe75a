// The run time of the second series of course examples: a plain text console in the manner of
// Turbo Pascal's Crt unit. Write and WriteLn go to the text screen at the cursor, wrap at the
// right margin and scroll at the bottom; ReadLn reads a line with echo and Backspace editing.
//
// Output is buffered: it reaches the screen (and a pipe host's stream) when the program reads
// the keyboard, when the buffer is full, at a run-time error and at `done`. A program that also
// calls console:: directly calls `flush` first.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/core/pstring.h"
#include "platform/core/runtime.h"

namespace crt {

// Start of the program (the unit's initialisation): an empty output buffer.
void init();
// End of the program: what is still buffered goes out.
void done();

void clrScr();

// Write(s) and Write(s:width): a string shorter than `width` is preceded by blanks.
void write(std::string_view cp437);
inline void write(const char* cp437) {
    write(std::string_view(cp437));
}
inline void write(const platform::PString& s) {
    write(s.view());
}
inline void write(const platform::PString& s, int width);
void writeLn(std::string_view cp437 = {});
inline void writeLn(const char* cp437) {
    writeLn(std::string_view(cp437));
}
inline void writeLn(const platform::PString& s) {
    writeLn(s.view());
}
// The program's own texts, in UTF-8 in the source.
void writeText(std::string_view utf8);
void writeTextLn(std::string_view utf8);

// ReadLn(s): printable keys are echoed and added (up to 255 characters), Backspace takes the
// last one back, Enter ends the line and moves to the next one; other keys are ignored.
void readLn(platform::PString& s);
// ReadLn without a variable: waits for Enter, echoing and dropping what was typed.
void readLn();

// Sends the buffered output to the screen now.
void flush();

namespace detail {
struct Output;
}
// The machine's power switch for the output buffer (platform::Pc); returns the previous one.
detail::Output* setOutput(detail::Output* o);

namespace detail {
// Output waits here until the program reads, the buffer fills or the program ends: a program
// that writes millions of short fields then costs one pass over the screen per buffer instead
// of one per character, and (inline below) no call per field.
constexpr size_t kBufferSize = 1 << 16;
struct Output {
    std::array<char, kBufferSize> bytes;
    size_t used = 0;
    // False while the buffer surely holds no CR, LF, Backspace or bell: the screen then takes
    // it as one run of characters without looking at each.
    bool controls = false;
};
inline Output* g_out = nullptr;
inline Output& out() {
    if (!g_out) [[unlikely]]
        platform::noDevice("CRT run time");
    return *g_out;
}
}  // namespace detail

void writeField(const platform::PString& s, int width);  // the general case of write(s, width)

inline void write(const platform::PString& s, int width) {
    detail::Output& o = detail::out();
    // A short field goes straight into the buffer with copies of a fixed size (the bytes past
    // the field are overwritten by what follows).
    if (width > 16 || s.size() > 16 || o.used + 32 > detail::kBufferSize ||
        std::endian::native != std::endian::little) {
        writeField(s, width);
        return;
    }
    char* to = o.bytes.data() + o.used;
    std::memset(to, ' ', 16);
    int pad = std::max(width - s.size(), 0);
    // The string is read as the two words at its start, so that one just built by 8-byte
    // stores is read without a stall; characters 1..15 are the words shifted by one byte.
    uint64_t lo, hi;
    std::memcpy(&lo, s.raw.data(), 8);
    std::memcpy(&hi, s.raw.data() + 8, 8);
    uint64_t c0 = (lo >> 8) | (hi << 56), c1 = hi >> 8;
    std::memcpy(to + pad, &c0, 8);
    std::memcpy(to + pad + 8, &c1, 8);
    // Any byte below 14 among the characters (a possible control) marks the buffer.
    constexpr uint64_t k01 = 0x0101010101010101ull, k80 = 0x8080808080808080ull;
    const unsigned n = s.size();
    uint64_t keep0 = n >= 8 ? ~0ull : (1ull << (8 * n)) - 1;
    uint64_t keep1 = n <= 8 ? 0 : n >= 16 ? ~0ull : (1ull << (8 * (n - 8))) - 1;
    if ((((c0 - k01 * 14) & ~c0 & k80) & keep0) | (((c1 - k01 * 14) & ~c1 & k80) & keep1))
        o.controls = true;
    o.used += static_cast<size_t>(pad) + n;
}

// Range checking: a value outside lo..hi ends the program with run-time error 201.
[[noreturn]] void rangeError(platform::SourceLocation where);
inline int checkRange(int value, int lo, int hi,
                      platform::SourceLocation where = platform::SourceLocation::current()) {
    if (value < lo || value > hi) [[unlikely]]
        rangeError(where);
    return value;
}

}  // namespace crt
