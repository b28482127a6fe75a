// The software mouse cursor: its arrow, the block it saves and restores at every bit position,
// positions below the visible screen, the three flags, the driver callback and the wrappers.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/input/mouse.h"
#include "platform/vga/vga_adapter.h"
#include "reader/screen/mouse_cursor.h"
#include "reader/shell/tests/shell_bench.h"
#include "testing/planar.h"
#include "testing/test_pc.h"

namespace nk96::screen {
namespace {

using qt_test::pixel;
using qt_test::Planes;
using qt_test::planesOf;

// The arrow as rows of set columns (colour 10), written independently of the program's table.
struct Run {
    int from, to;
};
const std::vector<std::vector<Run>> kArrowRows = {
    {{1, 2}},           {{1, 4}},           {{2, 6}},          {{2, 8}},
    {{3, 9}},           {{3, 10}},          {{4, 6}, {8, 10}}, {{4, 7}, {10, 11}},
    {{5, 7}, {11, 11}}, {{6, 8}, {12, 12}}, {{8, 9}},          {{10, 10}},
};

bool ArrowPixel(int i, int j) {
    for (Run r : kArrowRows[j - 1])
        if (i >= r.from && i <= r.to) return true;
    return false;
}

class Cursor : public ::testing::Test {
  protected:
    void SetUp() override {
        adapter().setMode(vga::Mode::Planar16);
        ResetMouseCursorState();
        InitCursorShape();
        ASSERT_TRUE(ResetMouse());
        MousePresent = 1;
        CursorEnabled = 1;
        // A noisy screen, so that every restored or overwritten bit shows.
        shell::test::noise(adapter());
    }
    void TearDown() override { ResetMouseCursorState(); }

    vga::Adapter& adapter() { return pc.adapter(); }
    Planes planes() { return planesOf(adapter()); }
    static int colour(const Planes& p, int x, int y) { return pixel(p, x, y); }
    // Every pixel (x, y) of memory rows 0..818 that differs between two states.
    static std::vector<std::pair<int, int>> changed(const Planes& a, const Planes& b) {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < 819; ++y)
            for (int x = 0; x < 640; ++x)
                if (colour(a, x, y) != colour(b, x, y)) out.push_back({x, y});
        return out;
    }
    // The screen as it must look with the arrow at (x, y) over `before`.
    static void expectArrowOver(const Planes& before, const Planes& after, int x, int y) {
        for (int yy = 0; yy < 819; ++yy) {
            for (int xx = 0; xx < 640; ++xx) {
                int i = xx - x, j = yy - y;
                bool arrow = i >= 1 && i <= 12 && j >= 1 && j <= 12 && ArrowPixel(i, j);
                int want = arrow ? 10 : colour(before, xx, yy);
                ASSERT_EQ(colour(after, xx, yy), want) << "pixel " << xx << "," << yy;
            }
        }
    }

    qt_test::TestPc pc;
    mouse::Driver& driver = pc.mouse();
};

TEST_F(Cursor, ShapeIsTheArrowInColourTen) {
    for (int j = 1; j <= 12; ++j)
        for (int i = 1; i <= 12; ++i)
            EXPECT_EQ(CursorShape[i - 1][j - 1], ArrowPixel(i, j) ? 10 : 0) << i << "," << j;
}

TEST_F(Cursor, SavesDrawsAndRestoresAtEveryBitPosition) {
    // x + 1 runs through all eight bit positions, from a byte boundary (8k) to 8k + 7.
    for (int x = 103; x <= 110; ++x) {
        SCOPED_TRACE(x);
        const int y = 200;
        Planes before = planes();
        CursorOn(static_cast<uint16_t>(x), y);
        EXPECT_EQ(CursorVisible, 1);
        EXPECT_EQ(MouseX, x);
        EXPECT_EQ(MouseY, y);
        Planes shown = planes();
        expectArrowOver(before, shown, x, y);

        // The background holds the 3-byte block from (y + 1)*80 + (x + 1) div 8, plane by plane.
        const size_t offset = static_cast<size_t>((y + 1) * 80 + (x + 1) / 8);
        size_t n = 0;
        for (int k = 0; k < 4; ++k)
            for (int r = 0; r < 12; ++r)
                for (int b = 0; b < 3; ++b)
                    ASSERT_EQ(CursorBackground[n++], before[k][offset + 80 * r + b]);

        // The arrow needs the third byte exactly when x + 1 = 8k + 5 .. 8k + 7.
        bool thirdUsed = false;
        for (int k = 0; k < 4; ++k)
            for (int r = 0; r < 12; ++r)
                thirdUsed |= shown[k][offset + 80 * r + 2] != before[k][offset + 80 * r + 2];
        EXPECT_EQ(thirdUsed, (x + 1) % 8 >= 5);

        CursorOff();
        EXPECT_EQ(CursorVisible, 0);
        EXPECT_EQ(planes(), before);
    }
}

TEST_F(Cursor, BelowTheScreenItIsInvisibleAndComesBackRestored) {
    Planes before = planes();
    CursorOn(300, 600);
    Planes hidden = planes();
    for (auto [x, y] : changed(before, hidden)) {
        EXPECT_GE(y, 601);
        EXPECT_LE(y, 612);
    }
    EXPECT_FALSE(changed(before, hidden).empty());

    MoveCursor(40, 50);
    Planes after = planes();
    expectArrowOver(before, after, 40, 50);  // rows 601..612 are as before again
}

TEST_F(Cursor, SecondOnAndSecondOffDoNothing) {
    Planes before = planes();
    CursorOn(100, 100);
    Planes once = planes();
    CursorOn(100, 100);  // would save the arrow as its own background if it drew again
    CursorOn(200, 300);
    EXPECT_EQ(planes(), once);
    EXPECT_EQ(MouseX, 100);
    EXPECT_EQ(MouseY, 100);
    CursorOff();
    EXPECT_EQ(planes(), before);

    // A second CursorOff does not write the old background over what was drawn since.
    adapter().plane(0)[101 * 80 + 12] ^= 0xFF;
    Planes drawn = planes();
    CursorOff();
    EXPECT_EQ(planes(), drawn);
}

TEST_F(Cursor, HiddenCursorIsNotMovedAndReappearsWhereItWasHidden) {
    CursorOn(100, 100);
    CursorOff();
    Planes before = planes();
    MoveCursor(300, 300);
    EXPECT_EQ(MouseX, 100);
    EXPECT_EQ(MouseY, 100);
    EXPECT_EQ(planes(), before);
    CursorOn(MouseX, MouseY);
    expectArrowOver(before, planes(), 100, 100);
}

TEST_F(Cursor, MoveRestoresTheOldPlaceAndDrawsAtTheNew) {
    Planes before = planes();
    CursorOn(100, 100);
    MoveCursor(105, 104);  // overlapping blocks
    expectArrowOver(before, planes(), 105, 104);
    CursorOff();
    EXPECT_EQ(planes(), before);
}

TEST_F(Cursor, WithoutADriverNothingIsDrawnAndButtonsAreReleased) {
    driver.installed = false;
    driver.setButton(0, true);
    driver.setButton(1, true);
    EXPECT_FALSE(ResetMouse());
    MousePresent = 0;
    Planes before = planes();
    CursorOn(100, 100);
    MoveCursor(200, 200);
    CursorOff();
    EXPECT_EQ(CursorVisible, 0);
    EXPECT_EQ(planes(), before);
    EXPECT_FALSE(LeftButtonDown());
    EXPECT_FALSE(RightButtonDown());
    WaitLeftRelease();  // returns at once
    WaitRightRelease();
}

TEST_F(Cursor, CallbackMovesTheCursorOnlyWhenEnabledAndNotReentered) {
    InstallMouseHandler();
    EXPECT_TRUE(driver.hasHandler());
    Planes before = planes();
    CursorOn(320, 240);

    driver.moveTo(330, 250);
    driver.deliver();
    EXPECT_EQ(MouseX, 330);
    EXPECT_EQ(MouseY, 250);
    expectArrowOver(before, planes(), 330, 250);
    EXPECT_EQ(InMouseHandler, 0);

    // Cleared CursorEnabled: the movement leaves screen and position alone.
    CursorEnabled = 0;
    Planes enabledOff = planes();
    driver.moveTo(400, 300);
    driver.deliver();
    EXPECT_EQ(MouseX, 330);
    EXPECT_EQ(planes(), enabledOff);

    // While the handler (or a cursor operation of the program) runs, a movement is dropped.
    CursorEnabled = 1;
    InMouseHandler = 1;
    MouseEventHandler(1, 0, 10, 10);
    EXPECT_EQ(MouseX, 330);
    EXPECT_EQ(planes(), enabledOff);
    InMouseHandler = 0;

    // Hidden: the callback does not draw and keeps the position.
    CursorOff();
    MouseEventHandler(1, 0, 10, 10);
    EXPECT_EQ(MouseX, 330);
    EXPECT_EQ(planes(), before);

    RemoveMouseHandler();
    EXPECT_FALSE(driver.hasHandler());
}

TEST_F(Cursor, DriverWrappers) {
    SetMouseRange(24, 205, 124, 412);
    EXPECT_EQ(driver.minX(), 24);
    EXPECT_EQ(driver.maxX(), 205);
    EXPECT_EQ(driver.minY(), 124);
    EXPECT_EQ(driver.maxY(), 412);
    SetMousePosition(39, 148);
    EXPECT_EQ(driver.x(), 39);
    EXPECT_EQ(driver.y(), 148);

    driver.setButton(0, true);
    EXPECT_TRUE(LeftButtonDown());
    EXPECT_FALSE(RightButtonDown());
    driver.setButton(0, false);
    driver.setButton(1, true);
    EXPECT_FALSE(LeftButtonDown());
    EXPECT_TRUE(RightButtonDown());

    // The waits poll the driver until the button is up: a user lets go at a given poll.
    int polls = 0;
    int releaseAt = 5;
    pc.clock.onPoll = [&](platform::PollKind) {
        if (++polls == releaseAt) {
            driver.setButton(0, false);
            driver.setButton(1, false);
        }
    };
    WaitRightRelease();
    EXPECT_EQ(polls, 5);
    driver.setButton(0, true);
    releaseAt = 12;
    WaitLeftRelease();
    EXPECT_EQ(polls, 12);
    pc.clock.onPoll = nullptr;
}

}  // namespace
}  // namespace nk96::screen
