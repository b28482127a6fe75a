#include "host/sdl/screen_layout.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace host::sdl {
namespace {

TEST(ScreenLayout, PictureIsTheLargestCentred4To3Area) {
    struct Case {
        int w, h;
        Rect expected;
    };
    for (Case c : {Case{1280, 960, {0, 0, 1280, 960}},
                   {1920, 1080, {240, 0, 1440, 1080}},  // fullscreen: bars left and right
                   {800, 900, {0, 150, 800, 600}},      // tall window: bars above and below
                   {641, 480, {0, 0, 640, 480}},        // an odd pixel stays black at the right
                   {0, 0, {}}}) {
        EXPECT_EQ(pictureRect(c.w, c.h), c.expected) << c.w << "x" << c.h;
    }
}

TEST(ScreenLayout, DefaultScaleIsTheLargestThatFitsWithItsTitleBar) {
    EXPECT_EQ(defaultScale(1920, 1040), 2);
    EXPECT_EQ(defaultScale(2560, 1400), 2);  // 1440 rows and a title bar do not fit
    EXPECT_EQ(defaultScale(3840, 2120), 4);
    EXPECT_EQ(defaultScale(1366, 728), 1);
    EXPECT_EQ(defaultScale(320, 200), 1);  // never below 1
}

TEST(ScreenLayout, WindowPointsMapToMonitorPixels) {
    struct Case {
        int x, y, ww, wh, dw, dh;
        Point expected;
    };
    for (Case c : {
             Case{0, 0, 1280, 960, 1280, 960, {0, 0}},
             {1279, 959, 1280, 960, 1280, 960, {639, 479}},
             {640, 480, 1280, 960, 1280, 960, {320, 240}},
             {641, 481, 1280, 960, 1280, 960, {320, 240}},  // both window pixels of one
             {642, 482, 1280, 960, 1280, 960, {321, 241}},
             {320, 240, 640, 480, 1280, 960, {320, 240}},  // HiDPI: points, not pixels
             {960, 540, 1920, 1080, 1920, 1080, {320, 240}},
             {240, 0, 1920, 1080, 1920, 1080, {0, 0}},      // left edge of the picture
             {239, 500, 1920, 1080, 1920, 1080, {0, 222}},  // on the border: clamped
             {1700, 1079, 1920, 1080, 1920, 1080, {639, 479}},
             {-50, -7, 1280, 960, 1280, 960, {0, 0}},  // a drag that left the window
             {2000, 2000, 1280, 960, 1280, 960, {639, 479}},
             {10, 10, 0, 0, 0, 0, {0, 0}},
         }) {
        EXPECT_EQ(monitorPixel(c.x, c.y, c.ww, c.wh, c.dw, c.dh), c.expected)
            << c.x << "," << c.y << " in " << c.ww << "x" << c.wh;
    }
}

// Where the pointer is put to stand on a monitor pixel: back to the same pixel, in windows of
// every shape, on HiDPI drawables, at the corners; pixels beyond the monitor go to its edge.
TEST(ScreenLayout, PointerPlacedOnAPixelMapsBackToIt) {
    struct Size {
        int ww, wh, dw, dh;
    };
    for (Size sz : {Size{640, 480, 640, 480},
                    {1280, 960, 1280, 960},
                    {1000, 480, 1000, 480},
                    {700, 900, 700, 900},
                    {640, 480, 1280, 960},
                    {1920, 1080, 3840, 2160}}) {
        for (Point p : {Point{0, 0}, Point{639, 479}, Point{1, 1}, Point{320, 240}, Point{637, 3},
                        Point{100, 478}}) {
            Point w = windowPoint(p.x, p.y, sz.ww, sz.wh, sz.dw, sz.dh);
            EXPECT_EQ(monitorPixel(w.x, w.y, sz.ww, sz.wh, sz.dw, sz.dh), p)
                << sz.ww << "x" << sz.wh << " " << p.x << "," << p.y;
        }
    }
    // A window smaller than the monitor has fewer points than pixels: the nearest one.
    for (Point p : {Point{0, 0}, Point{639, 479}, Point{321, 3}}) {
        Point w = windowPoint(p.x, p.y, 320, 240, 320, 240);
        Point back = monitorPixel(w.x, w.y, 320, 240, 320, 240);
        EXPECT_LE(std::abs(back.x - p.x), 1);
        EXPECT_LE(std::abs(back.y - p.y), 1);
    }
    Point edge = windowPoint(700, 481, 640, 480, 640, 480);
    EXPECT_EQ(edge, (Point{639, 479}));
    EXPECT_EQ(windowPoint(5, 5, 0, 0, 0, 0), (Point{}));
}

TEST(ScreenLayout, WholeMultiplesCopyBlocksOthersGoThroughAWholeEnlargement) {
    struct Case {
        int fw, fh;
        Rect area;
        Prescale expected;
    };
    for (Case c : {Case{640, 480, {0, 0, 1280, 960}, {2, 2, true}},
                   {640, 480, {0, 0, 640, 480}, {1, 1, true}},
                   {720, 400, {0, 0, 1280, 960}, {2, 3, false}},  // text at 4:3
                   {640, 480, {240, 0, 1440, 1080}, {3, 3, false}},
                   {720, 400, {0, 0, 640, 480}, {1, 2, false}}}) {
        EXPECT_EQ(prescaleFor(c.fw, c.fh, c.area), c.expected)
            << c.fw << "x" << c.fh << " into " << c.area.w << "x" << c.area.h;
    }
}

}  // namespace
}  // namespace host::sdl
