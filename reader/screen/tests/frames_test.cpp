// The bevelled frame, pixel by pixel: the rings from the outside in, the corners the line ends
// decide, and the untouched outermost line and interior.
#include "reader/screen/frames.h"

#include <gtest/gtest.h>

#include "reader/shell/tests/shell_bench.h"

namespace nk96::screen {
namespace {

using namespace nk96::shell::test;

class Frames : public ::testing::Test {
  protected:
    Drive drive;
    TestPc pc{drive.root};
    void SetUp() override {
        planarScreen();
        noise(pc.adapter());
    }

    void expectFrame(const FrameArgs& f) {
        Planes before = planesOf(pc.adapter());
        DrawFrame(static_cast<uint16_t>(f.x), static_cast<uint16_t>(f.y),
                  static_cast<uint16_t>(f.width), static_cast<uint16_t>(f.height),
                  static_cast<uint16_t>(f.top), static_cast<uint16_t>(f.bottom),
                  static_cast<uint16_t>(f.left), static_cast<uint16_t>(f.right));
        Planes after = planesOf(pc.adapter());
        for (int py = 0; py < 480; ++py)
            for (int px = 0; px < 640; ++px) {
                auto c = frameColour(f, px, py);
                ASSERT_EQ(pixel(after, px, py), c ? *c : pixel(before, px, py))
                    << "pixel " << px << "," << py;
            }
    }
};

TEST_F(Frames, PanelOneHasItsBandsAndInnerRectangleWhereTheyBelong) {
    FrameArgs panel1{5, 5, 630, 82, 18, 18, 4, 4};
    expectFrame(panel1);
    // The positions listed for panel 1, read straight off the screen.
    Planes p = planesOf(pc.adapter());
    for (int y : {8, 25, 67, 84}) EXPECT_EQ(pixel(p, 320, y), 7) << y;
    for (int x : {8, 11, 629, 632}) EXPECT_EQ(pixel(p, x, 40), 7) << x;
    EXPECT_EQ(pixel(p, 13, 27), 0);
    EXPECT_EQ(pixel(p, 627, 65), 0);
    EXPECT_EQ(pixel(p, 320, 27), 0);
    EXPECT_EQ(pixel(p, 630, 7), 15);  // outer top-right corner (R - 2, y + 2): white
    EXPECT_EQ(pixel(p, 7, 85), 8);    // outer bottom-left corner: dark grey
    EXPECT_EQ(pixel(p, 628, 26), 8);  // inner top-right corner: dark grey
    EXPECT_EQ(pixel(p, 12, 66), 15);  // inner bottom-left corner: white
}

TEST_F(Frames, OtherPanelsTheImprintBoxAndASideWithoutBand) {
    expectFrame({5, 100, 200, 322, 18, 4, 13, 13});
    expectFrame({100, 100, 440, 280, 5, 5, 5, 5});
    expectFrame({300, 300, 120, 60, 0, 3, 0, 7});
}

}  // namespace
}  // namespace nk96::screen
