/*
 * Checks calc through a pipe for number formats and for decimal, hex, octal, binary and exponent
 * entries, then the error ends on a zero divisor and overflow, and on the screen the start
 * position and colours.
 */
#include "examples/calc/calc.h"

#include <gtest/gtest.h>

#include "host/terminal/terminal_host.h"
#include "platform/console/tests/basic_bench.h"

namespace {

const std::string kHead = "Jetzt berechne ich!\n";

// The two prompts, each with the "? " the input adds and the echoed entry.
std::string prompts(const std::string& a, const std::string& b) {
    return "Bitte gib eine Zahl ein? " + a + "\nBitte gib noch eine Zahl ein? " + b + "\n";
}

TEST(Calc, PipedEntriesGiveFourLinesThatStartAndEndWithTheNumberFormatsSpaces) {
    struct Case {
        std::string a, b;
        std::vector<std::string> lines;
    };
    // Positive numbers print with a leading blank and every number with a trailing one; a negative
    // number puts its minus in the blank's place, as in " 1 - 3 =-2 ".
    for (const Case& c : {
             Case{"7", "2", {" 7 + 2 = 9 ", " 7 - 2 = 5 ", " 7 * 2 = 14 ", " 7 / 2 = 3.5 "}},
             Case{"1", "3", {" 1 + 3 = 4 ", " 1 - 3 =-2 ", " 1 * 3 = 3 ", " 1 / 3 = .3333333 "}},
             Case{"2", "5", {" 2 + 5 = 7 ", " 2 - 5 =-3 ", " 2 * 5 = 10 ", " 2 / 5 = .4 "}},
             // A decimal comma ends the number; text without digits is 0.
             Case{"3,5", "2", {" 3 + 2 = 5 ", " 3 - 2 = 1 ", " 3 * 2 = 6 ", " 3 / 2 = 1.5 "}},
             Case{"abc", "4", {" 0 + 4 = 4 ", " 0 - 4 =-4 ", " 0 * 4 = 0 ", " 0 / 4 = 0 "}},
             Case{"10000",
                  "10000",
                  {" 10000 + 10000 = 20000 ", " 10000 - 10000 = 0 ", " 10000 * 10000 = 1E+8 ",
                   " 10000 / 10000 = 1 "}},
             Case{"&H10",
                  "&B101",
                  {" 16 + 5 = 21 ", " 16 - 5 = 11 ", " 16 * 5 = 80 ", " 16 / 5 = 3.2 "}},
             Case{
                 "&HFFFF", "&O10", {"-1 + 8 = 7 ", "-1 - 8 =-9 ", "-1 * 8 =-8 ", "-1 / 8 =-.125 "}},
             Case{"1.5e3",
                  "-2.5D-1",
                  {" 1500 +-.25 = 1499.75 ", " 1500 --.25 = 1500.25 ", " 1500 *-.25 =-375 ",
                   " 1500 /-.25 =-6000 "}},
         }) {
        // Each entry goes in as its own line; the output expected is the echoed prompts, the head
        // and the four result lines.
        auto r = host::terminal::runThroughPipe(calc::kProgramm, c.a + "\n" + c.b + "\n");
        std::string want = prompts(c.a, c.b) + kHead;
        for (const std::string& l : c.lines) want += l + "\n";
        EXPECT_EQ(r.status, 0) << c.a << " " << c.b << r.err;
        EXPECT_EQ(r.out, want);
    }
}

TEST(Calc, ZeroDivisorAndOverflowEndWithTheErrorReport) {
    struct Case {
        std::string input;
        int status;
        std::string before;  // the output up to the report
    };
    // "1E40" already fails at the first entry, being beyond single precision, so only the first
    // prompt is written; 3E38 + 2 still rounds to 3E+38, but 3E38 * 2 overflows.
    for (const Case& c : {
             Case{"7\n0\n", 11,
                  prompts("7", "0") + kHead + " 7 + 0 = 7 \n 7 - 0 = 7 \n 7 * 0 = 0 \n 7 / 0 ="},
             Case{"\n\n", 11,
                  prompts("", "") + kHead + " 0 + 0 = 0 \n 0 - 0 = 0 \n 0 * 0 = 0 \n 0 / 0 ="},
             Case{"1E40\n", 6, "Bitte gib eine Zahl ein? 1E40\n"},
             Case{"3E38\n2\n", 6,
                  prompts("3E38", "2") + kHead +
                      " 3E+38 + 2 = 3E+38 \n 3E+38 - 2 = 3E+38 \n 3E+38 * 2 ="},
         }) {
        auto r = host::terminal::runThroughPipe(calc::kProgramm, c.input);
        EXPECT_EQ(r.status, c.status) << c.input;
        // The report starts on a new line; the counter value after "pgm-ctr: " is not compared.
        std::string report = "\nError " + std::to_string(c.status) + " at pgm-ctr: ";
        EXPECT_EQ(r.out.substr(0, c.before.size() + report.size()), c.before + report) << c.input;
    }
}

TEST(Calc, OutputStartsAtTheCursorFoundAtStartAndKeepsTheScreen) {
    basic::testing::Bench b;
    // A line written before the program runs, so the output must start below it and not clear the
    // screen.
    basic::print("C:\\>calc");
    basic::printLine();
    b.type("7\r2\r");
    calc::Hauptprogramm();
    EXPECT_EQ(b.text(1), "C:\\>calc");
    EXPECT_EQ(b.text(2), "Bitte gib eine Zahl ein? 7");
    EXPECT_EQ(b.text(3), "Bitte gib noch eine Zahl ein? 2");
    EXPECT_EQ(b.text(4), "Jetzt berechne ich!");
    EXPECT_EQ(b.text(8), " 7 / 2 = 3.5");
    EXPECT_EQ(b.cursorRow(), 9);
    // Attribute 0x07 is light grey on black; calc sets no colour.
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(b.attr(8, c), 0x07);
}

}  // namespace
