/*
 * Runs compiled BASIC programs on the emulated PC: PRINT writes straight into the VGA text buffer
 * with its own deferred wrap and a scrolling view of rows 1 to 24, numbers are formatted and
 * parsed the BASIC way, INPUT lines are edited on screen, and an ON TIMER event is counted in PC
 * clock ticks. The functions share one State reached through st(), which setState installs. begin
 * must run before the rest: it resets that State, ties TIMER to the local time of day and
 * registers countTicks and nextTimerDeadline with the runtime. Bad arguments and arithmetic
 * overflow are raised through platform::runError with the caller's Where.
 */
#include "platform/console/basic_runtime.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/console/console.h"
#include "platform/core/cp437.h"
#include "platform/dos/dos_system.h"
#include "platform/input/keyboard.h"
#include "platform/shell/command_interpreter.h"
#include "platform/vga/vga_adapter.h"

namespace basic {
namespace {

// Set only by setState; nothing here allocates or frees the State it points to.
State* g_state = nullptr;

// Every access goes through here, so use before setState reports through platform::noDevice.
State& st() {
    if (!g_state) [[unlikely]]
        platform::noDevice("BASIC run time");
    return *g_state;
}

// The text view: rows 1 to 24 (0-based 0..23). Row 25 belongs to nobody.
constexpr int kViewBottom = 23;
constexpr int kColumns = 80;
// readEntry ignores typed characters once the entry holds this many bytes.
constexpr size_t kMaxEntry = 255;
// shell cuts the command to this many bytes before putting "/C " in front.
constexpr size_t kMaxShellText = 124;
// PC clock: 65536 periods of the 1193182 Hz timer per tick.
constexpr int64_t kTickNumerator = 65536LL * 1000000LL;
// One tick is 65536000000 / 1193182, about 54925 microseconds.
constexpr int64_t kTickDenominator = 1193182;
// Owed pacing time below this is carried to the next pass instead of a delay of its own.
constexpr platform::Micros kPaceChunk = 2000;

bool textMode() {
    return vga::adapter().mode() == vga::Mode::Text80x25;
}

// A reference into the console's state, so COLOR here also colours what the console writes.
uint8_t& attr() {
    return console::state().textAttr;
}

int row() {
    return vga::adapter().cursorRow();
}
int col() {
    return vga::adapter().cursorCol();
}
void setCursor(int r, int c) {
    vga::adapter().setCursor(r, c);
}

// Cells are two bytes, character then attribute, 80 to a row; callers must pass a cell on the
// 25-row screen.
void setCell(int r, int c, uint8_t ch) {
    auto t = vga::adapter().text();
    size_t at = static_cast<size_t>(r * kColumns + c) * 2;
    t[at] = ch;
    t[at + 1] = attr();
    vga::adapter().touch();
}

// Copies rows 1 to 23 up by one and blanks row 23; row 24 never moves. The scroll count lets
// readEntry follow its entry's cells upward.
void scrollView() {
    auto t = vga::adapter().text();
    std::copy(t.begin() + kColumns * 2, t.begin() + (kViewBottom + 1) * kColumns * 2, t.begin());
    for (int c = 0; c < kColumns; ++c) setCell(kViewBottom, c, ' ');
    ++st().scrolls;
}

void newLine() {
    st().pendingWrap = false;
    int r = row() + 1;
    if (r > kViewBottom) {
        scrollView();
        r = kViewBottom;
    }
    setCursor(r, 0);
}

// Writing column 79 sets pendingWrap instead of moving on, so the break comes only with the next
// byte: 80 characters and then printLine give one line break, not two.
void putByte(uint8_t ch) {
    if (st().pendingWrap) newLine();
    setCell(row(), col(), ch);
    if (col() + 1 >= kColumns)
        st().pendingWrap = true;
    else
        setCursor(row(), col() + 1);
}

// The view of rows 1..24 in the console too, so that everything that writes through it (the
// machine's error report) scrolls the same rows.
void setUpView() {
    // The cursor is saved and put back around setWindow, so setting the view leaves it where it
    // was.
    int r = row(), c = col();
    console::setWindow(1, 1, 80, 24);
    setCursor(r, c);
}

double secondsSinceMidnight() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // If the local time cannot be had, TIMER counts from midnight.
    if (!localtime_r(&t, &tm)) return 0;
    return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec;
}

// The interpreter's console output: its lines end in CR LF.
void interpreterOutput(std::string_view bytes) {
    // CR is dropped and LF becomes printLine, so "A\r\nB" shows A, a line break, then B.
    for (char c : bytes) {
        if (c == '\r') continue;
        if (c == '\n')
            printLine();
        else
            print(std::string_view(&c, 1));
    }
}

bool entryBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// Infinity and NaN both raise kOverflow; div rejects a zero divisor before it gets here.
float checked(float r, const Where& where) {
    if (!std::isfinite(r)) platform::runError(kOverflow, where);
    return r;
}

}  // namespace

State& state() {
    return st();
}

void reset() {
    st() = State{};
}

// Returns the previous State so a caller can put it back.
State* setState(State* s) {
    State* prev = g_state;
    g_state = s;
    return prev;
}

int64_t tickIndex(platform::Micros t) {
    // Rounds down: tickIndex(988657) is 17, tickIndex(988658) is 18.
    return t <= 0 ? 0 : t * kTickDenominator / kTickNumerator;
}

platform::Micros tickTime(int64_t index) {
    // Rounds up to the first microsecond of that tick, so tickTime(18) is 988658 and tickIndex of
    // that is 18 again.
    return (index * kTickNumerator + kTickDenominator - 1) / kTickDenominator;
}

void begin() {
    reset();
    // Seconds since local midnight minus the runtime clock's seconds, so timer() adds now() back
    // and follows the runtime's clock rather than the wall clock.
    st().midnightOffset =
        secondsSinceMidnight() - static_cast<double>(platform::runtime().now()) / 1e6;
    if (textMode()) {
        setUpView();
        // A cursor on the 25th row is outside the view: scroll once and start on its last row.
        if (row() > kViewBottom) {
            scrollView();
            setCursor(kViewBottom, 0);
        }
    }
    // The clock interrupt of the emulated PC: counts ticks at every poll point, and lets an idle
    // machine's clock jump to the tick at which the timer event falls due.
    platform::runtime().addServiceHook([] { countTicks(); });
    platform::runtime().addDeadlineSource([] { return nextTimerDeadline(); });
}

// --- Text screen ---

void cls() {
    platform::work();
    st().pendingWrap = false;
    if (!textMode()) {
        console::clrScr();
        return;
    }
    // All 25 rows are cleared here, the 25th too, although scrolling never touches it.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < kColumns; ++c) setCell(r, c, ' ');
    setCursor(0, 0);
}

void locate(int r, int c, Where where) {
    // Rows 1 to 24 and columns 1 to 80, counted from 1.
    if (r < 1 || r > kViewBottom + 1 || c < 1 || c > kColumns)
        platform::runError(kIllegalFunctionCall, where);
    platform::work();
    st().pendingWrap = false;
    setCursor(r - 1, c - 1);
}

int csrlin() {
    return row() + 1;
}

int pos() {
    return col() + 1;
}

void color(int foreground, Where where) {
    // Foreground 0 to 31: the low four bits are the colour and 16 or more sets the blink bit 0x80,
    // keeping the background bits, so COLOR 20 gives colour 4 with 0x80.
    if (foreground < 0 || foreground > 31) platform::runError(kIllegalFunctionCall, where);
    uint8_t f = static_cast<uint8_t>(foreground);
    attr() = static_cast<uint8_t>((attr() & 0x70) | (f & 0x0F) | (f >= 16 ? 0x80 : 0));
}

void color(int foreground, int background, Where where) {
    if (background < 0 || background > 15) platform::runError(kIllegalFunctionCall, where);
    color(foreground, where);
    // Only three background bits are kept: 9 * 16 is 0x90, which masks to 0x10, the same as
    // background 1.
    attr() = static_cast<uint8_t>((attr() & 0x8F) | ((background * 16) & 0x70));
}

void print(std::string_view bytes) {
    platform::work();
    if (!textMode()) {
        console::write(bytes);
        return;
    }
    // Text mode sends the bytes to the runtime's console output as well as to the screen.
    platform::runtime().consoleOutput(bytes);
    for (char c : bytes) putByte(static_cast<uint8_t>(c));
}

void printText(std::string_view utf8) {
    print(platform::cp437::text(utf8));
}

void print(float number) {
    print(formatNumber(number));
}

void printLine() {
    platform::work();
    if (!textMode()) {
        console::writeLn();
        return;
    }
    platform::runtime().consoleOutput("\r\n");
    newLine();
}

// 1234.5 becomes "1.234500e+03", digits "12345", exponent 3, four digits before the point, so "
// 1234.5 "; 0.001 gives " .001 " and 1e10 gives " 1E+10 ".
std::string formatNumber(float value, Where where) {
    if (!std::isfinite(value)) platform::runError(kOverflow, where);
    std::string out = value < 0 ? "-" : " ";
    if (value == 0) return out + "0 ";
    // Seven significant digits, rounded to the nearest: d.dddddde+XX.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6e", std::fabs(static_cast<double>(value)));
    // The first digit and the six after the point, skipping the point; the exponent starts at
    // index 9.
    std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 6);
    int exponent = std::atoi(buf + 9);
    digits.erase(digits.find_last_not_of('0') + 1);
    int n = static_cast<int>(digits.size());
    int before = exponent + 1;  // digits before the decimal point
    int places = std::max(0, n - before);
    // Plain notation only while both the digits before the point and the places after it number at
    // most seven.
    if (before <= 7 && places <= 7) {
        if (before <= 0)
            out += "." + std::string(static_cast<size_t>(-before), '0') + digits;
        else if (before >= n)
            out += digits + std::string(static_cast<size_t>(before - n), '0');
        else
            out += digits.substr(0, static_cast<size_t>(before)) + "." +
                   digits.substr(static_cast<size_t>(before));
    } else {
        out += digits.substr(0, 1);
        if (n > 1) out += "." + digits.substr(1);
        out += exponent < 0 ? "E-" : "E+";
        out += std::to_string(std::abs(exponent));
    }
    return out + " ";
}

float add(float a, float b, Where where) {
    return checked(a + b, where);
}
float sub(float a, float b, Where where) {
    return checked(a - b, where);
}
float mul(float a, float b, Where where) {
    return checked(a * b, where);
}
float div(float a, float b, Where where) {
    if (b == 0) platform::runError(kDivisionByZero, where);
    return checked(a / b, where);
}

std::string mid(std::string_view text, int start, int length, Where where) {
    if (start < 1 || length < 0) platform::runError(kIllegalFunctionCall, where);
    // A start past the end gives an empty string; a length past the end stops at the end, so
    // MID$("ABC", 2, 5) is "BC".
    if (static_cast<size_t>(start) > text.size()) return {};
    return std::string(text.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(length)));
}

// --- Keyboard ---

std::string inkey() {
    // A due timer event runs before the key is looked at. Extended keys come back as two bytes, 0
    // and then the scan code.
    serveEvents();
    if (!keyboard::keyPressed()) return {};
    std::string key(1, static_cast<char>(keyboard::readKey()));
    if (key[0] == 0) key += static_cast<char>(keyboard::readKey());
    return key;
}

std::string readEntry() {
    std::string entry;
    // Where the entry's first character goes, as a cell number of the screen; the view's
    // scrolling moves it up a row each time.
    int start = st().pendingWrap ? (row() + 1) * kColumns : row() * kColumns + col();
    uint32_t scrollsAtStart = st().scrolls;
    auto cellOf = [&](size_t i) {
        // Each scroll since the start moves the entry up 80 cells: start 1850 becomes 1770 after
        // one scroll.
        return start + static_cast<int>(i) -
               kColumns * static_cast<int>(st().scrolls - scrollsAtStart);
    };
    auto eraseLast = [&] {
        int cell = cellOf(entry.size() - 1);
        entry.pop_back();
        platform::runtime().consoleOutput("\b \b");
        // A cell that has scrolled off the top is only erased on the console output.
        if (cell < 0) return;
        setCell(cell / kColumns, cell % kColumns, ' ');
        setCursor(cell / kColumns, cell % kColumns);
        st().pendingWrap = false;
    };
    for (;;) {
        uint8_t c = keyboard::readKey();
        if (c == 0) {
            // Of the extended keys only the left arrow does anything, and it erases like
            // backspace.
            if (keyboard::readKey() == keyboard::kLeft && !entry.empty()) eraseLast();
            continue;
        }
        if (c == '\r') break;
        if (c == '\b') {
            if (!entry.empty()) eraseLast();
            continue;
        }
        // Escape erases the whole entry one character at a time.
        if (c == 27) {
            while (!entry.empty()) eraseLast();
            continue;
        }
        // Control characters other than tab are dropped; a tab is stored as a tab but shown as a
        // space.
        if ((c < ' ' && c != '\t') || entry.size() >= kMaxEntry) continue;
        entry += static_cast<char>(c);
        char shown = c == '\t' ? ' ' : static_cast<char>(c);
        print(std::string_view(&shown, 1));
    }
    return entry;
}

std::string inputLine(std::string_view promptUtf8) {
    printText(promptUtf8);
    print("? ");
    std::string entry = readEntry();
    printLine();
    return entry;
}

float inputNumber(std::string_view promptUtf8, Where where) {
    return numberOf(inputLine(promptUtf8), where);
}

std::string inputText(std::string_view promptUtf8) {
    return textOf(inputLine(promptUtf8));
}

float numberOf(std::string_view e, Where where) {
    size_t i = 0;
    while (i < e.size() && entryBlank(e[i])) ++i;
    auto digitValue = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return 99;
    };
    if (i < e.size() && e[i] == '&') {
        ++i;
        int base = 8;
        if (i < e.size()) {
            // Clearing bit 0x20 upper-cases the letter, so "&h" works like "&H"; any other letter
            // leaves octal and the letter then ends the digits.
            char k = static_cast<char>(e[i] & ~0x20);
            if (k == 'H')
                base = 16, ++i;
            else if (k == 'B')
                base = 2, ++i;
            else if (k == 'O' || k == 'Q')
                ++i;
        }
        // Digits are taken while the number still fits in 16 bits; it is then read as signed.
        uint32_t v = 0;
        for (; i < e.size(); ++i) {
            int d = digitValue(e[i]);
            // "&H1FFFF" stops after FFFF, since one more F would pass 0xFFFF; the result is read
            // as signed, giving -1.
            if (d >= base || v * static_cast<uint32_t>(base) + static_cast<uint32_t>(d) > 0xFFFF)
                break;
            v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
        }
        return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(v)));
    }
    std::string text;
    if (i < e.size() && (e[i] == '+' || e[i] == '-')) text += e[i++];
    bool digits = false;
    auto takeDigits = [&] {
        for (; i < e.size() && e[i] >= '0' && e[i] <= '9'; ++i) {
            text += e[i];
            digits = true;
        }
    };
    takeDigits();
    if (i < e.size() && e[i] == '.') {
        text += e[i++];
        takeDigits();
    }
    // Text without a digit, such as "abc" or ".", reads as 0.
    if (!digits) return 0;
    // D is taken like E; an exponent letter without digits after it is ignored, so "1E" reads as
    // 1.
    if (i < e.size() && std::string_view("EeDd").find(e[i]) != std::string_view::npos) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < e.size() && (e[j] == '+' || e[j] == '-')) exponent += e[j++];
        if (j < e.size() && e[j] >= '0' && e[j] <= '9') {
            for (; j < e.size() && e[j] >= '0' && e[j] <= '9'; ++j) exponent += e[j];
            text += exponent;
        }
    }
    float v = std::strtof(text.c_str(), nullptr);
    if (!std::isfinite(v)) platform::runError(kOverflow, where);
    return v;
}

std::string textOf(std::string_view e) {
    size_t i = 0;
    while (i < e.size() && entryBlank(e[i])) ++i;
    // A quoted entry runs to the closing quote or the end; an unquoted one runs to the first
    // comma. Trailing blanks are kept.
    if (i < e.size() && e[i] == '"') {
        size_t end = e.find('"', i + 1);
        return std::string(e.substr(i + 1, end == std::string_view::npos ? end : end - i - 1));
    }
    size_t end = e.find(',', i);
    return std::string(e.substr(i, end == std::string_view::npos ? end : end - i));
}

// --- Timer events ---

void onTimer(double seconds, void (*handler)(), Where where) {
    // NaN fails the first test too, so only 0 < seconds <= 86400 passes.
    if (!(seconds > 0) || seconds > 86400) platform::runError(kIllegalFunctionCall, where);
    TimerEvent& t = st().timer;
    t.handler = handler;
    // Rounded to whole ticks, and never less than one tick.
    t.interval =
        std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(seconds * kTicksPerSecond)));
}

void timerOn() {
    TimerEvent& t = st().timer;
    // Calling it again while on keeps the count; switching on starts counting afresh from the
    // current tick.
    if (t.on) return;
    t.on = true;
    t.count = 0;
    t.lastTick = tickIndex(platform::runtime().now());
}

void timerOff() {
    st().timer.on = false;
    st().timer.pending = false;
}

void countTicks() {
    TimerEvent& t = st().timer;
    if (!t.on || t.interval == 0) return;
    int64_t now = tickIndex(platform::runtime().now());
    if (now <= t.lastTick) return;
    uint64_t passed = static_cast<uint64_t>(now - t.lastTick);
    t.lastTick = now;
    uint64_t count = t.count + passed;
    // Only one pending event is remembered, however often it fell due.
    if (count >= t.interval) t.pending = true;
    // The remainder is kept: interval 18, count 10 and 20 ticks passed give 30, so an event is
    // pending and the count becomes 12.
    t.count = static_cast<uint32_t>(count % t.interval);
}

void serveEvents() {
    countTicks();
    TimerEvent& t = st().timer;
    // The running flag keeps the handler from being entered again while it runs, for example
    // through inkey; Leave clears it however the handler ends.
    if (!t.on || !t.pending || t.running || !t.handler) return;
    t.pending = false;
    t.running = true;
    struct Leave {
        ~Leave() { st().timer.running = false; }
    } leave;
    platform::work();
    t.handler();
}

std::optional<platform::Micros> nextTimerDeadline() {
    const TimerEvent& t = st().timer;
    // A pending event is served at the next poll point, so no deadline is needed for it.
    if (!t.on || t.pending || t.interval == 0) return std::nullopt;
    // lastTick 100, interval 18 and count 5 put the deadline at the start of tick 113.
    return tickTime(t.lastTick + (t.interval - t.count));
}

// --- Graphics, random numbers, the clock ---

void screen(int mode, Where where) {
    // Only SCREEN 0 and 12 exist; 12 selects video mode 0x12, and 0 selects 0x03 and resets the
    // view.
    if (mode != 0 && mode != 12) platform::runError(kIllegalFunctionCall, where);
    st().pendingWrap = false;
    console::setVideoMode(mode == 12 ? 0x12 : 0x03);
    if (mode == 0) {
        setUpView();
        setCursor(0, 0);
    }
}

void pset(int x, int y, int colour, Where where) {
    vga::Adapter& a = vga::adapter();
    if (a.mode() != vga::Mode::Planar16) platform::runError(kIllegalFunctionCall, where);
    // A point off the 640x480 screen is skipped without an error, unlike a wrong screen mode.
    if (x < 0 || x >= 640 || y < 0 || y >= 480) return;
    platform::work();
    // Each of the four planes has 80 bytes a row, one bit a pixel, and bit k of the colour goes to
    // plane k: x 10, y 2 is byte 161, bit 0x20.
    size_t at = static_cast<size_t>(y * 80 + x / 8);
    uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
    for (int k = 0; k < 4; ++k) {
        uint8_t& b = a.plane(k)[at];
        b = (colour >> k & 1) ? static_cast<uint8_t>(b | bit) : static_cast<uint8_t>(b & ~bit);
    }
    a.touch();
}

double timer() {
    double t = std::fmod(st().midnightOffset + static_cast<double>(platform::runtime().now()) / 1e6,
                         86400.0);
    // fmod keeps the sign, so a negative result is moved into 0 to 86400 before it is cut down to
    // whole ticks.
    if (t < 0) t += 86400.0;
    return std::floor(t * kTicksPerSecond) / kTicksPerSecond;
}

void randomize(double seed) {
    // The double's bits (memcpy rather than std::bit_cast, which the web build's library lacks).
    uint64_t bits = 0;
    static_assert(sizeof bits == sizeof seed);
    std::memcpy(&bits, &seed, sizeof bits);
    // The 64 bits are folded down to the generator's 24.
    st().rndSeed = static_cast<uint32_t>((bits ^ bits >> 24 ^ bits >> 48) & 0xFFFFFF);
}

float rnd() {
    // The 24-bit linear congruential generator of the BASIC family.
    st().rndSeed = static_cast<uint32_t>((uint64_t{st().rndSeed} * 0xFD43FD + 0xC39EC3) & 0xFFFFFF);
    // The seed is below 2^24, so the result lies in [0, 1).
    return static_cast<float>(st().rndSeed) / 16777216.0f;
}

void pace(platform::Micros minimum) {
    platform::Runtime& rt = platform::runtime();
    platform::Micros now = rt.now();
    // Owed time adds up from the later of the last due time and now: four calls of 500 at the same
    // moment owe 2000 on the fourth, which is then slept in one delay.
    st().paceDue = std::max(st().paceDue, now) + minimum;
    if (st().paceDue - now >= kPaceChunk) rt.delay(st().paceDue - now);
}

// --- The command interpreter ---

void shell(std::string_view command, Where where) {
    // Without COMSPEC there is no interpreter to run, which is an illegal function call.
    std::optional<std::string> comspec = dos::getEnv("COMSPEC");
    if (!comspec) platform::runError(kIllegalFunctionCall, where);
    std::string tail = "/C " + std::string(command.substr(0, kMaxShellText));
    switch (::shell::exec(*comspec, tail, interpreterOutput)) {
        case dos::kOk:
            return;
        case dos::kErrFileNotFound:
        case dos::kErrPathNotFound:
            platform::runError(kFileNotFound, where);
        case dos::kErrInsufficientMemory:
            platform::runError(kOutOfMemory, where);
        default:
            platform::runError(kIllegalFunctionCall, where);
    }
}

}  // namespace basic
