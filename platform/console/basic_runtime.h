// The run time of the first series of course examples, the programs written in BASIC: the
// text view of rows 1 to 24 (row 25 is never written), LOCATE, COLOR, PRINT with BASIC's
// number format, INPUT with its line editor, INKEY$, ON TIMER events from the PC's clock tick,
// SCREEN 12 with PSET, RANDOMIZE/RND/TIMER and SHELL through the built-in command
// interpreter. Errors end the program through platform::runError with BASIC's numbers, which
// the machine reports as "Error N at pgm-ctr: P".
//
// A program calls begin() first, as a compiled BASIC program runs its run time's start-up code:
//
//     basic::begin();
//     basic::color(4);
//     basic::printText("Dies wird in ROT dargestellt");
//     basic::printLine();
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/runtime.h"

namespace basic {

using Where = platform::SourceLocation;

// BASIC's error numbers used by the run time.
constexpr uint16_t kIllegalFunctionCall = 5;
constexpr uint16_t kOverflow = 6;
constexpr uint16_t kOutOfMemory = 7;
constexpr uint16_t kSubscriptOutOfRange = 9;
constexpr uint16_t kDivisionByZero = 11;
constexpr uint16_t kFileNotFound = 53;

// The PC's clock: 1193182 Hz divided by 65536, about 18.2 ticks a second.
constexpr double kTicksPerSecond = 18.20648193359375;
int64_t tickIndex(platform::Micros t);     // ticks since the machine started, at time t
platform::Micros tickTime(int64_t index);  // the first microsecond of tick `index`

struct TimerEvent {
    void (*handler)() = nullptr;
    uint32_t interval = 0;  // in ticks
    uint32_t count = 0;     // ticks counted since the event last fell due
    int64_t lastTick = 0;   // the tick counted last
    bool on = false;
    bool pending = false;  // fell due; served at the next step of the main flow
    bool running = false;  // the handler runs; it is never entered twice
};

struct State {
    // The cursor stands behind column 80 of its row: the next character goes to the next row,
    // a line end only moves there (a line of exactly 80 characters leaves no blank row).
    bool pendingWrap = false;
    uint32_t scrolls = 0;  // times the view moved up (the line editor follows its entry)
    TimerEvent timer;
    uint32_t rndSeed = 0x50000;  // RND's 24-bit state
    double midnightOffset = 0;   // seconds since midnight when the machine's clock was 0
    platform::Micros paceDue = 0;
};

State& state();
void reset();  // the run time's start state (begin does it)
// The machine's power switch for the run time (platform::Pc); returns the previous one.
State* setState(State* s);

// Start-up: the text view of rows 1 to 24, the cursor kept where the program found it (a
// cursor on row 25 moves into the view, which scrolls once), the colours kept, the timer
// and pacing cleared, the clock tick attached to the machine.
void begin();

// --- Text screen (text mode; rows 1..24 and columns 1..80, counted from 1) ---

void cls();  // the whole screen blank in the current colours, cursor to row 1, column 1
// LOCATE row, column: error 5 outside rows 1..24 or columns 1..80.
void locate(int row, int column, Where where = Where::current());
int csrlin();  // CSRLIN
int pos();     // POS(0)
// COLOR foreground[, background]: foreground 0..31 (16..31 blink), background 0..15 (only its
// low three bits take effect); error 5 outside.
void color(int foreground, Where where = Where::current());
void color(int foreground, int background, Where where = Where::current());

// PRINT: code page 437 bytes at the cursor; a line that reaches column 80 continues on the
// next row; a line end on row 24 moves rows 1..24 up and blanks row 24 in the current colours.
void print(std::string_view bytes);
void printText(std::string_view utf8);  // the program's own texts, written in UTF-8
void print(float number);               // in BASIC's number format
void printLine();                       // the line end of a PRINT without ";"

// The number format of PRINT for a single-precision value: a sign position ("-" or a space),
// at most 7 significant digits without trailing zeros (".5", "3.5", "1234567"), the exponent
// form ("1E+8", "1.234568E-2") beyond 7 digits before or 7 places after the point, and one
// trailing space. Error 6 for a value that is not finite.
std::string formatNumber(float value, Where where = Where::current());

// Single-precision arithmetic as the run time's floating-point checks see it: error 11 for a
// zero divisor, error 6 for a result beyond the single-precision range.
float add(float a, float b, Where where = Where::current());
float sub(float a, float b, Where where = Where::current());
float mul(float a, float b, Where where = Where::current());
float div(float a, float b, Where where = Where::current());

// MID$(text, start, length): at most `length` characters from the 1-based `start` on; empty
// when `start` lies behind the end. Error 5 for a start below 1 or a negative length.
std::string mid(std::string_view text, int start, int length = 32767,
                Where where = Where::current());

// --- Keyboard ---

// INKEY$: "" when no key waits, one character, or chr$(0) and the scan code of an extended
// key. Each call is a step of the main flow: a pending timer event is served first.
std::string inkey();

// The line editor of INPUT: echo at the cursor; printable keys are added (up to 255);
// Backspace and Left delete the last character, Esc the whole entry, Enter ends it.
std::string readEntry();
// INPUT "prompt"; variable: the prompt and "? ", an entry, then the next line.
std::string inputLine(std::string_view promptUtf8);
float inputNumber(std::string_view promptUtf8, Where where = Where::current());
std::string inputText(std::string_view promptUtf8);

// The number at the start of an entry: blanks, tabs and line feeds skipped; sign, digits,
// point, exponent with E or D; or &H, &B, &O, &Q, & with digits as a signed 16-bit number.
// No digits give 0; reading stops at the first character that does not fit. Error 6 for a
// number beyond the single-precision range.
float numberOf(std::string_view entry, Where where = Where::current());
// The text of an entry: blanks, tabs and line feeds skipped; a quoted text up to the next
// double quote, otherwise everything up to the first comma.
std::string textOf(std::string_view entry);

// --- Timer events ---

// ON TIMER(seconds) GOSUB handler: the interval is rounded to the nearest tick (at least one);
// error 5 for an interval that is not positive.
void onTimer(double seconds, void (*handler)(), Where where = Where::current());
void timerOn();   // TIMER ON: ticks are counted from now
void timerOff();  // TIMER OFF: a pending event is forgotten
// The tick source: counts the ticks up to now and marks the event pending when it falls due.
// The machine calls it at every poll point; steps call it before they serve.
void countTicks();
// The step boundary of the main flow: a pending event's handler runs here, to its end.
void serveEvents();
// When the event falls due next (the idle machine's clock jumps there).
std::optional<platform::Micros> nextTimerDeadline();

// --- Graphics, random numbers, the clock ---

// SCREEN 0 (80x25 text, the text view again) or SCREEN 12 (640x480, 16 colours, default
// palette); both clear the screen. Error 5 for others.
void screen(int mode, Where where = Where::current());
// PSET (x, y), colour on the 640x480 screen; a point outside the screen is not drawn. Error 5
// in text mode.
void pset(int x, int y, int colour, Where where = Where::current());

double timer();  // TIMER: seconds since midnight, in whole clock ticks
void randomize(double seed);
float rnd();  // RND: uniform in [0, 1)

// A busy loop of the original, which on a fast machine would take no time, lasts at least
// `minimum`. Owed time accumulates and is spent in the platform's delay once it is at least
// two milliseconds, so the host can sleep.
void pace(platform::Micros minimum);

// --- The command interpreter ---

// SHELL command: runs "/C " + the command (cut to 124 characters) in the interpreter that the
// environment's COMSPEC names and waits for it. Error 5 when COMSPEC is missing, 53 when the
// interpreter cannot be found. The interpreter's screen output appears at the cursor.
void shell(std::string_view command, Where where = Where::current());

}  // namespace basic
