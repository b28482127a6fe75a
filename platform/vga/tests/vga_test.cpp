#include <gtest/gtest.h>

#include <memory>

#include "platform/core/runtime.h"
#include "platform/vga/bios_fonts.h"
#include "platform/vga/vga_adapter.h"
#include "platform/vga/vga_bios.h"
#include "testing/test_pc.h"

namespace vga {
namespace {

// The PC is large: keep it off the stack.
struct VgaTest : ::testing::Test {
    std::unique_ptr<qt_test::TestPc> pc = std::make_unique<qt_test::TestPc>();
    Adapter* a = &pc->adapter();
    platform::ManualRuntime& rt = pc->clock;

    void SetUp() override { a->setMode(Mode::Planar16); }

    void gc(uint8_t index, uint8_t value) {
        a->out16(0x3CE, static_cast<uint16_t>(value << 8 | index));
    }
    void mapMask(uint8_t m) { a->out16(0x3C4, static_cast<uint16_t>(m << 8 | 2)); }
    // The four plane bytes at `offset`, plane 0 in the low byte.
    uint32_t planesAt(uint16_t offset) const {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(a->plane(k)[offset]) << (8 * k);
        return v;
    }
    void setPlanes(uint16_t offset, uint32_t v) {
        for (int k = 0; k < 4; ++k) a->plane(k)[offset] = static_cast<uint8_t>(v >> (8 * k));
    }
    // Colour index of pixel i (0 = leftmost) of the byte at `offset`.
    int pixel(uint16_t offset, int i) const {
        int c = 0;
        for (int k = 0; k < 4; ++k) c |= ((a->plane(k)[offset] >> (7 - i)) & 1) << k;
        return c;
    }
};

TEST_F(VgaTest, ModeSetLeavesResting640x480State) {
    a->plane(2)[100] = 0x55;
    a->out8(0x3C0, 0x00);  // picture off, flip-flop at data
    gc(5, 0x02);
    a->setMode(Mode::Planar16);
    EXPECT_EQ(a->plane(2)[100], 0);
    EXPECT_EQ(a->graphics(5), 0x00);  // write mode 0, read mode 0
    EXPECT_EQ(a->graphics(3), 0x00);  // replace, no rotation
    EXPECT_EQ(a->graphics(8), 0xFF);
    EXPECT_EQ(a->sequencer(2), 0x0F);
    EXPECT_EQ(a->displayStart(), 0);
    EXPECT_TRUE(a->pictureOn());
    const std::array<uint8_t, 16> palette = {0,    1,    2,    3,    4,    5,    0x14, 7,
                                             0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
    EXPECT_EQ(a->attributePalette(), palette);
    // The 16 colours the palette reaches: black, blue, ..., brown, light grey, dark grey, white.
    auto rgb = [&](int e) {
        return std::array<int, 3>{a->dac()[3 * e], a->dac()[3 * e + 1], a->dac()[3 * e + 2]};
    };
    EXPECT_EQ(rgb(0), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(rgb(1), (std::array<int, 3>{0, 0, 0x2A}));
    EXPECT_EQ(rgb(0x14), (std::array<int, 3>{0x2A, 0x15, 0}));
    EXPECT_EQ(rgb(7), (std::array<int, 3>{0x2A, 0x2A, 0x2A}));
    EXPECT_EQ(rgb(0x38), (std::array<int, 3>{0x15, 0x15, 0x15}));
    EXPECT_EQ(rgb(0x3C), (std::array<int, 3>{0x3F, 0x15, 0x15}));
    EXPECT_EQ(rgb(0x3F), (std::array<int, 3>{0x3F, 0x3F, 0x3F}));
    // Flip-flop back at "index": this write selects register 1 and keeps the picture on.
    a->out8(0x3C0, 0x21);
    a->out8(0x3C0, 0x09);
    EXPECT_EQ(a->attributePalette()[1], 0x09);
}

TEST_F(VgaTest, TextAndLinearModeSets) {
    a->setMode(Mode::Text80x25);
    EXPECT_EQ(a->text()[0], 0x20);
    EXPECT_EQ(a->text()[1], 0x07);
    EXPECT_EQ(a->text()[3999], 0x07);
    EXPECT_EQ(a->cursorRow(), 0);
    EXPECT_EQ(a->cursorCol(), 0);
    EXPECT_EQ(a->refreshPeriod(), 14286);

    a->linear()[5] = 9;
    a->setMode(Mode::Linear256);
    EXPECT_EQ(a->linear()[5], 0);
    EXPECT_EQ(a->refreshPeriod(), 16667);
    // The 256-colour default table: CGA colours, then a grey ramp, then hue circles.
    EXPECT_EQ(a->dac()[3 * 6 + 1], 0x15);  // brown
    EXPECT_EQ(a->dac()[3 * 16], 0x00);
    EXPECT_EQ(a->dac()[3 * 31], 0x3F);
    EXPECT_EQ(a->dac()[3 * 32 + 2], 0x3F);  // blue, first of the circles
    EXPECT_EQ(a->dac()[3 * 40], 0x3F);      // red
    EXPECT_EQ(a->dac()[3 * 248], 0x00);
}

// Write mode 2 after a latch-loading read: colour under the mask, the old pixels elsewhere.
TEST_F(VgaTest, WriteMode2IsTransparentExactlyUnderTheBitMask) {
    struct Case {
        uint8_t mask;
        uint8_t colour;
    };
    for (Case c : {Case{0x80, 0x0F}, {0x3C, 0x05}, {0xFF, 0x0A}, {0x00, 0x0F}, {0x81, 0x1F}}) {
        setPlanes(1000, 0x0F3355AA);  // eight different old colours
        uint32_t before = planesAt(1000);
        std::array<int, 8> old{};
        for (int i = 0; i < 8; ++i) old[i] = pixel(1000, i);
        gc(5, 0x02);
        gc(8, c.mask);
        a->read(1000);
        a->write(1000, c.colour);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(pixel(1000, i), (c.mask & (0x80 >> i)) ? (c.colour & 0x0F) : old[i])
                << "mask " << int(c.mask) << " pixel " << i;
        if (c.mask == 0) {
            EXPECT_EQ(planesAt(1000), before);
        }
        gc(8, 0xFF);
        gc(5, 0x00);
    }
}

// The latches, not the target, fill the unmasked bits: a write after reading another byte
// copies that byte's pixels there.
TEST_F(VgaTest, UnmaskedBitsComeFromTheLatches) {
    setPlanes(10, 0x01020304);
    setPlanes(20, 0xFFFFFFFF);
    gc(5, 0x02);
    gc(8, 0xF0);
    a->read(10);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(a->latch(k), 4 - k);
    a->write(20, 0x00);
    EXPECT_EQ(planesAt(20), 0x01020304u);  // low nibbles from the latches, high ones colour 0
}

TEST_F(VgaTest, WriteMode0WithSetResetRotateFunctionAndMasks) {
    struct Case {
        const char* what;
        uint8_t setReset, enable, rotateFunction, bitMask, mapMask;
        uint8_t data;
        uint32_t expected;  // planes at the target, plane 0 in the low byte
    };
    const uint32_t latch = 0xF0CC33AA;
    for (const Case& c : {
             Case{"replace", 0, 0, 0x00, 0xFF, 0x0F, 0x5A, 0x5A5A5A5A},
             Case{"map mask keeps planes 1 and 3", 0, 0, 0x00, 0xFF, 0x05, 0x5A, 0x115A115A},
             Case{"bit mask takes the latches", 0, 0, 0x00, 0x0F, 0x0F, 0x00, 0xF0C030A0},
             Case{"rotate right by 4", 0, 0, 0x04, 0xFF, 0x0F, 0x12, 0x21212121},
             Case{"AND", 0, 0, 0x08, 0xFF, 0x0F, 0x0F, latch & 0x0F0F0F0F},
             Case{"OR", 0, 0, 0x10, 0xFF, 0x0F, 0x0F, latch | 0x0F0F0F0F},
             Case{"XOR", 0, 0, 0x18, 0xFF, 0x0F, 0xFF, ~latch},
             Case{"set/reset on enabled planes", 0x05, 0x0F, 0x00, 0xFF, 0x0F, 0x12, 0x00FF00FF},
             Case{"set/reset on planes 0 and 1 only", 0x0F, 0x03, 0x00, 0xFF, 0x0F, 0x12,
                  0x1212FFFF},
             Case{"set/reset through the bit mask", 0x0F, 0x0F, 0x00, 0x81, 0x0F, 0x00, 0xF1CDB3AB},
         }) {
        setPlanes(0, latch);
        setPlanes(500, 0x11111111);
        mapMask(0x0F);
        a->read(0);
        gc(0, c.setReset);
        gc(1, c.enable);
        gc(3, c.rotateFunction);
        gc(8, c.bitMask);
        mapMask(c.mapMask);
        a->write(500, c.data);
        EXPECT_EQ(planesAt(500), c.expected) << c.what;
        gc(0, 0);
        gc(1, 0);
        gc(3, 0);
        gc(8, 0xFF);
    }
}

TEST_F(VgaTest, WriteMode1CopiesTheLatchesThroughTheMapMask) {
    setPlanes(7, 0x44332211);
    setPlanes(9, 0xEEEEEEEE);
    gc(5, 0x01);
    gc(8, 0x00);  // the bit mask takes no part
    gc(3, 0x18);  // nor does the function
    a->read(7);
    mapMask(0x0B);
    a->write(9, 0x00);
    EXPECT_EQ(planesAt(9), 0x44EE2211u);
}

TEST_F(VgaTest, WriteMode3MasksTheSetResetColourWithRotatedData) {
    setPlanes(3, 0x00000000);
    gc(0, 0x0C);  // colour 12
    gc(1, 0x00);  // enable set/reset does not matter in write mode 3
    gc(5, 0x03);
    gc(8, 0xF0);
    gc(3, 0x01);  // rotate right by one: 0x0F becomes 0x87
    a->read(3);
    a->write(3, 0x0F);
    // Mask 0xF0 & 0x87 = 0x80: only the leftmost pixel takes colour 12.
    EXPECT_EQ(planesAt(3), 0x80800000u);
}

TEST_F(VgaTest, FillIsARunOfWritesAndWrapsAt64KiB) {
    struct Case {
        const char* what;
        uint8_t gcIndex, gcValue, mapMask;
    };
    // The plain store takes the fast way; every other setting must give what single writes give.
    for (const Case& c : {
             Case{"plain store", 8, 0xFF, 0x0F},
             Case{"plain store on planes 1 and 2", 8, 0xFF, 0x06},
             Case{"bit mask", 8, 0x3C, 0x0F},
             Case{"XOR", 3, 0x18, 0x0F},
             Case{"rotate", 3, 0x03, 0x0F},
             Case{"set/reset", 1, 0x05, 0x0F},
             Case{"write mode 2", 5, 0x02, 0x0F},
         }) {
        auto prepare = [&](Adapter& x) {
            x.setMode(Mode::Planar16);
            for (int k = 0; k < 4; ++k)
                for (int i = 0; i < 40; ++i) {
                    x.plane(k)[static_cast<uint16_t>(0xFFF0 + i)] =
                        static_cast<uint8_t>(i * 7 + k * 50);
                }
            x.out16(0x3CE, static_cast<uint16_t>(0x0F00 | 0));  // set/reset colour 15
            x.out16(0x3CE, static_cast<uint16_t>(c.gcValue << 8 | c.gcIndex));
            x.out16(0x3C4, static_cast<uint16_t>(c.mapMask << 8 | 2));
            x.read(0xFFF0);  // latches
        };
        auto single = std::make_unique<Adapter>();
        prepare(*single);
        for (uint16_t k = 0; k < 30; ++k) single->write(static_cast<uint16_t>(0xFFF8 + k), 0xA5);
        prepare(*a);
        const uint64_t before = a->generation();
        a->fill(0xFFF8, 30, 0xA5);  // 8 bytes at the end, 22 from offset 0
        EXPECT_GT(a->generation(), before) << c.what;
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 40; ++i) {
                const uint16_t at = static_cast<uint16_t>(0xFFF0 + i);
                EXPECT_EQ(a->plane(k)[at], single->plane(k)[at])
                    << c.what << ", plane " << k << ", offset " << at;
            }
    }
}

TEST_F(VgaTest, ReadMapSelectAndReadMode1) {
    setPlanes(40, 0x0F3355AA);
    for (uint8_t k = 0; k < 4; ++k) {
        gc(4, k);
        EXPECT_EQ(a->read(40), static_cast<uint8_t>(0x0F3355AA >> (8 * k)));
    }
    // Pixels of byte 40, left to right: colours 1, 2, 5, 6, 9, 10, 13, 14.
    struct Case {
        uint8_t compare, dontCare, expected;
    };
    gc(5, 0x08);
    for (Case c : {Case{0x05, 0x0F, 0x20},
                   {0x0E, 0x0F, 0x01},
                   {0x01, 0x01, 0xAA},
                   {0x02, 0x03, 0x55},
                   {0x08, 0x08, 0x0F},
                   {0x00, 0x00, 0xFF}}) {
        gc(2, c.compare);
        gc(7, c.dontCare);
        EXPECT_EQ(a->read(40), c.expected) << int(c.compare) << "/" << int(c.dontCare);
    }
}

TEST_F(VgaTest, DacIndicesAdvanceEveryThirdValueAndWrap) {
    a->out8(0x3C8, 254);
    for (uint8_t v : {1, 2, 3, 4, 5, 6, 7, 8, 0xFF}) a->out8(0x3C9, v);
    EXPECT_EQ(a->dac()[3 * 254], 1);
    EXPECT_EQ(a->dac()[3 * 255 + 2], 6);
    EXPECT_EQ(a->dac()[0], 7);     // after entry 255 comes entry 0
    EXPECT_EQ(a->dac()[2], 0x3F);  // six bits
    EXPECT_EQ(a->in8(0x3C8), 1);   // three whole entries written

    a->out8(0x3C7, 255);
    EXPECT_EQ(a->in8(0x3C7), 0x03);
    for (int v : {4, 5, 6, 7, 8, 0x3F}) EXPECT_EQ(a->in8(0x3C9), v);
    EXPECT_EQ(a->in8(0x3C9), a->dac()[3]);  // on to entry 1
}

TEST_F(VgaTest, AttributeFlipFlopAndPaletteAddressSource) {
    vga::Frame f;
    a->render(f, 0);
    const uint32_t black = f.pixels[0];
    EXPECT_EQ(black, 0xFF000000u);
    setPlanes(0, 0x000000FF);  // eight pixels of colour 1
    a->render(f, 0);
    EXPECT_EQ(f.pixels[0], 0xFF0000AAu);

    a->in8(0x3DA);
    a->out8(0x3C0, 0x01);  // index 1, picture off
    a->out8(0x3C0, 0x3F);  // palette register 1 := white
    EXPECT_FALSE(a->pictureOn());
    EXPECT_EQ(a->in8(0x3C1), 0x3F);
    a->render(f, 0);
    EXPECT_EQ(f.pixels[0], black);
    EXPECT_EQ(f.pixels[639 * 480 / 2], black);

    a->out8(0x3C0, 0x20);  // index again: picture on
    EXPECT_TRUE(a->pictureOn());
    a->render(f, 0);
    EXPECT_EQ(f.pixels[0], 0xFFFFFFFFu);

    // The index write above left the flip-flop at data; reading 0x3DA puts it back to index.
    a->in8(0x3DA);
    a->out8(0x3C0, 0x03);  // index 3, picture off: not palette register 0 := 3
    EXPECT_EQ(a->attributePalette()[0], 0);
    EXPECT_FALSE(a->pictureOn());
}

TEST_F(VgaTest, ColoursGoThroughPaletteAndWidenedDac) {
    struct Case {
        uint8_t value;
        uint32_t component;
    };
    for (Case c : {Case{0, 0x00}, {1, 0x04}, {0x15, 0x55}, {0x2A, 0xAA}, {0x3F, 0xFF}}) {
        a->out8(0x3C8, 0x3E);  // palette register 14 shows DAC entry 0x3E
        a->out8(0x3C9, c.value);
        a->out8(0x3C9, 0);
        a->out8(0x3C9, 0x3F);
        setPlanes(80, 0x0F0F0F00);  // pixels 4..7 of row 1: colour 14
        vga::Frame f;
        a->render(f, 0);
        EXPECT_EQ(f.pixels[640 + 4], 0xFF0000FFu | c.component << 16) << int(c.value);
        EXPECT_EQ(f.pixels[640 + 3], 0xFF000000u);
    }
}

// What the text window relies on: display start 25520 puts video row 319 at the top.
TEST_F(VgaTest, DisplayStartSelectsTheTopVideoRow) {
    for (int row = 0; row < 819; ++row) {
        const uint16_t o = static_cast<uint16_t>(row * 80);
        a->plane(0)[o] = static_cast<uint8_t>(row);
        a->plane(1)[o] = static_cast<uint8_t>(row >> 8);
    }
    a->out16(0x3D4, 0x630C);  // 25520 = 0x63B0
    a->out16(0x3D4, 0xB00D);
    ASSERT_EQ(a->displayStart(), 25520);
    // Make every colour distinct in red: DAC entry c = (c, 0, 0), palette identity.
    for (int c = 0; c < 16; ++c) {
        a->in8(0x3DA);
        a->out8(0x3C0, static_cast<uint8_t>(c));
        a->out8(0x3C0, static_cast<uint8_t>(c));
        a->out8(0x3C8, static_cast<uint8_t>(c));
        a->out8(0x3C9, static_cast<uint8_t>(c));
        a->out8(0x3C9, 0);
        a->out8(0x3C9, 0);
    }
    a->out8(0x3C0, 0x20);
    vga::Frame f;
    a->render(f, 0);
    for (int y : {0, 1, 100, 479}) {
        const int row = 319 + y;
        for (int x = 0; x < 8; ++x) {
            const int bit = 7 - x;
            const int c = ((row >> bit) & 1) | (((row >> 8) >> bit) & 1) << 1;
            EXPECT_EQ((f.pixels[y * 640 + x] >> 16) & 0xFF, (c << 2 | c >> 4) & 0xFFu)
                << "screen row " << y << " x " << x;
        }
    }
}

TEST_F(VgaTest, VideoOffsetsWrapAt64KiB) {
    // Processor offsets are 16-bit: the byte after 0xFFFF is 0.
    a->write(static_cast<uint16_t>(0xFFFF + 1), 0x81);
    EXPECT_EQ(a->plane(0)[0], 0x81);
    a->write(0xFFFF, 0x42);
    EXPECT_EQ(a->plane(3)[0xFFFF], 0x42);
    // A display start near the end shows the end of memory, then offset 0 onwards.
    setPlanes(0xFFFF, 0x00000001);  // last pixel of the first screen row (start 0xFFB0)
    setPlanes(0x0000, 0x00000080);  // first pixel of the second screen row
    a->out16(0x3D4, 0xFF0C);
    a->out16(0x3D4, 0xB00D);
    vga::Frame f;
    a->render(f, 0);
    EXPECT_EQ(f.pixels[639], 0xFF0000AAu);
    EXPECT_EQ(f.pixels[640], 0xFF0000AAu);
    EXPECT_EQ(f.pixels[641], 0xFF000000u);
}

TEST_F(VgaTest, LinearModeShowsPixelsThroughTheDacAndPixelMask) {
    a->setMode(Mode::Linear256);
    a->linear()[640 * 2 + 3] = 0xC4;
    a->out8(0x3C8, 0xC4);
    a->out8(0x3C9, 0x3F);
    a->out8(0x3C9, 0x00);
    a->out8(0x3C9, 0x15);
    vga::Frame f;
    a->render(f, 0);
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 480);
    EXPECT_EQ(f.pixels[640 * 2 + 3], 0xFFFF0055u);
    a->out8(0x3C6, 0x0F);  // entry 0xC4 & 0x0F = 4: red of the CGA colours
    a->render(f, 0);
    EXPECT_EQ(f.pixels[640 * 2 + 3], 0xFFAA0000u);
}

struct TextTest : VgaTest {
    void SetUp() override { a->setMode(Mode::Text80x25); }
    void put(int row, int col, uint8_t ch, uint8_t attr) {
        a->text()[2 * (row * 80 + col)] = ch;
        a->text()[2 * (row * 80 + col) + 1] = attr;
        a->touch();
    }
    static uint32_t at(const vga::Frame& f, int x, int y) { return f.pixels[y * 720 + x]; }
};

TEST_F(TextTest, CellsAreNineDotsWideAndOnlyLineCharactersFillTheNinth) {
    a->out16(0x3D4, 0x200A);  // cursor off
    struct Case {
        uint8_t ch;
        bool ninthRepeats;
    };
    // 0xDB, 0xC4 and 0xDF lie in 0xC0..0xDF; 0xB2 and 0xB3 have ink in their eighth column too
    // but lie outside.
    for (Case c : {Case{0xDB, true}, {0xC4, true}, {0xDF, true}, {0xB2, false}, {0xB3, false}}) {
        put(2, 5, c.ch, 0x1E);  // yellow on blue
        vga::Frame f;
        a->render(f, 0);
        ASSERT_EQ(f.width, 720);
        ASSERT_EQ(f.height, 400);
        const uint32_t yellow = 0xFFFFFF55u, blue = 0xFF0000AAu;
        const auto glyph = fonts::glyph8x16(c.ch);
        for (int r = 0; r < 16; ++r) {
            const int y = 2 * 16 + r;
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(at(f, 5 * 9 + i, y), (glyph[r] & (0x80 >> i)) ? yellow : blue);
            const bool ninth = c.ninthRepeats && (glyph[r] & 1);
            EXPECT_EQ(at(f, 5 * 9 + 8, y), ninth ? yellow : blue)
                << std::hex << int(c.ch) << " row " << r;
        }
    }
}

TEST_F(TextTest, BlinkingCellsAndCursorFollowTheFrameCount) {
    put(0, 0, 0xDB, 0x9C);  // blinking light red on blue
    a->setCursor(1, 2);
    const int64_t frame = a->refreshPeriod();
    vga::Frame f;
    a->render(f, 0);
    EXPECT_EQ(at(f, 0, 0), 0xFFFF5555u);
    a->render(f, 16 * frame);  // blink-off phase: the background colour
    EXPECT_EQ(at(f, 0, 0), 0xFF0000AAu);
    a->render(f, 32 * frame);
    EXPECT_EQ(at(f, 0, 0), 0xFFFF5555u);

    // Underline cursor on scan lines 13 and 14 of its cell, on for 8 frames, off for 8.
    const uint32_t grey = 0xFFAAAAAAu, black = 0xFF000000u;
    a->render(f, 0);
    EXPECT_EQ(at(f, 2 * 9, 16 + 12), black);
    EXPECT_EQ(at(f, 2 * 9, 16 + 13), grey);
    EXPECT_EQ(at(f, 2 * 9 + 8, 16 + 14), grey);
    EXPECT_EQ(at(f, 2 * 9, 16 + 15), black);
    a->render(f, 8 * frame);
    EXPECT_EQ(at(f, 2 * 9, 16 + 13), black);

    const uint64_t g = a->generation();
    EXPECT_FALSE(a->needsFrame(g, 0, 7 * frame));
    EXPECT_TRUE(a->needsFrame(g, 0, 8 * frame));    // the cursor goes off
    EXPECT_TRUE(a->needsFrame(g, 0, 16 * frame));   // cursor on again, but the cell blinks off
    EXPECT_FALSE(a->needsFrame(g, 0, 32 * frame));  // both as they were
    a->out16(0x3D4, 0x200A);                        // cursor off
    EXPECT_FALSE(a->needsFrame(a->generation(), 0, 8 * frame));
    EXPECT_TRUE(a->needsFrame(a->generation(), 0, 16 * frame));
    put(0, 0, 0xDB, 0x1C);  // nothing blinks any more
    EXPECT_FALSE(a->needsFrame(a->generation(), 0, 16 * frame));
    EXPECT_TRUE(a->needsFrame(g, 0, 0));  // the generation moved on
}

// Drawing only what blinks gives the same picture as drawing everything, through every phase
// of the cursor and the blinking cells, with the cursor moved and the screen written between.
TEST_F(VgaTest, RedrawingOnlyWhatBlinksGivesTheWholePicture) {
    a->setMode(Mode::Text80x25);
    auto cells = a->text();
    for (int i = 0; i < 2000; ++i) {
        cells[2 * i] = static_cast<uint8_t>('A' + i % 26);
        cells[2 * i + 1] = static_cast<uint8_t>(i % 7 == 0 ? 0x9E : 0x17);  // some blink
    }
    a->touch();
    a->setCursor(3, 5);
    const int64_t frame = a->refreshPeriod();
    vga::Frame kept, whole;
    a->render(kept, 0);
    uint64_t gen = a->generation();
    int64_t since = 0;
    for (int64_t t = frame; t <= 70 * frame; t += frame) {
        if (t == 20 * frame) a->setCursor(10, 79);
        if (t == 41 * frame) {
            cells[2 * 100] = 'x';
            a->touch();
        }
        a->renderSince(kept, t, gen, since);
        gen = a->generation();
        since = t;
        a->render(whole, t);
        ASSERT_EQ(kept.pixels, whole.pixels) << "frame " << t / frame;
    }
}

TEST_F(VgaTest, GraphicsNeedFramesOnlyWhenSomethingChanged) {
    const uint64_t g = a->generation();
    EXPECT_FALSE(a->needsFrame(g, 0, 10'000'000));
    gc(8, 0x0F);  // registers that do not change the picture
    mapMask(0x03);
    a->read(5);
    EXPECT_FALSE(a->needsFrame(g, 0, 0));
    for (auto change : std::initializer_list<void (*)(Adapter&)>{
             [](Adapter& v) { v.write(5, 1); },
             [](Adapter& v) { v.out8(0x3C9, 1); },
             [](Adapter& v) { v.out16(0x3D4, 0x010C); },
             [](Adapter& v) {
                 v.in8(0x3DA);
                 v.out8(0x3C0, 0x00);
             },
         }) {
        const uint64_t before = a->generation();
        change(*a);
        EXPECT_TRUE(a->needsFrame(before, 0, 0));
    }
}

TEST_F(VgaTest, RetraceFollowsTheRefreshOnTheRuntimeClock) {
    struct Case {
        Mode mode;
        int64_t period;
    };
    for (Case c : {Case{Mode::Planar16, 16667}, {Mode::Text80x25, 14286}}) {
        a->setMode(c.mode);
        ASSERT_EQ(a->refreshPeriod(), c.period);
        // Sample one frame and measure the retrace pulse.
        int64_t first = -1, length = 0;
        for (int64_t t = c.period; t < 2 * c.period; ++t) {
            if (a->inRetrace(t)) {
                if (first < 0) first = t;
                ++length;
            }
        }
        EXPECT_GE(length, 500);
        EXPECT_LE(length, 1000);
        EXPECT_FALSE(a->inRetrace(first - 1));
        EXPECT_TRUE(a->inRetrace(first + length - 1));
        EXPECT_FALSE(a->inRetrace(first + length));
        EXPECT_EQ(a->nextRetrace(c.period + 5), first);
        EXPECT_EQ(a->nextRetrace(first + 3), first + 3);
        // Display disabled throughout the retrace, and at times during the picture too.
        EXPECT_EQ(a->inputStatus(first) & 0x09, 0x09);
    }
}

TEST_F(VgaTest, PortReadsOfTheStatusRegisterArePollPoints) {
    EXPECT_EQ(&adapter(), a);
    rt.pollStep = 100;
    // A retrace wait loop as the programs write it ends within a frame of program time.
    while (in8(0x3DA) & 0x08) {
    }
    while (!(in8(0x3DA) & 0x08)) {
    }
    EXPECT_LE(rt.now(), 2 * a->refreshPeriod());
    EXPECT_TRUE(a->inRetrace(rt.now()));
    // Writes are work: they end an idle stretch.
    platform::g_idlePolls = 5;
    out16(0x3CE, 0x0205);
    EXPECT_EQ(platform::g_idlePolls, 0u);
    EXPECT_EQ(a->graphics(5), 0x02);
    platform::g_idlePolls = 5;
    out16(0x3CE, 0x0005);
    poke(0, 0x33);
    EXPECT_EQ(peek(0), 0x33);
}

TEST(VgaBios, FontCallPointsAtTheRomGlyphs) {
    auto info = bios::fontInfo(2);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->bytesPerGlyph, 14);
    auto info16 = bios::fontInfo(6);
    ASSERT_TRUE(info16);
    EXPECT_EQ(info16->bytesPerGlyph, 16);
    EXPECT_FALSE(bios::fontInfo(0x42));
    for (int c : {0x00, 0x20, 0x41, 0xB0, 0xC9, 0xE1, 0xFF}) {
        for (int r = 0; r < 14; ++r) {
            const uint16_t off = static_cast<uint16_t>(info->address.offset + 14 * c + r);
            EXPECT_EQ(bios::peekRom(info->address.segment, off), fonts::glyph8x14(c)[r]);
        }
        for (int r = 0; r < 16; ++r) {
            const uint16_t off = static_cast<uint16_t>(info16->address.offset + 16 * c + r);
            EXPECT_EQ(bios::peekRom(info16->address.segment, off), fonts::glyph8x16(c)[r]);
        }
    }
    // Outside the ROM nothing answers.
    EXPECT_EQ(bios::peekRom(0xB000, 0x0000), 0xFF);
    EXPECT_EQ(bios::peekRom(info->address.segment, 0xFFFF), 0xFF);
}

TEST(VgaBios, GlyphTablesCoverCodePage437) {
    auto blank = [](std::span<const uint8_t> g) {
        return std::all_of(g.begin(), g.end(), [](uint8_t b) { return b == 0; });
    };
    for (int c = 0; c < 256; ++c) {
        const bool space = c == 0x00 || c == 0x20 || c == 0xFF;  // 0xFF is the no-break space
        EXPECT_EQ(blank(fonts::glyph8x14(c)), space) << c;
        EXPECT_EQ(blank(fonts::glyph8x16(c)), space) << c;
    }
    // The full block fills its cell; the line characters reach the cell's edges.
    for (uint8_t b : fonts::glyph8x14(0xDB)) EXPECT_EQ(b, 0xFF);
    EXPECT_EQ(fonts::glyph8x16(0xC4)[7] | fonts::glyph8x16(0xC4)[8], 0xFF);
    // Double lines line up between the characters that join: ║ and ╢, ╗ and ╖.
    EXPECT_EQ(fonts::glyph8x14(0xBA)[0], fonts::glyph8x14(0xB6)[0]);
    EXPECT_EQ(fonts::glyph8x14(0xBA)[13], fonts::glyph8x14(0xBB)[13]);
    EXPECT_EQ(fonts::glyph8x14(0xBA)[13], fonts::glyph8x14(0xB7)[13]);
}

}  // namespace
}  // namespace vga
