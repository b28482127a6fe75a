// The article viewer's text window: the slide and the FastWindow variant bring it in and take
// it away again without a trace on the main screen.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/runtime.h"
#include "platform/dos/dos_system.h"
#include "platform/gfx/graph.h"
#include "platform/vga/vga_adapter.h"
#include "reader/shell/screen_effects.h"
#include "reader/shell/shell_state.h"
#include "reader/viewer/tests/viewer_fixture.h"

namespace nk96::shell {
namespace {

using namespace nk96::testing;

class TextWindowTest : public ::testing::TestWithParam<uint8_t> {};

TEST_P(TextWindowTest, OpenAndCloseLeaveTheMainScreenAsItWas) {
    const uint8_t fast = GetParam();
    Drive drive;
    auto r = RunOnMachine(drive, [fast] {
        SetUpScreen();
        FastWindow = fast;
        FillRows(0, 799);
        const auto before = Rows(319, 481);
        const auto strip = Rows(440, 481);
        const auto row481 = Rows(481, 481);
        const uint32_t freeBefore = dos::memAvail();

        OpenTextWindow();
        EXPECT_EQ(vga::adapter().displayStart(), fast ? 25600 : 25520);
        const int top = fast ? 320 : 319;
        EXPECT_EQ(Rows(top, top + 41), strip) << "the strip is the window's top edge";
        EXPECT_EQ(dos::memAvail(), freeBefore - 52160);
        EXPECT_EQ(gfx::getColor(), fast ? 8 : 15);
        if (fast) {
            // Interior and sides painted: black inside, the bevel lines at their columns.
            struct Px {
                int x, y, c;
            };
            for (Px p : {Px{300, 362, 0},
                         {300, 479, 0},
                         {62, 362, 15},
                         {626, 479, 15},
                         {65, 400, 7},
                         {630, 400, 7},
                         {69, 400, 8},
                         {633, 362, 8},
                         {6, 476, 15},
                         {5, 479, 15},
                         {65, 478, 7},
                         {30, 477, 7},
                         {62, 479, 8}})
                EXPECT_EQ(Pixel(p.x, p.y), p.c) << p.x << "," << p.y;
        } else {
            // The strip's last row is copied down to row 480, under the four bevel lines.
            for (int y : {361, 420, 475, 480}) EXPECT_EQ(Rows(y, y), row481) << "row " << y;
            EXPECT_EQ(Pixel(5, 479), 15);
            EXPECT_EQ(Pixel(6, 479), 8);
            EXPECT_EQ(Pixel(62, 479), 8);
            EXPECT_EQ(Pixel(65, 478), 7);
            EXPECT_EQ(Pixel(6, 477), 7);
            EXPECT_EQ(Pixel(62, 476), 15);
            EXPECT_EQ(Pixel(5, 476), 15);
        }

        CloseTextWindow();
        EXPECT_EQ(vga::adapter().displayStart(), 0);
        EXPECT_EQ(Rows(319, 481), before);
        EXPECT_EQ(dos::memAvail(), freeBefore);
        EXPECT_EQ(TextWindow.WindowStrip[1], nullptr);
    });
    EXPECT_EQ(r.status, 0) << r.err;
}

INSTANTIATE_TEST_SUITE_P(SlideAndFastWindow, TextWindowTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Fast" : "Slide"; });

// Every step of the display start lasts until a poll point, where the machine may show a frame:
// watched at the poll points, the slide passes through all 320 positions in order, both ways.
TEST(TextWindowSlide, EveryDisplayStartStepReachesAPollPoint) {
    Drive drive;
    auto r = RunOnMachine(drive, [] {
        SetUpScreen();
        FillRows(0, 799);
        static std::vector<uint16_t> seen;
        seen.clear();
        platform::runtime().addServiceHook([] {
            uint16_t s = vga::adapter().displayStart();
            if (seen.empty() || seen.back() != s) seen.push_back(s);
        });
        platform::Micros start = platform::runtime().now();
        OpenTextWindow();
        std::vector<uint16_t> up;
        for (uint16_t i = 0; i <= 319; ++i) up.push_back(static_cast<uint16_t>(80 * i));
        EXPECT_EQ(seen, up);
        // 320 steps of 2 ms.
        EXPECT_GE(platform::runtime().now() - start, 640'000);
        seen.clear();
        CloseTextWindow();
        std::vector<uint16_t> down(up.rbegin(), up.rend());
        EXPECT_EQ(seen, down);
    });
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
}  // namespace nk96::shell
