// The run time of the second series of course examples: a plain text console in the manner of
// Turbo Pascal's Crt unit. Write and WriteLn go to the text screen at the cursor, wrap at the
// right margin and scroll at the bottom; ReadLn reads a line with echo and Backspace editing.
//
// Output is buffered: it reaches the screen (and a pipe host's stream) when the program reads
// the keyboard, when the buffer is full, at a run-time error and at `done`. A program that also
// calls console:: directly calls `flush` first.
#pragma once

#include <cstdint>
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
void write(const platform::PString& s, int width);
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

// Range checking: a value outside lo..hi ends the program with run-time error 201.
[[noreturn]] void rangeError(platform::SourceLocation where);
inline int checkRange(int value, int lo, int hi,
                      platform::SourceLocation where = platform::SourceLocation::current()) {
    if (value < lo || value > hi) [[unlikely]]
        rangeError(where);
    return value;
}

}  // namespace crt
