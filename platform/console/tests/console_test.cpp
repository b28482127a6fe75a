/*
 * Checks the text console on a test PC: wrapping at the window edge, line ends, Backspace,
 * scrolling in the current colours inside a window, the blink bit of textColor and UTF-8 screen
 * lines.
 */
#include "platform/console/console.h"

#include <gtest/gtest.h>

#include "platform/core/runtime.h"
#include "platform/vga/vga_adapter.h"
#include "testing/test_pc.h"

namespace {

struct ConsoleTest : ::testing::Test {
    qt_test::TestPc pc;
    vga::Adapter& adapter = pc.adapter();
    uint8_t attrAt(int row, int col) { return adapter.text()[(row * 80 + col) * 2 + 1]; }
};

TEST_F(ConsoleTest, WritesWrapAtTheWindowEdgeAndLineEndsMoveToColumnOne) {
    // 85 x's fill row 1 and put five on row 2, leaving the cursor at column 6. In "cd\bE",
    // Backspace steps back so E overwrites d.
    console::write(std::string(85, 'x'));
    EXPECT_EQ(console::whereY(), 2);
    EXPECT_EQ(console::whereX(), 6);
    console::writeLn("ab");
    EXPECT_EQ(console::whereY(), 3);
    EXPECT_EQ(console::whereX(), 1);
    console::write("cd\bE");
    EXPECT_EQ(console::screenLines()[2], "cE");
}

TEST_F(ConsoleTest, ScrollingFillsTheNewRowInTheCurrentColoursAndKeepsRowsBelowTheWindow) {
    // With the window ending at row 24, the line end there scrolls only rows 1..24, and the new
    // row 24 takes 0x70 from the colours set just before.
    console::setWindow(1, 1, 80, 24);
    console::gotoXY(1, 24);
    console::textColor(0);
    console::textBackground(7);
    console::writeLn("Dieser Text");
    EXPECT_EQ(console::screenLines()[22], "Dieser Text");
    EXPECT_EQ(console::whereY(), 24);
    for (int c = 0; c < 80; ++c) EXPECT_EQ(attrAt(23, c), 0x70) << c;
    EXPECT_EQ(attrAt(24, 0), 0x07);  // row 25 untouched
}

TEST_F(ConsoleTest, TextColourAboveFifteenBlinksAndKeepsTheBackground) {
    console::textBackground(1);
    // 0x84 is above 15, so it gives blink 0x80 with colour 4; background 1 is kept, giving 0x94.
    // Plain 4 then clears the blink.
    console::textColor(0x84);
    EXPECT_EQ(console::state().textAttr, 0x94);
    console::textColor(4);
    EXPECT_EQ(console::state().textAttr, 0x14);
}

TEST_F(ConsoleTest, ScreenLinesAreUtf8) {
    console::writeText("für ╔═╗");
    EXPECT_EQ(console::screenLines()[0], "für ╔═╗");
}

}  // namespace
