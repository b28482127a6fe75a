#include "examples/colors/colors.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/console/console.h"
#include "platform/console/tests/basic_bench.h"
#include "platform/vga/vga_adapter.h"

namespace {

const char* const kLine1 = "Dies wird in ROT dargestellt";
const char* const kLine2 = "Dieser Text erscheint in schwarz auf grauen Hintergrund";
const char* const kLine3 = "Dies erscheint in Hellgrau auf grauen Hintergund";

// Expects row r to hold `text` in `attr`, and the rest of the row in `rest`.
void expectRow(const basic::testing::Bench& b, int r, const char* text, uint8_t attr,
               uint8_t rest) {
    EXPECT_EQ(b.text(r), text) << "row " << r;
    int n = static_cast<int>(std::strlen(text));
    for (int c = 1; c <= 80; ++c)
        EXPECT_EQ(b.attr(r, c), c <= n ? attr : rest) << "row " << r << " column " << c;
}

TEST(Colors, EveryWrittenCellTakesTheColoursInForceAndLineEndsColourNothing) {
    basic::testing::Bench b;
    colors::Hauptprogramm();
    expectRow(b, 1, kLine1, 0x04, 0x07);
    expectRow(b, 2, kLine2, 0x70, 0x07);
    expectRow(b, 3, kLine3, 0x78, 0x07);
    EXPECT_EQ(console::state().textAttr, 0x78);  // not set back
    EXPECT_EQ(b.cursorRow(), 4);
}

TEST(Colors, RowsScrolledInTakeTheColoursInForceAndRowTwentyFiveStays) {
    basic::testing::Bench b;
    for (int c = 0; c < 80; ++c)
        vga::adapter().text()[static_cast<size_t>((24 * 80 + c) * 2)] = '#';
    vga::adapter().setCursor(23, 0);  // row 24
    colors::Hauptprogramm();
    expectRow(b, 21, kLine1, 0x04, 0x07);
    // The new bottom row takes the colours in force at the line end: red on black after the
    // first line, a light grey background across the whole width after the others.
    expectRow(b, 22, kLine2, 0x70, 0x04);
    expectRow(b, 23, kLine3, 0x78, 0x70);
    expectRow(b, 24, "", 0x78, 0x78);
    EXPECT_EQ(b.row(25), std::string(80, '#'));
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(b.attr(25, c), 0x07);
}

}  // namespace
