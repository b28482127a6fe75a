/*
 * Checks arith's piped output line by line and, on the emulated text screen, that its line ends
 * scroll the rows above row 25 while row 25 keeps its content.
 */
#include "examples/arith/arith.h"

#include <gtest/gtest.h>

#include "host/terminal/terminal_host.h"
#include "platform/console/tests/basic_bench.h"
#include "platform/vga/vga_adapter.h"

namespace {

TEST(Arith, PrintsExactlyFiveLinesAndReadsNothing) {
    auto r = host::terminal::runThroughPipe(arith::kProgramm, "");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "2 mal 2 ergibt: 4 \n"
              "5 plus 7 ergibt: 12 \n"
              "24 durch 6 ergibt: 4 \n"
              "29 minus 19 ergibt: 10 \n"
              "Das war's\n");
}

TEST(Arith, LineEndsOnRowTwentyFourScrollTheViewAndLeaveRowTwentyFive) {
    basic::testing::Bench b;
    std::string marker(80, '#');
    for (int c = 0; c < 80; ++c)
        vga::adapter().text()[static_cast<size_t>((24 * 80 + c) * 2)] = '#';
    vga::adapter().setCursor(21, 0);  // row 22
    // Text left without a line end, so the first result line continues it.
    basic::print("alt");
    arith::Hauptprogramm();
    EXPECT_EQ(b.text(19), "alt2 mal 2 ergibt: 4");
    EXPECT_EQ(b.text(20), "5 plus 7 ergibt: 12");
    EXPECT_EQ(b.text(21), "24 durch 6 ergibt: 4");
    EXPECT_EQ(b.text(22), "29 minus 19 ergibt: 10");
    EXPECT_EQ(b.text(23), "Das war's");
    EXPECT_EQ(b.text(24), "");
    EXPECT_EQ(b.row(25), marker);
    EXPECT_EQ(b.cursorRow(), 24);
}

}  // namespace
