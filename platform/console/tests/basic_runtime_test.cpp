/*
 * Checks the BASIC run time: number formatting and parsing, splitting of INPUT text, MID$,
 * arithmetic errors, PRINT and scrolling on the text screen, line editing, INKEY$, ON TIMER events
 * on the manual clock, SCREEN 12 points, RND, pacing and SHELL. The pure functions are tested from
 * tables of expected strings or values. The screen, keyboard and timer tests build a Bench and
 * call basic::begin before anything else, then read rows, attributes and the cursor back through
 * it. Errors are caught as run-time error codes with errorOf. The shell fixture powers the PC on
 * with a drive folder before begin, because useDrive switches the PC on again.
 */
#include "platform/console/basic_runtime.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/console/tests/basic_bench.h"
#include "testing/temp_dir.h"

namespace {

using basic::testing::Bench;
using basic::testing::errorOf;

// Each value is paired with its exact PRINT text, including the leading blank or minus and the
// trailing blank. For example, 12345678 has eight digits before the point, so it takes the
// exponent form rounded to seven significant digits: 1.234568E+7.
TEST(BasicNumberFormat, BoundariesOfTheFixedAndExponentForms) {
    struct Case {
        float value;
        const char* text;
    };
    for (const Case& c : {
             Case{0.0f, " 0 "},
             {9.0f, " 9 "},
             {-3.0f, "-3 "},
             {3.5f, " 3.5 "},
             {0.5f, " .5 "},
             {-0.5f, "-.5 "},
             {1.0f / 3.0f, " .3333333 "},
             {2.0f / 3.0f, " .6666667 "},
             // Seven digits before the point stay fixed, eight take the exponent form.
             {1234567.0f, " 1234567 "},
             {9999999.0f, " 9999999 "},
             {-9999999.0f, "-9999999 "},
             {10000000.0f, " 1E+7 "},
             {12345678.0f, " 1.234568E+7 "},
             {-12345678.0f, "-1.234568E+7 "},
             {1e8f, " 1E+8 "},
             {1234567.5f, " 1234568 "},  // rounded to seven significant digits
             {123456.7f, " 123456.7 "},
             {0.99999994f, " .9999999 "},
             {0.999999999f, " 1 "},
             // Seven places after the point (leading zeros counted) stay fixed, eight do not.
             {0.1234567f, " .1234567 "},
             {0.0123f, " .0123 "},
             {0.01234567f, " 1.234567E-2 "},
             {1e-7f, " .0000001 "},
             {-1e-7f, "-.0000001 "},
             {1.5e-7f, " 1.5E-7 "},
             {1.2e-7f, " 1.2E-7 "},
             {1e-8f, " 1E-8 "},
             {-1e-8f, "-1E-8 "},
             {FLT_MAX, " 3.402823E+38 "},
             {1e-30f, " 1E-30 "},
         }) {
        EXPECT_EQ(basic::formatNumber(c.value), c.text) << c.value;
    }
    // An infinite value is not formatted; it ends with the overflow error instead.
    EXPECT_EQ(errorOf([] { basic::formatNumber(INFINITY); }), basic::kOverflow);
}

// numberOf reads only the part of the entry that forms a number and ignores the rest. After &, an
// H gives hex, B binary, and O, Q or no letter octal, all read as signed 16-bit values.
TEST(BasicNumberInput, EntriesAreReadUpToTheFirstCharacterThatDoesNotFit) {
    struct Case {
        const char* entry;
        float value;
    };
    for (const Case& c : {
             Case{"7", 7.0f},
             {"  \t\n-2.5xyz", -2.5f},
             {"3,5", 3.0f},
             {"abc", 0.0f},
             {"", 0.0f},
             {"-", 0.0f},
             {"+4", 4.0f},
             {".5", 0.5f},
             {"5.", 5.0f},
             {"1 2", 1.0f},
             {"1E+8", 1e8f},
             {"1d3", 1000.0f},
             {"2.5D-1", 0.25f},
             {"2.5e", 2.5f},  // an exponent without digits is not read
             {"1e-", 1.0f},
             {"1e-50", 0.0f},
             {"0.1", 0.1f},
             {"&H10", 16.0f},
             {"&hff", 255.0f},
             {"&HFFFF", -1.0f},  // signed 16-bit
             {"&H8000", -32768.0f},
             {"&H12345", 4660.0f},  // the fifth digit would not fit in 16 bits
             {"&B101", 5.0f},
             {"&O17", 15.0f},
             {"&q17", 15.0f},
             {"&17", 15.0f},
             {"&o177777", -1.0f},
             {"&8", 0.0f},
             {"&", 0.0f},
             {"&HG", 0.0f},
             {" &H1F,3", 31.0f},
         }) {
        EXPECT_EQ(basic::numberOf(c.entry), c.value) << c.entry;
    }
    // Exponents beyond the float range are an overflow error, while a value too small for a float,
    // such as 1e-50 above, becomes 0.
    for (const char* entry : {"1E40", "-1e39", "1E999999999999"})
        EXPECT_EQ(errorOf([&] { basic::numberOf(entry); }), basic::kOverflow) << entry;
}

// Unquoted text skips leading blanks and tabs, keeps trailing ones and ends at the first comma.
// Quoted text ends at the closing quote or at the end, so commas inside it stay.
TEST(BasicTextInput, QuotesAndCommasDelimitTheText) {
    struct Case {
        const char* entry;
        const char* text;
    };
    for (const Case& c : {Case{"C:\\A,B", "C:\\A"},
                          {"\"C:\\A,B\"", "C:\\A,B"},
                          {" \t x  ", "x  "},
                          {"\"abc", "abc"},
                          {"\"ab\"cd,e", "ab"},
                          {"", ""},
                          {",x", ""}}) {
        EXPECT_EQ(basic::textOf(c.entry), c.text) << c.entry;
    }
}

// The start counts from 1. Starting at 5 with length 3 leaves only "ef", starting at 7 is past the
// end and gives "", and a start of 0 or a negative length is an illegal function call.
TEST(BasicStrings, MidTakesAWindowThatShortensAtTheEnd) {
    EXPECT_EQ(basic::mid("abcdef", 1, 3), "abc");
    EXPECT_EQ(basic::mid("abcdef", 5, 3), "ef");
    EXPECT_EQ(basic::mid("abcdef", 6, 3), "f");
    EXPECT_EQ(basic::mid("abcdef", 7, 3), "");
    EXPECT_EQ(basic::mid("abcdef", 3), "cdef");
    EXPECT_EQ(errorOf([] { basic::mid("abc", 0, 1); }), basic::kIllegalFunctionCall);
    EXPECT_EQ(errorOf([] { basic::mid("abc", 1, -1); }), basic::kIllegalFunctionCall);
}

// 0/0 is a division by zero too. Results beyond the float range (1e38*10, FLT_MAX+FLT_MAX,
// 1e38/1e-5) raise overflow instead of giving infinity.
TEST(BasicArithmetic, ZeroDivisorAndOverflowAreRunTimeErrors) {
    EXPECT_EQ(basic::div(7, 2), 3.5f);
    EXPECT_EQ(errorOf([] { basic::div(7, 0); }), basic::kDivisionByZero);
    EXPECT_EQ(errorOf([] { basic::div(0, 0); }), basic::kDivisionByZero);
    EXPECT_EQ(errorOf([] { basic::mul(1e38f, 10); }), basic::kOverflow);
    EXPECT_EQ(errorOf([] { basic::add(FLT_MAX, FLT_MAX); }), basic::kOverflow);
    EXPECT_EQ(errorOf([] { basic::div(1e38f, 1e-5f); }), basic::kOverflow);
    EXPECT_EQ(basic::sub(2, 5), -3.0f);
}

TEST(BasicScreen, PrintJoinsItemsAndLineEndsScrollOnlyRowsOneToTwentyFour) {
    Bench b;
    basic::begin();
    // Row 25 is filled with '#' directly in video memory, so the test can see that scrolling never
    // touches it.
    for (int c = 1; c <= 80; ++c)
        b.adapter->text()[static_cast<size_t>((24 * 80 + c - 1) * 2)] = '#';
    // COLOR 0,7 gives attribute 0x70, which each row scrolled in afterwards must carry.
    basic::color(0, 7);
    basic::printText("A =");
    basic::print(7.0f);
    basic::print(-2.5f);
    basic::printLine();
    // Each number is printed with a sign place and a trailing blank, so "A =", 7 and -2.5 join as
    // "A = 7 -2.5 ", and the line end reaches the pipe as CR LF.
    EXPECT_EQ(b.out, "A = 7 -2.5 \r\n");
    EXPECT_EQ(b.text(1), "A = 7 -2.5");
    // Thirty more lines scroll the view of rows 1..24. The last one, "29", ends on row 23, and its
    // line end leaves the cursor on a blank row 24.
    for (int i = 0; i < 30; ++i) {
        basic::print(std::to_string(i));
        basic::printLine();
    }
    EXPECT_EQ(b.text(23), "29");
    EXPECT_EQ(b.row(24), std::string(80, ' '));
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(b.attr(24, c), 0x70) << c;
    EXPECT_EQ(b.row(25), std::string(80, '#'));
    EXPECT_EQ(b.cursorRow(), 24);
    EXPECT_EQ(b.cursorCol(), 1);
}

TEST(BasicScreen, ALineOfEightyCharactersLeavesNoBlankRowAndLongerOnesContinue) {
    Bench b;
    basic::begin();
    // Exactly 80 characters fill row 1, and the line end after them adds no blank row.
    basic::print(std::string(80, 'a'));
    basic::printLine();
    // 85 characters put 80 on row 2 and the last five on row 3, so "c" starts row 4.
    basic::print(std::string(85, 'b'));
    basic::printLine();
    basic::print("c");
    EXPECT_EQ(b.text(1), std::string(80, 'a'));
    EXPECT_EQ(b.text(2), std::string(80, 'b'));
    EXPECT_EQ(b.text(3), "bbbbb");
    EXPECT_EQ(b.text(4), "c");
}

TEST(BasicScreen, StartOnRowTwentyFiveMovesIntoTheView) {
    Bench b;
    // The cursor is placed on row 25 (index 24); begin moves it to row 24, column 1, the bottom of
    // the view.
    b.adapter->setCursor(24, 10);
    basic::begin();
    EXPECT_EQ(b.cursorRow(), 24);
    EXPECT_EQ(b.cursorCol(), 1);
}

TEST(BasicScreen, LocateAndColorRefuseValuesOutOfRange) {
    Bench b;
    basic::begin();
    // Row 24, column 80 is the last position accepted; row 25 and column 81 are refused below.
    basic::locate(24, 80);
    EXPECT_EQ(b.cursorRow(), 24);
    EXPECT_EQ(b.cursorCol(), 80);
    for (auto f :
         {+[] { basic::locate(0, 1); }, +[] { basic::locate(25, 1); }, +[] { basic::locate(1, 0); },
          +[] { basic::locate(1, 81); }, +[] { basic::color(32); }, +[] { basic::color(-1); },
          +[] { basic::color(1, 16); }, +[] { basic::color(1, -1); }})
        EXPECT_EQ(errorOf(f), basic::kIllegalFunctionCall);
    EXPECT_EQ(console::state().textAttr, 0x07);  // a refused COLOR changes nothing

    struct Case {
        uint8_t before;
        int fg, bg;  // bg -1: not given
        uint8_t after;
    };
    // Foreground 20 is 16+4: blink 0x80 plus colour 4, with background 7 kept from 0x78, gives
    // 0xF4. Background 9 keeps only 9&7=1, so 3 on it gives 0x13. Foreground 31 on 0 gives
    // 0x80|0x0F = 0x8F.
    for (const Case& c : {Case{0x07, 4, -1, 0x04},
                          {0x04, 0, 7, 0x70},
                          {0x70, 8, 7, 0x78},
                          {0x78, 20, -1, 0xF4},  // blink; the background stays
                          {0xF4, 3, 9, 0x13},    // only the low three bits of the background
                          {0x13, 31, 0, 0x8F}}) {
        console::state().textAttr = c.before;
        if (c.bg < 0)
            basic::color(c.fg);
        else
            basic::color(c.fg, c.bg);
        EXPECT_EQ(console::state().textAttr, c.after) << c.fg << "," << c.bg;
    }
}

TEST(BasicInput, EditingKeysEchoAndDelete) {
    Bench b;
    basic::begin();
    // Backspace drops c and d is added. Left then takes d back like Backspace, so x follows "ab"
    // and the entry is "abx".
    b.type("abc\b");
    b.type("d");
    b.press(keyboard::kLeft);
    b.type("x");
    b.press(keyboard::kUp);  // other extended keys do nothing
    b.enter();
    // The prompt is followed by "? " and the echo of the entry, and Enter moves the cursor to the
    // next row.
    EXPECT_EQ(basic::inputLine("Eingabe"), "abx");
    EXPECT_EQ(b.text(1), "Eingabe? abx");
    EXPECT_EQ(b.cursorRow(), 2);

    // Escape clears everything typed so far, so only "du" remains.
    b.type(
        "hallo\x1b"
        "du");
    b.enter();
    EXPECT_EQ(basic::inputLine("Noch"), "du");
    EXPECT_EQ(b.text(2), "Noch? du");

    // An entry that wraps is erased across the row boundary; at most 255 characters count.
    basic::locate(3, 70);
    // From column 70, only 255 of the 300 characters are kept, covering row 3 from column 70 and
    // rows 4..7. After 250 Backspaces, five remain on row 3, columns 70..74, rows 4..7 are blank
    // again and the cursor stands at column 75.
    b.type(std::string(300, 'z'));
    for (int i = 0; i < 250; ++i) b.type("\b");
    b.enter();
    EXPECT_EQ(basic::readEntry(), "zzzzz");
    EXPECT_EQ(b.text(3), std::string(69, ' ') + "zzzzz");
    for (int r = 4; r <= 7; ++r) EXPECT_EQ(b.text(r), "") << r;
    EXPECT_EQ(b.cursorRow(), 3);
    EXPECT_EQ(b.cursorCol(), 75);
}

TEST(BasicInput, EntryScrollingTheViewIsStillErasedWhereItStands) {
    Bench b;
    basic::begin();
    basic::locate(24, 75);
    // From row 24, column 75, six digits fill the row and four wrap, which scrolls the view up one
    // row, so the entry now starts on row 23. After six Backspaces, "0123" stays there and row 24
    // is empty.
    b.type("0123456789\b\b\b\b\b\b");
    b.enter();
    EXPECT_EQ(basic::readEntry(), "0123");
    EXPECT_EQ(b.text(23), std::string(74, ' ') + "0123");
    EXPECT_EQ(b.text(24), "");
}

TEST(BasicInput, NumberAndTextPromptsEndWithQuestionMarkAndLineEnd) {
    Bench b;
    basic::begin();
    // inputNumber reads "3,5" only up to the comma and gives 3. inputText keeps the quoted "a,b"
    // and drops the rest.
    b.type("3,5");
    b.enter();
    b.type("\"a,b\" c");
    b.enter();
    EXPECT_EQ(basic::inputNumber("Zahl"), 3.0f);
    EXPECT_EQ(basic::inputText("Text "), "a,b");
    // The prompt is used as given, so "Text " becomes "Text ? ", and each entry is echoed exactly
    // as typed before CR LF.
    EXPECT_EQ(b.out, "Zahl? 3,5\r\nText ? \"a,b\" c\r\n");
}

TEST(BasicInkey, ExtendedKeysComeAsZeroAndScanCode) {
    Bench b;
    basic::begin();
    // With no key waiting, inkey returns at once with an empty string.
    EXPECT_EQ(basic::inkey(), "");
    b.keys->push({0, keyboard::kF1});
    b.keys->push(keyboard::forChar('q'));
    // F1 arrives as two characters: zero, then its scan code 0x3B.
    EXPECT_EQ(basic::inkey(), std::string("\0\x3B", 2));
    EXPECT_EQ(basic::inkey(), "q");
}

// The handler of the timer tests: counts its runs; can run the step boundary itself.
int g_runs = 0;
// When set, the handler moves the clock ten ticks on and calls serveEvents from inside itself.
bool g_nested = false;
void countingHandler() {
    ++g_runs;
    if (g_nested) {
        auto& rt = static_cast<platform::ManualRuntime&>(platform::runtime());
        rt.advance(basic::tickTime(10));  // the event falls due again while this runs
        basic::serveEvents();             // and is not entered twice
    }
}

TEST(BasicTimer, IntervalsAreRoundedToTheNearestTick) {
    Bench b;
    basic::begin();
    struct Case {
        double seconds;
        uint32_t ticks;
    };
    // One tick is 54926 microseconds, about 18.2 per second. So 0.12 s is 2.18 ticks, giving 2; 1
    // s gives 18; 0.08 s (1.46) gives 1; 60 s (1092.4) gives 1092. 0.01 s would round to 0 but is
    // held at 1.
    for (const Case& c : {Case{0.12, 2}, {1.0, 18}, {0.08, 1}, {0.01, 1}, {60.0, 1092}}) {
        basic::onTimer(c.seconds, countingHandler);
        EXPECT_EQ(basic::state().timer.interval, c.ticks) << c.seconds;
    }
    EXPECT_EQ(errorOf([] { basic::onTimer(0, countingHandler); }), basic::kIllegalFunctionCall);
    EXPECT_EQ(errorOf([] { basic::onTimer(-1, countingHandler); }), basic::kIllegalFunctionCall);
    EXPECT_EQ(basic::tickTime(1), 54926);  // 54925.4 microseconds, rounded up
    // tickIndex inverts tickTime: the first microsecond of a tick belongs to that tick, and the
    // one before it to the previous tick.
    EXPECT_EQ(basic::tickIndex(basic::tickTime(1000)), 1000);
    EXPECT_EQ(basic::tickIndex(basic::tickTime(1000) - 1), 999);
}

TEST(BasicTimer, EventsAreCountedFromSwitchOnAndServedOnceAtAStep) {
    Bench b;
    basic::begin();
    g_runs = 0;
    g_nested = false;
    // The timer is switched on during tick 5 with a two-tick interval, so the event is first due
    // at the start of tick 7.
    b.advance(basic::tickTime(5) + 100);  // switched on in the middle of tick 5
    basic::onTimer(0.12, countingHandler);
    basic::timerOn();
    EXPECT_EQ(basic::nextTimerDeadline(), basic::tickTime(7));
    // One microsecond before tick 7, nothing is due yet.
    b.advance(basic::tickTime(7) - 1 - b.now());
    basic::serveEvents();
    EXPECT_EQ(g_runs, 0);
    b.advance(1);
    basic::countTicks();  // the tick source marks it; the main flow has not served it yet
    EXPECT_TRUE(basic::state().timer.pending);
    EXPECT_EQ(basic::nextTimerDeadline(), std::nullopt);
    EXPECT_EQ(g_runs, 0);
    basic::serveEvents();
    EXPECT_EQ(g_runs, 1);
    // Many intervals without a step: one run only.
    b.advance(basic::tickTime(40) - b.now());
    basic::serveEvents();
    basic::serveEvents();
    EXPECT_EQ(g_runs, 2);
    EXPECT_EQ(basic::nextTimerDeadline(), basic::tickTime(41));  // due every two ticks from 5
    // After timerOff, nothing runs and no deadline is reported.
    basic::timerOff();
    b.advance(basic::tickTime(10));
    basic::serveEvents();
    EXPECT_EQ(g_runs, 2);
    EXPECT_EQ(basic::nextTimerDeadline(), std::nullopt);
}

TEST(BasicTimer, AnEventDueDuringTheHandlerRunsOnceMoreAfterIt) {
    Bench b;
    basic::begin();
    g_runs = 0;
    g_nested = true;
    basic::onTimer(0.12, countingHandler);
    basic::timerOn();
    // At tick 2 the handler runs. Inside it, the clock moves on and the nested serveEvents does
    // not enter the handler again, but the event stays pending. The next call runs it once more,
    // and the call after that finds nothing due.
    b.advance(basic::tickTime(2));
    basic::serveEvents();
    EXPECT_EQ(g_runs, 1);
    g_nested = false;
    basic::serveEvents();
    EXPECT_EQ(g_runs, 2);
    basic::serveEvents();
    EXPECT_EQ(g_runs, 2);
}

TEST(BasicTimer, InkeyIsAStepThatServesBeforeItTestsTheKeyboard) {
    Bench b;
    basic::begin();
    g_runs = 0;
    g_nested = false;
    basic::onTimer(0.12, countingHandler);
    basic::timerOn();
    b.advance(basic::tickTime(2));
    b.keys->push(keyboard::forChar('x'));
    // inkey serves the due event before it reads the key, so the handler has run once by the time
    // 'x' comes back.
    EXPECT_EQ(basic::inkey(), "x");
    EXPECT_EQ(g_runs, 1);
}

TEST(BasicGraphics, Screen12DrawsPointsInTheSixteenColourPlanes) {
    Bench b;
    basic::begin();
    // Before SCREEN 12 a point cannot be set, and mode 1 is not accepted.
    EXPECT_EQ(errorOf([] { basic::pset(0, 0, 1); }), basic::kIllegalFunctionCall);
    EXPECT_EQ(errorOf([] { basic::screen(1); }), basic::kIllegalFunctionCall);
    basic::screen(12);
    ASSERT_EQ(b.adapter->mode(), vga::Mode::Planar16);
    basic::pset(9, 2, 0xB);
    basic::pset(640, 2, 15);  // outside: nothing, no error
    basic::pset(-1, 2, 15);
    // The colour is rebuilt from the four planes: byte y*80 + x/8 of each, bit 7 - x%8 within it;
    // plane k supplies bit k of the colour.
    auto colourAt = [&](int x, int y) {
        int c = 0;
        for (int k = 0; k < 4; ++k)
            if (b.adapter->plane(k)[static_cast<size_t>(y * 80 + x / 8)] & (0x80 >> (x % 8)))
                c |= 1 << k;
        return c;
    };
    EXPECT_EQ(colourAt(9, 2), 0xB);
    EXPECT_EQ(colourAt(8, 2), 0);
    EXPECT_EQ(colourAt(639, 2), 0);
    EXPECT_EQ(colourAt(0, 3), 0);
    // A later pset sets the pixel's bits in all four planes, so 0xB becomes exactly 0x4.
    basic::pset(9, 2, 0x4);
    EXPECT_EQ(colourAt(9, 2), 0x4);
    EXPECT_EQ(b.adapter->attributePalette()[4], 0x04);  // the default palette
    // SCREEN 0 brings text mode back, and the console window ends at 23 again, as in the tests
    // where row 25 is not scrolled.
    basic::screen(0);
    EXPECT_EQ(b.adapter->mode(), vga::Mode::Text80x25);
    EXPECT_EQ(console::state().winBottom, 23);
}

TEST(BasicRandom, RndIsUniformInUnitIntervalAndFollowsItsSeed) {
    Bench b;
    basic::begin();
    basic::randomize(12345.0);
    float first = basic::rnd();
    int buckets[10] = {};
    for (int i = 0; i < 100000; ++i) {
        float r = basic::rnd();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        // r*10 picks one of ten buckets; 100000 draws should put about 10000 in each, within 600.
        ++buckets[static_cast<int>(r * 10)];
    }
    for (int n : buckets) EXPECT_NEAR(n, 10000, 600);
    // The same seed repeats the first value, and a seed one higher gives a different one.
    basic::randomize(12345.0);
    EXPECT_EQ(basic::rnd(), first);
    basic::randomize(12346.0);
    EXPECT_NE(basic::rnd(), first);
    double t = basic::timer();
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 86400.0);
    // timer() counts whole ticks, so seconds times ticks per second is an integer.
    EXPECT_DOUBLE_EQ(t * basic::kTicksPerSecond, std::round(t * basic::kTicksPerSecond));
}

TEST(BasicPace, OwedTimeIsSpentInChunksOfAtLeastTwoMilliseconds) {
    Bench b;
    basic::begin();
    platform::Micros t0 = b.now();
    // The first 1.6 ms is below the 2 ms chunk, so the clock does not move. The second call brings
    // the debt to 3.2 ms, which is spent at once.
    basic::pace(1600);
    EXPECT_EQ(b.now(), t0);  // carried over
    basic::pace(1600);
    EXPECT_EQ(b.now(), t0 + 3200);
    basic::pace(50000);
    EXPECT_EQ(b.now(), t0 + 53200);
}

// Each shell test gets a fresh temporary folder as drive C:. useDrive powers the PC on again, so
// it comes before begin.
struct BasicShell : ::testing::Test {
    qt_test::TempDir temp{"basic_shell"};
    std::filesystem::path folder = temp.path;
    Bench b;
    void SetUp() override {
        b.useDrive(folder);
        basic::begin();
    }
};

TEST_F(BasicShell, ComspecNamesTheInterpreter) {
    // The redirection makes the interpreter create OUT.TXT in the drive folder.
    basic::shell("DIR >c:\\OUT.TXT");
    EXPECT_TRUE(std::filesystem::exists(folder / "OUT.TXT"));
    basic::shell("FORMAT C:");
    EXPECT_EQ(b.text(1), "Bad command or file name");
    // When COMSPEC names a missing file the result is file not found; with no COMSPEC at all it is
    // an illegal function call.
    dos::setEnv("COMSPEC", "C:\\NOPE.COM");
    EXPECT_EQ(errorOf([] { basic::shell("DIR"); }), basic::kFileNotFound);
    dos::unsetEnv("COMSPEC");
    EXPECT_EQ(errorOf([] { basic::shell("DIR"); }), basic::kIllegalFunctionCall);
}

TEST_F(BasicShell, CommandTextIsCutTo124Characters) {
    // 3 + 105 + 16 = 124 characters, the most that are kept, so the file name survives whole.
    std::string whole = "DIR" + std::string(105, ' ') + ">c:\\ABCDEFGH.TXT";
    ASSERT_EQ(whole.size(), 124u);
    basic::shell(whole);
    EXPECT_TRUE(std::filesystem::exists(folder / "ABCDEFGH.TXT"));
    // At 127 characters the last three are cut, so the file is created as ABCDEFGZ without an
    // extension.
    basic::shell("DIR" + std::string(108, ' ') + ">c:\\ABCDEFGZ.TXT");  // 127: "TXT" is cut
    EXPECT_TRUE(std::filesystem::exists(folder / "ABCDEFGZ"));
    EXPECT_FALSE(std::filesystem::exists(folder / "ABCDEFGZ.TXT"));
}

}  // namespace
