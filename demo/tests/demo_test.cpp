/*
 * Runs the demo headless with a script that goes idle, takes a snapshot named drawn and presses a
 * key. It then checks the snapshot's colour indices at chosen pixels, the display state, the PNG's
 * RGB values and the text snapshot at exit.
 */
#include <gtest/gtest.h>

#include "demo/demo.h"
#include "testing/headless.h"
#include "testing/snapshot_files.h"
#include "testing/temp_dir.h"

namespace {

TEST(Demo, SnapshotShowsExactlyWhatWasDrawn) {
    qt_test::TempDir dir("demo");
    auto r = qt_test::runHeadless(platform::ProgramInfo{"qt-demo", &demo::Main},
                                  "idle\nsnapshot drawn\nkey x\n", dir.path);
    ASSERT_EQ(r.status, 0) << r.err;

    auto vga = qt_test::VgaSnapshot::load(dir / "drawn.vga");
    ASSERT_TRUE(vga.valid);
    auto colour = [&](int x, int y) { return vga.colour(x, y); };
    struct Px {
        int x, y, c;
    };
    // Each point checks one part of the drawing: the rectangle's corners, its black inside, the
    // bar's corners, the first pixel past the bar, the line's two ends, the centre pixel and the
    // middle of bar 9.
    for (Px p : {Px{10, 10, 15},
                 {629, 469, 15},
                 {11, 11, 0},
                 {100, 100, 4},
                 {299, 199, 4},
                 {300, 199, 0},
                 {100, 300, 14},
                 {539, 420, 14},
                 {320, 240, 10},
                 {340 + 9 * 16, 150, 9}}) {
        EXPECT_EQ(colour(p.x, p.y), p.c) << p.x << "," << p.y;
    }
    EXPECT_TRUE(vga.pictureOn);
    EXPECT_EQ(vga.displayStart, 0);

    auto png = qt_test::readPng(dir / "drawn.png");
    ASSERT_TRUE(png.valid);
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);
    auto px = [&](int x, int y) {
        // Three bytes per pixel, row by row, packed as 0xRRGGBB to compare with palette colours.
        const uint8_t* p = &png.rgb[static_cast<size_t>(y * 640 + x) * 3];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    EXPECT_EQ(px(150, 150), 0xAA0000u);  // red of the default palette
    EXPECT_EQ(px(10, 10), 0xFFFFFFu);
    EXPECT_EQ(px(11, 11), 0x000000u);
    EXPECT_EQ(px(320, 240), 0x55FF55u);
    // After the key the program left graphics: the exit snapshot is the text screen.
    EXPECT_TRUE(std::filesystem::exists(dir / "exit.txt"));
}

}  // namespace
