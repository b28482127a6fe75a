// Image size, saving and putting back rectangles of the planar screen.
#include <vector>

#include "platform/gfx/tests/gfx_fixture.h"

namespace gfx_test {
namespace {

class Image : public GfxTest {
  protected:
    void SetUp() override {
        GfxTest::SetUp();
        enterVga();
    }
    // A picture in which every pixel of a region has its own colour pattern.
    static int colourAt(int x, int y) { return (x * 7 + y * 3 + (x / 5)) % 16; }
    void paint(int l, int t, int r, int b) {
        for (int y = t; y <= b; ++y)
            for (int x = l; x <= r; ++x) gfx::putPixel(x, y, colourAt(x, y));
    }
};

TEST_F(Image, SizeIsHeaderPlusFourPlanesOfWholeBytesPerRow) {
    EXPECT_EQ(gfx::imageSize(24, 133, 186, 155), 4 + 23 * 4 * 21);  // a 163x23 button slot
    EXPECT_EQ(gfx::imageSize(63, 478, 69, 480), 4 + 3 * 4 * 1);     // 7x3
    EXPECT_EQ(gfx::imageSize(7, 0, 8, 0), 4 + 4 * 1);  // two pixels over a byte edge: one byte
    EXPECT_EQ(gfx::imageSize(10, 10, 10, 10), 4 + 4);
    EXPECT_EQ(gfx::imageSize(186, 155, 24, 133), gfx::imageSize(24, 133, 186, 155));
    EXPECT_EQ(gfx::graphResult(), gfx::grOk);
    EXPECT_EQ(gfx::imageSize(0, 0, 639, 479), 0);  // over 64 KiB
    EXPECT_EQ(gfx::graphResult(), gfx::grError);
}

TEST_F(Image, CopyPutRestoresTheRectangleAtAnyAlignment) {
    paint(13, 50, 175, 72);
    std::vector<uint8_t> image(gfx::imageSize(13, 50, 175, 72));
    gfx::getImage(13, 50, 175, 72, image);
    EXPECT_EQ(gfx::graphResult(), gfx::grOk);
    EXPECT_EQ(image[0], 162);  // width - 1
    EXPECT_EQ(image[1], 0);
    EXPECT_EQ(image[2], 22);  // height - 1
    EXPECT_EQ(image[3], 0);

    // Back at its own place over a cleared screen, and at two other unaligned places over a
    // coloured background whose pixels around the rectangle must survive.
    struct Place {
        int x, y;
    };
    for (Place p : {Place{13, 50}, Place{101, 300}, Place{3, 200}}) {
        clearPlanes();
        gfx::setFillStyle(gfx::SolidFill, 9);
        gfx::bar(p.x - 1, p.y - 1, p.x + 163, p.y + 23);
        gfx::putImage(p.x, p.y, image, gfx::CopyPut);
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 163; ++x)
                ASSERT_EQ(planar(p.x + x, p.y + y), colourAt(13 + x, 50 + y))
                    << "at " << p.x << "," << p.y << " pixel " << x << "," << y;
        for (int x = p.x - 1; x <= p.x + 163; ++x) {
            EXPECT_EQ(planar(x, p.y - 1), 9);
            EXPECT_EQ(planar(x, p.y + 23), 9);
        }
        for (int y = p.y; y < p.y + 23; ++y) {
            EXPECT_EQ(planar(p.x - 1, y), 9);
            EXPECT_EQ(planar(p.x + 163, y), 9);
        }
    }
}

TEST_F(Image, OperationsCombineWithTheScreen) {
    paint(0, 0, 9, 1);
    std::vector<uint8_t> image(gfx::imageSize(0, 0, 9, 1));
    gfx::getImage(0, 0, 9, 1, image);
    struct Case {
        int op;
        int expected(int screen, int img) const {
            switch (op) {
                case gfx::XorPut:
                    return screen ^ img;
                case gfx::OrPut:
                    return screen | img;
                case gfx::AndPut:
                    return screen & img;
                case gfx::NotPut:
                    return ~img & 15;
                default:
                    return img;
            }
        }
    };
    for (Case c : {Case{gfx::XorPut}, Case{gfx::OrPut}, Case{gfx::AndPut}, Case{gfx::NotPut}}) {
        gfx::setFillStyle(gfx::SolidFill, 6);
        gfx::bar(100, 100, 120, 110);
        gfx::putImage(103, 104, image, c.op);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 10; ++x)
                EXPECT_EQ(planar(103 + x, 104 + y), c.expected(6, colourAt(x, y)))
                    << "op " << c.op << " at " << x << "," << y;
    }
    gfx::putImage(0, 0, image, 5);
    EXPECT_EQ(gfx::graphResult(), gfx::grError);
}

TEST_F(Image, ImagesReachTheMemoryBelowTheScreen) {
    // The reader saves (63,478)-(69,480) and puts it back later; row 480 is not on the screen.
    for (int x = 60; x < 72; ++x)
        for (int k = 0; k < 4; ++k) adapter->plane(k)[480 * 80 + x / 8] = 0xA5;
    std::vector<uint8_t> image(gfx::imageSize(63, 478, 69, 480));
    paint(63, 478, 69, 479);
    gfx::getImage(63, 478, 69, 480, image);
    gfx::setFillStyle(gfx::SolidFill, 8);
    gfx::bar(63, 478, 69, 480);
    for (int x = 63; x <= 69; ++x) adapter->plane(0)[480 * 80 + x / 8] = 0;
    gfx::putImage(63, 478, image, gfx::CopyPut);
    for (int x = 63; x <= 69; ++x) {
        EXPECT_EQ(planar(x, 478), colourAt(x, 478));
        EXPECT_EQ(planar(x, 480), (0xA5 >> (7 - x % 8)) & 1 ? 15 : 0);
    }
    // An image that runs off the end of video memory is cut there.
    std::vector<uint8_t> tall(gfx::imageSize(0, 810, 7, 830));
    gfx::getImage(0, 810, 7, 830, tall);
    gfx::putImage(600, 815, tall, gfx::CopyPut);
    EXPECT_EQ(gfx::graphResult(), gfx::grOk);
}

TEST_F(Image, ShortBuffersAreRefused) {
    paint(0, 0, 20, 4);
    const size_t size = gfx::imageSize(0, 0, 20, 4);
    std::vector<uint8_t> image(size - 1, 0xEE);
    gfx::getImage(0, 0, 20, 4, image);
    EXPECT_EQ(gfx::graphResult(), gfx::grError);
    EXPECT_EQ(image, std::vector<uint8_t>(size - 1, 0xEE));

    image.assign(size, 0);
    gfx::getImage(0, 0, 20, 4, image);
    clearPlanes();
    for (size_t n = 0; n < size; ++n) {
        gfx::putImage(30, 30, std::span<const uint8_t>(image).first(n), gfx::CopyPut);
        ASSERT_EQ(gfx::graphResult(), gfx::grError) << n;
    }
    EXPECT_TRUE(litPixels().empty());
    // A header that claims the whole memory, in a small buffer.
    std::vector<uint8_t> liar = {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4};
    gfx::putImage(0, 0, liar, gfx::CopyPut);
    EXPECT_EQ(gfx::graphResult(), gfx::grError);
    EXPECT_TRUE(litPixels().empty());
}

}  // namespace
}  // namespace gfx_test
