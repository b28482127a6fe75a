// Initialisation of the linked-in driver, and pixels, lines, rectangles and bars on the planar
// 16-colour screen.
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/tests/gfx_fixture.h"

namespace gfx_test {
namespace {

using Draw = GfxTest;

TEST_F(Draw, InitGraphEntersPlanarModeWithDefaultsAndCloseGraphRestoresText) {
    // Starts from text mode with a mark in the first cell, so that the return to this mode and its
    // clearing both show at the end.
    adapter->setMode(vga::Mode::Text80x25);
    adapter->text()[0] = 'X';
    enterVga();
    EXPECT_TRUE(gfx::graphicsActive());
    EXPECT_EQ(gfx::getMaxX(), 639);
    EXPECT_EQ(gfx::getMaxY(), 479);
    EXPECT_EQ(gfx::getMaxColor(), 15);
    EXPECT_EQ(gfx::getGraphMode(), gfx::VGAHi);
    // The drawing colour starts at the mode's highest colour, the same 15 that getMaxColor
    // reports.
    EXPECT_EQ(gfx::getColor(), 15);

    // Settings changed here are back at their defaults after the next initialisation.
    gfx::setColor(3);
    // Each of these four settings is moved away from its default so that the second initGraph
    // below has something to reset.
    gfx::setWriteMode(gfx::XorPut);
    gfx::setLineStyle(gfx::DottedLn, 0, gfx::ThickWidth);
    gfx::setFillStyle(gfx::EmptyFill, 2);
    int driver = gfx::VGA, mode = gfx::VGAHi;
    // A second initGraph while graphics is already active is accepted, and it restores colour,
    // write mode, line style and fill style.
    gfx::initGraph(driver, mode, "");
    EXPECT_EQ(gfx::getColor(), 15);
    // Drawing the same line twice probes all three settings at once: in XOR mode the second pass
    // would erase the first, and a dotted or thick style would light other pixels than these four.
    gfx::line(0, 0, 3, 0);
    gfx::line(0, 0, 3, 0);  // copy mode, solid, thin: the second line changes nothing
    EXPECT_EQ(litPixels(), (PixelSet{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    gfx::bar(10, 10, 10, 10);  // solid fill in colour 15
    // The pixel holds 15, so the fill was reset from EmptyFill in colour 2 to a solid fill in the
    // default colour.
    EXPECT_EQ(planar(10, 10), 15);

    gfx::closeGraph();
    EXPECT_FALSE(gfx::graphicsActive());
    EXPECT_EQ(adapter->mode(), vga::Mode::Text80x25);
    EXPECT_EQ(adapter->text()[0], ' ');  // a mode set clears the text screen
}

// Each refused pair must put the same code in the driver variable and in graphResult, and must
// leave the text mode in place.
TEST_F(Draw, GraphResultReportsOnceAndInitGraphFailuresLeaveTheScreen) {
    // The linked-in driver is registered first, so each failure below comes from the requested
    // numbers and not from a missing VGA driver.
    ASSERT_EQ(gfx::registerBgiDriver(gfx::egaVgaDriver()), gfx::VGA);
    adapter->setMode(vga::Mode::Text80x25);
    struct Case {
        int driver, mode, result;
    };
    // VGA has modes 0 to 2, so 3 and -1 are invalid modes. EGA64 is a named number that is still
    // refused, 42 is outside every range, and the first user number has nothing installed.
    for (Case c : {Case{gfx::VGA, 3, gfx::grInvalidMode}, Case{gfx::VGA, -1, gfx::grInvalidMode},
                   Case{gfx::EGA64, 0, gfx::grInvalidDriver}, Case{42, 0, gfx::grInvalidDriver},
                   Case{gfx::kFirstUserDriver, 0, gfx::grInvalidDriver}}) {
        int driver = c.driver, mode = c.mode;
        gfx::initGraph(driver, mode, "");
        EXPECT_EQ(driver, c.result) << c.driver << "/" << c.mode;
        EXPECT_EQ(gfx::graphResult(), c.result);
        EXPECT_EQ(gfx::graphResult(), gfx::grOk);  // read once, then reset
        EXPECT_FALSE(gfx::graphicsActive());
        EXPECT_EQ(adapter->mode(), vga::Mode::Text80x25);
    }
    // Not initialised: drawing does nothing and says so.
    gfx::bar(0, 0, 10, 10);
    // Drawing before a successful initGraph reports grNoInitGraph, and the closeGraph that follows
    // must leave the text mode alone.
    EXPECT_EQ(gfx::graphResult(), gfx::grNoInitGraph);
    gfx::closeGraph();
    EXPECT_EQ(adapter->mode(), vga::Mode::Text80x25);

    // Both outputs start at an impossible value, which shows that detectGraph writes them instead
    // of keeping its inputs.
    int driver = -5, mode = -5;
    gfx::detectGraph(driver, mode);
    EXPECT_EQ(driver, gfx::VGA);
    EXPECT_EQ(mode, gfx::VGAHi);

    // Forty filler bytes do not form a driver file. The refusal is returned and is also left in
    // graphResult.
    std::vector<uint8_t> junk(40, 0x55);
    EXPECT_EQ(gfx::registerBgiDriver(junk), gfx::grInvalidDriver);
    EXPECT_EQ(gfx::graphResult(), gfx::grInvalidDriver);
}

// One-pixel lines: the pixels are pinned, and drawing from either end gives the same ones.
TEST_F(Draw, LinesFollowBresenhamFromEitherEnd) {
    enterVga();
    struct Case {
        int x1, y1, x2, y2;
        PixelSet pixels;
    };
    // The tie cases are worked out here. In 0,0 to 4,1 the slope is 1/4, so at x = 2 the ideal y
    // is exactly 0.5 and (2,0) keeps the left end's row. The steep case 10,10 to 13,20 steps one
    // column for about every 3.3 rows.
    const std::vector<Case> cases = {
        {5, 5, 5, 5, {{5, 5}}},
        {3, 7, 8, 7, {{3, 7}, {4, 7}, {5, 7}, {6, 7}, {7, 7}, {8, 7}}},
        {2, 1, 2, 4, {{2, 1}, {2, 2}, {2, 3}, {2, 4}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 3, 3, 0, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
        {0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        // Exact ties (the line passes half-way between two rows) stay on the left end's row.
        {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
        {0, 2, 4, 0, {{0, 2}, {1, 2}, {2, 1}, {3, 1}, {4, 0}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {10,
         10,
         13,
         20,
         {{10, 10},
          {10, 11},
          {11, 12},
          {11, 13},
          {11, 14},
          {11, 15},
          {12, 16},
          {12, 17},
          {12, 18},
          {13, 19},
          {13, 20}}},
        {20, 5, 27, 2, {{20, 5}, {21, 5}, {22, 4}, {23, 4}, {24, 3}, {25, 3}, {26, 2}, {27, 2}}},
    };
    for (const Case& c : cases) {
        std::string name = std::to_string(c.x1) + "," + std::to_string(c.y1) + " - " +
                           std::to_string(c.x2) + "," + std::to_string(c.y2);
        // The planes are cleared before each direction, so the reversed line is compared on its
        // own and not merged with the first.
        clearPlanes();
        gfx::line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(litPixels(), c.pixels) << name;
        clearPlanes();
        gfx::line(c.x2, c.y2, c.x1, c.y1);
        EXPECT_EQ(litPixels(), c.pixels) << name << " reversed";
    }
}

TEST_F(Draw, LineStylesWidthsAndXorMode) {
    enterVga();
    gfx::setColor(5);
    gfx::setLineStyle(gfx::DottedLn, 0, gfx::NormWidth);  // 1100 1100 ...
    gfx::line(0, 0, 7, 0);
    EXPECT_EQ(litPixels(), (PixelSet{{0, 0}, {1, 0}, {4, 0}, {5, 0}}));

    clearPlanes();
    // Pattern 0x8001 sets only its first and last bits. The line from x 10 to 25 is exactly 16
    // pixels long, so those two bits fall on its two ends.
    gfx::setLineStyle(gfx::UserBitLn, 0x8001, gfx::ThickWidth);
    gfx::line(10, 10, 25, 10);  // only the first and the 16th pixel, three rows high
    EXPECT_EQ(litPixels(), (PixelSet{{10, 9}, {10, 10}, {10, 11}, {25, 9}, {25, 10}, {25, 11}}));

    clearPlanes();
    gfx::setLineStyle(gfx::SolidLn, 0, gfx::NormWidth);
    gfx::setWriteMode(gfx::XorPut);
    gfx::putPixel(2, 2, 6);
    gfx::line(0, 2, 4, 2);
    // Colour 6 under an XOR line of colour 5 becomes 6 ^ 5 = 3, while the empty pixels simply
    // become 5.
    EXPECT_EQ(planar(2, 2), 6 ^ 5);
    EXPECT_EQ(planar(3, 2), 5);
    gfx::line(4, 2, 0, 2);  // XOR twice restores
    // After both passes only the putPixel mark is still lit.
    EXPECT_EQ(litPixels(), (PixelSet{{2, 2}}));

    // Styles that do not exist are refused and leave the settings alone.
    gfx::setLineStyle(7, 0, gfx::NormWidth);
    // Style 7 is past UserBitLn, width 2 is neither NormWidth nor ThickWidth, and setWriteMode
    // refuses NotPut even though putImage accepts it.
    EXPECT_EQ(gfx::graphResult(), gfx::grError);
    gfx::setLineStyle(gfx::SolidLn, 0, 2);
    EXPECT_EQ(gfx::graphResult(), gfx::grError);
    gfx::setWriteMode(gfx::NotPut);
    EXPECT_EQ(gfx::graphResult(), gfx::grError);
    gfx::line(0, 2, 4, 2);  // still thin, solid and XOR
    EXPECT_EQ(litPixels(), (PixelSet{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}));
    // XOR still applies: the pixel at (2,2), back at 6, becomes 3 again.
    EXPECT_EQ(planar(2, 2), 6 ^ 5);
}

// The expected outline with inclusive corners. The set drops the pixels where sides meet, so a
// one-column rectangle gives a single column.
PixelSet outline(int l, int t, int r, int b) {
    PixelSet s;
    for (int x = l; x <= r; ++x) s.insert({x, t}), s.insert({x, b});
    for (int y = t; y <= b; ++y) s.insert({l, y}), s.insert({r, y});
    return s;
}

// Every pixel of the inclusive rectangle, as bar should fill it.
PixelSet filled(int l, int t, int r, int b) {
    PixelSet s;
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x) s.insert({x, y});
    return s;
}

TEST_F(Draw, RectanglesAndBarsIncludeTheirCorners) {
    enterVga();
    struct Case {
        int l, t, r, b;
    };
    // Besides ordinary boxes there is a 2x2 square, a single pixel, one row and one column; in
    // these the sides overlap.
    for (Case c : {Case{10, 20, 30, 40}, Case{3, 3, 4, 4}, Case{7, 9, 7, 9}, Case{5, 6, 17, 6},
                   Case{8, 2, 8, 12}, Case{13, 0, 162, 22}}) {
        std::string name = std::to_string(c.l) + "," + std::to_string(c.t) + " - " +
                           std::to_string(c.r) + "," + std::to_string(c.b);
        clearPlanes();
        gfx::setWriteMode(gfx::CopyPut);
        gfx::rectangle(c.l, c.t, c.r, c.b);
        EXPECT_EQ(litPixels(), outline(c.l, c.t, c.r, c.b)) << name;
        // XOR mode: every outline pixel is drawn exactly once, corners too.
        clearPlanes();
        gfx::setWriteMode(gfx::XorPut);
        // The corners are passed swapped, so rectangle must order them. In XOR mode a pixel drawn
        // twice cancels to 0 and drops out of the lit set, so matching the outline proves that
        // each pixel is written once.
        gfx::rectangle(c.r, c.b, c.l, c.t);
        EXPECT_EQ(litPixels(), outline(c.l, c.t, c.r, c.b)) << name << " xor";

        clearPlanes();
        gfx::setFillStyle(gfx::SolidFill, 4);
        gfx::bar(c.l, c.t, c.r, c.b);
        EXPECT_EQ(litPixels(), filled(c.l, c.t, c.r, c.b)) << name << " bar";
        EXPECT_EQ(planar(c.l, c.t), 4);
        EXPECT_EQ(planar(c.r, c.b), 4);
    }
}

TEST_F(Draw, BarsUseTheFillPatternAndEmptyFillClears) {
    enterVga();
    gfx::setFillStyle(gfx::SolidFill, 9);
    gfx::bar(0, 0, 20, 3);
    gfx::setFillStyle(gfx::EmptyFill, 9);
    gfx::bar(1, 1, 19, 2);
    // The first bar lights 21 x 4 = 84 pixels and the empty-fill bar clears its 19 x 2 = 38
    // interior pixels, which leaves 46.
    EXPECT_EQ(litPixels().size(), 21u * 4 - 19u * 2);
    EXPECT_EQ(planar(0, 1), 9);
    EXPECT_EQ(planar(1, 1), 0);

    clearPlanes();
    const uint8_t pattern[8] = {0x81, 0, 0, 0, 0, 0, 0, 0xFF};
    gfx::setFillPattern(std::span<const uint8_t, 8>(pattern), 12);
    // The bar is two pattern widths wide and one pattern high, so the pattern repeats at column 8.
    gfx::bar(0, 0, 15, 7);
    // Pattern bits are aligned to the screen: columns 0, 7, 8 and 15 of row 0, all of row 7.
    PixelSet expected = {{0, 0}, {7, 0}, {8, 0}, {15, 0}};
    for (int x = 0; x <= 15; ++x) expected.insert({x, 7});
    EXPECT_EQ(litPixels(), expected);
    EXPECT_EQ(planar(15, 7), 12);

    // 13 is one past UserFill.
    gfx::setFillStyle(13, 1);
    EXPECT_EQ(gfx::graphResult(), gfx::grError);
}

TEST_F(Draw, NothingIsDrawnOutsideTheScreen) {
    enterVga();
    // Mark the memory below the screen so that a stray write shows.
    for (int k = 0; k < 4; ++k) std::fill_n(adapter->plane(k).begin() + 480 * 80, 80 * 10, 0x5A);
    auto below = [&] {
        std::vector<uint8_t> v;
        for (int k = 0; k < 4; ++k)
            v.insert(v.end(), adapter->plane(k).begin() + 480 * 80, adapter->plane(k).end());
        return v;
    };
    const std::vector<uint8_t> belowBefore = below();

    // Each call is one step past an edge: x 640 and -1, y 480 and -1.
    gfx::putPixel(640, 10, 15);
    gfx::putPixel(-1, 10, 15);
    gfx::putPixel(0, 480, 15);
    gfx::putPixel(5, -1, 15);
    EXPECT_TRUE(litPixels().empty());
    EXPECT_EQ(gfx::getPixel(640, 10), 0);

    gfx::line(600, 100, 700, 100);
    gfx::line(5, 470, 5, 500);
    gfx::line(-20, 200, 10, 200);
    gfx::setFillStyle(gfx::SolidFill, 7);
    gfx::bar(630, 300, 700, 310);
    gfx::bar(620, 470, 650, 520);
    gfx::setWriteMode(gfx::CopyPut);
    gfx::rectangle(-5, -5, 700, 600);  // every side lies off the screen
    // Only the on-screen parts should remain. The lines stop at x 639, y 479 and x 0, the bars are
    // cut at 639 and 479, and the rectangle leaves nothing.
    PixelSet expected;
    for (int x = 600; x <= 639; ++x) expected.insert({x, 100});
    for (int y = 470; y <= 479; ++y) expected.insert({5, y});
    for (int x = 0; x <= 10; ++x) expected.insert({x, 200});
    for (int y = 300; y <= 310; ++y)
        for (int x = 630; x <= 639; ++x) expected.insert({x, y});
    for (int y = 470; y <= 479; ++y)
        for (int x = 620; x <= 639; ++x) expected.insert({x, y});
    EXPECT_EQ(litPixels(), expected);
    // The rows below the screen must be unchanged byte for byte, even though images may reach
    // them.
    EXPECT_EQ(below(), belowBefore);
}

TEST_F(Draw, ClearDeviceBlanksTheScreenOnly) {
    enterVga();
    // All four planes are filled, including the rows below the screen, so every pixel reads as
    // colour 15.
    for (int k = 0; k < 4; ++k) std::fill_n(adapter->plane(k).begin(), vga::kPlaneSize, 0xFF);
    gfx::clearDevice();
    EXPECT_TRUE(litPixels().empty());
    EXPECT_EQ(planar(0, 480), 15);  // the memory below the screen is not the screen
}

// Each operation marks the picture as changed and leaves the adapter's registers at rest.
TEST_F(Draw, EveryOperationMarksTheFrameAndLeavesTheRegistersResting) {
    enterVga();
    // The buffer is sized for a 21 x 6 rectangle before the loop, so getImage fills it and
    // putImage reuses it.
    std::vector<uint8_t> image(gfx::imageSize(0, 0, 20, 5));
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"clearDevice", [] { gfx::clearDevice(); }},
        {"putPixel", [] { gfx::putPixel(3, 4, 9); }},
        {"line", [] { gfx::line(0, 0, 100, 37); }},
        {"rectangle", [] { gfx::rectangle(10, 10, 50, 60); }},
        {"bar", [] { gfx::bar(5, 5, 77, 33); }},
        {"getImage", [&] { gfx::getImage(0, 0, 20, 5, image); }},
        {"putImage", [&] { gfx::putImage(3, 100, image, gfx::XorPut); }},
    };
    for (const auto& [name, op] : ops) {
        uint64_t before = adapter->generation();
        // The counter is set nonzero before each operation and must read zero afterwards, so every
        // operation resets it.
        platform::g_idlePolls = 5;
        op();
        EXPECT_EQ(platform::g_idlePolls, 0u) << name << " is work";
        // getImage only reads video memory, so it alone is excused from advancing the generation.
        if (std::string(name) != "getImage") {
            EXPECT_GT(adapter->generation(), before) << name;
        }
        expectResting(name);
    }
}

}  // namespace
}  // namespace gfx_test
