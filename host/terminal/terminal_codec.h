// The pieces of the terminal host that only translate: key bytes from a terminal into PC
// keystrokes, the text screen into ANSI escape sequences, console output into UTF-8 lines, and
// lines of UTF-8 input into keystrokes. No file descriptors here: each is tested on its own.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/keyboard.h"

namespace host::terminal {

using keyboard::Keystroke;

// Bytes typed on a terminal in raw mode -> keystrokes as the BIOS delivers them. Escape
// sequences of the cursor and editing keys and F1-F12 (xterm, VT220 and Linux console forms,
// with or without modifiers) become extended keys; UTF-8 becomes code page 437; characters
// without a code page 437 form and unknown sequences are dropped.
class KeyDecoder {
  public:
    void feed(std::string_view bytes, std::vector<Keystroke>& out);
    // An escape sequence has begun and is not complete yet.
    bool pending() const { return state_ != State::Ground; }
    // No more bytes came in time: a lone ESC was the Esc key.
    void timeout(std::vector<Keystroke>& out);

  private:
    enum class State : uint8_t { Ground, Esc, Csi, CsiLinux, Ss3, Utf8 };
    void ground(uint8_t b, std::vector<Keystroke>& out);
    void finishCsi(uint8_t final, std::vector<Keystroke>& out);

    State state_ = State::Ground;
    std::string params_;
    uint32_t utf8_ = 0;
    int utf8Left_ = 0;
    bool lastCr_ = false;
};

// Keeps what the terminal shows and produces the escape sequences that bring it to a new text
// screen: only changed cells are drawn, each run of them after one cursor move.
class AnsiScreen {
  public:
    // The terminal was just cleared: blanks in its default colours, cursor at the top left.
    void cleared();
    // Forget what is shown: the next update draws every cell (after a resize or a resume).
    void invalidate();
    // `cells`: 80x25 pairs of character and attribute.
    void update(std::span<const uint8_t> cells, int cursorRow, int cursorCol, std::string& out);
    // The last row (0-based) that shows anything but blanks in the default colours; -1 if none.
    int lastUsedRow() const;

    // The SGR sequence of a PC attribute (light grey on black is the terminal's default).
    static std::string sgr(uint8_t attr);

  private:
    std::array<uint8_t, 4000> shown_{};
    bool valid_ = false;
    int attr_ = -1;            // the attribute the terminal draws in now; -1 unknown
    int row_ = -1, col_ = -1;  // where the terminal's cursor stands; -1 unknown
};

// Console output (code page 437) -> UTF-8 text for a pipe: CR LF and LF end a line, a lone CR
// and the bell are dropped, Backspace (a cursor move) too; other control bytes show as their
// screen glyphs, as on the screen.
class Teletype {
  public:
    void write(std::string_view cp437, std::string& out);

  private:
    bool cr_ = false;
};

// One line of UTF-8 input (without its line end) -> the keystrokes that type it, then Enter.
// Characters without a code page 437 form and malformed bytes are left out.
void typeLine(std::string_view utf8, std::vector<Keystroke>& out);

}  // namespace host::terminal
