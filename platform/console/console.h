// The console: the 80x25 text screen (cells of character and attribute, cursor, a window that
// scrolls), written directly into text memory or through the video BIOS, plus the keyboard
// and delay calls programs make through their run time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/pstring.h"

namespace console {

struct State {
    uint8_t textAttr = 0x07;
    // False: output goes through the video BIOS, which also works in graphics modes.
    bool directVideo = true;
    // The text window, 0-based inclusive; lines scroll inside it.
    int winLeft = 0, winTop = 0, winRight = 79, winBottom = 24;
};

State& state();
// The machine's power switch for the console (platform::Pc); returns the previous one.
State* setState(State* s);

// BIOS mode set (interrupt 10h, AH = 0): 3 = 80x25 text, 0x12 = 640x480x16. Clears the screen.
void setVideoMode(uint8_t mode);

void clrScr();                  // fills the window with blanks in the current attribute
void gotoXY(int col, int row);  // 1-based, relative to the window
int whereX();                   // 1-based column within the window
int whereY();
void textColor(uint8_t colour);       // foreground 0..15, +16 (bit 7 of the attribute) blinks
void textBackground(uint8_t colour);  // background 0..7
void setWindow(int left, int top, int right, int bottom);  // 1-based, inclusive

// Writes code page 437 bytes at the cursor: CR, LF, BS and BEL act as on a PC; a line longer
// than the window continues on the next; a line feed on the last row scrolls the window.
void write(std::string_view bytes);
inline void write(const platform::PString& s) {
    write(s.view());
}
inline void write(const char* s) {
    write(std::string_view(s));
}
void writeLn(std::string_view bytes = {});
inline void writeLn(const platform::PString& s) {
    writeLn(s.view());
}
inline void writeLn(const char* s) {
    writeLn(std::string_view(s));
}
// A program's own text in UTF-8 (converted to code page 437).
void writeText(std::string_view utf8);
void writeTextLn(std::string_view utf8);

bool keyPressed();
uint8_t readKey();
void delay(uint32_t ms);

// What the text screen shows, one UTF-8 string per row, trailing blanks removed.
std::vector<std::string> screenLines();

}  // namespace console
