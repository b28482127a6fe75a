// The three text operations and the plane helpers against a model of the planar screen built
// from the ROM font: every pixel of all four planes is compared, over a screen of noise, and
// the adapter must be back in its resting state after each call.
#include "reader/screen/text_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/cp437.h"
#include "reader/shell/tests/shell_bench.h"

namespace nk96::screen {
namespace {

using namespace nk96::shell::test;

// What each operation should do, pixel by pixel.
void modelTransparent(Planes& p, int x, int y, int colour, const std::string& text) {
    // Each character takes an 8-pixel cell starting at pixel x + 8i, at any bit position, with 14
    // ROM glyph rows; bit 7 of a row is the leftmost pixel. Only ink pixels are set, and spaces
    // are skipped outright.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') continue;
        for (int r = 0; r < 14; ++r)
            for (int b = 0; b < 8; ++b)
                if ((romGlyphRow(static_cast<uint8_t>(text[i]), r) >> (7 - b)) & 1)
                    setPixel(p, x + 8 * static_cast<int>(i) + b, y + r, colour & 15);
    }
}
// Here `column` counts bytes, so cell i covers pixels 8*(column + i) .. +7, and every non-ink
// pixel becomes 0: the whole 8x14 cell is overwritten.
void modelOpaque(Planes& p, int column, int y, int colour, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        for (int r = 0; r < 14; ++r)
            for (int b = 0; b < 8; ++b) {
                bool ink = (romGlyphRow(static_cast<uint8_t>(text[i]), r) >> (7 - b)) & 1;
                setPixel(p, 8 * (column + static_cast<int>(i)) + b, y + r, ink ? colour & 15 : 0);
            }
}
// Part 2 inks rows `rows`..13 and any other part inks rows 0..rows-1, while the rest of the cell
// is still cleared to 0. For example, part 2 with rows 5 inks rows 5..13, and part 1 with rows 5
// inks rows 0..4.
void modelClipped(Planes& p, int column, int y, int part, int rows, int colour,
                  const std::string& text) {
    int from = part == 2 ? rows : 0;
    int to = part == 2 ? 14 : rows;
    for (size_t i = 0; i < text.size(); ++i)
        for (int r = 0; r < 14; ++r)
            for (int b = 0; b < 8; ++b) {
                bool ink = r >= from && r < to &&
                           ((romGlyphRow(static_cast<uint8_t>(text[i]), r) >> (7 - b)) & 1);
                setPixel(p, 8 * (column + static_cast<int>(i)) + b, y + r, ink ? colour & 15 : 0);
            }
}

class TextDrawing : public ::testing::Test {
  protected:
    Drive drive;
    TestPc pc{drive.root};

    // The font is loaded after the state reset so that FontSegment and GlyphOffsets are set. The
    // noise comes last, so that any pixel wrongly kept, cleared or set shows up in the comparison.
    void SetUp() override {
        pc.adapter().setMode(vga::Mode::Planar16);
        ResetTextState();
        LoadRomFont();
        noise(pc.adapter());
    }
    void TearDown() override { ResetTextState(); }

    Planes planes() { return planesOf(pc.adapter()); }
    // Writes a saved state straight into plane memory, so that one test can run two operations
    // over the same background.
    void load(const Planes& p) {
        for (int k = 0; k < 4; ++k)
            std::copy(p[k].begin(), p[k].end(), pc.adapter().plane(k).begin());
        pc.adapter().touch();
    }

    // Write mode 0, read mode 0, replace, bit mask 0xFF, all planes, interrupts on.
    void expectResting() {
        // Graphics register 5 is the mode register, 3 selects the data rotate and function, and 8
        // is the bit mask; sequencer register 2 is the map mask.
        const vga::Adapter& a = pc.adapter();
        EXPECT_EQ(a.graphics(5), 0x00);
        EXPECT_EQ(a.graphics(3), 0x00);
        EXPECT_EQ(a.graphics(8), 0xFF);
        EXPECT_EQ(a.sequencer(2), 0x0F);
        EXPECT_TRUE(platform::interruptsEnabled());
    }
};

TEST_F(TextDrawing, RomFontOffsetsStepByFourteen) {
    auto info = vga::bios::fontInfo(2);
    ASSERT_TRUE(info);
    EXPECT_EQ(textState().FontSegment, info->address.segment);
    for (int c : {0, 1, 65, 255})
        EXPECT_EQ(GlyphOffsets[c], static_cast<uint16_t>(info->address.offset + 14 * c));
}

struct Placed {
    int x, y, colour;
    std::string text;
};
const std::vector<Placed> kTexts = {
    {0, 0, 15, "Ab"},
    {3, 100, 4, "Hallo Welt"},      // a space inside; every cell spans two bytes
    {47, 201, 0x1F, "\xDB\xC4 x"},  // x + 1 a multiple of 8; colour 0x1F draws as 15
    {608, 466, 9, "Ende"},          // the last cell ends at column 639 and row 479
    {100, 470, 2, "tief"},          // rows 470..483 reach below the visible screen
};

// `expected` is re-read from the screen each round, so each text is checked over whatever the
// earlier ones left behind.
TEST_F(TextDrawing, DrawTextSetsGlyphPixelsAndKeepsEverythingElse) {
    for (const Placed& t : kTexts) {
        SCOPED_TRACE(t.text);
        Planes expected = planes();
        modelTransparent(expected, t.x, t.y, t.colour, t.text);
        DrawText(static_cast<uint16_t>(t.x), static_cast<uint16_t>(t.y),
                 static_cast<uint16_t>(t.colour), platform::PString(t.text));
        // The comparison covers all four planes in full, including the rows below 480 that the
        // "tief" case reaches.
        EXPECT_TRUE(planes() == expected);
        expectResting();
    }
}

// DrawText touches only ink pixels, so drawing the same text again in the surface colour, 7, must
// restore the surface exactly. "Titel" covers pixels 101..140, inside the painted area 96..199.
TEST_F(TextDrawing, DrawingAgainInTheSurfaceColourLeavesNoTrace) {
    Planes surface = planes();
    for (int y = 200; y < 214; ++y)
        for (int x = 96; x < 200; ++x) setPixel(surface, x, y, 7);
    load(surface);
    DrawText(101, 200, 1, "Titel");
    EXPECT_FALSE(planes() == surface);
    DrawText(101, 200, 7, "Titel");
    EXPECT_TRUE(planes() == surface);
}

TEST_F(TextDrawing, DrawTextOpaqueClearsEachCellAndDrawsTheGlyph) {
    for (const Placed& t : kTexts) {
        SCOPED_TRACE(t.text);
        // The model and the call use the byte column, for example 3 becomes 0, 47 becomes 5 and
        // 608 becomes 76.
        int column = t.x / 8;
        Planes expected = planes();
        modelOpaque(expected, column, t.y, t.colour, t.text);
        DrawTextOpaque(static_cast<uint16_t>(column), static_cast<uint16_t>(t.y),
                       static_cast<uint16_t>(t.colour), platform::PString(t.text));
        EXPECT_TRUE(planes() == expected);
        expectResting();
    }
}

TEST_F(TextDrawing, DrawTextClippedClearsTheBandAndDrawsTheChosenRows) {
    struct Case {
        int part, rows;
    };
    // The cases include the extremes: part 1 with 0 rows only clears the cells, part 2 with 14
    // rows draws no ink, and part 7 takes the same path as part 1 in the model.
    const Case cases[] = {{1, 0}, {1, 5}, {1, 14}, {2, 0}, {2, 5}, {2, 13}, {2, 14}, {7, 3}};
    const std::string text = "Zeile mit \xE1 und g";
    for (Case c : cases) {
        SCOPED_TRACE(testing::Message() << "part " << c.part << " rows " << c.rows);
        // Reseeding with part*100 + rows gives each case its own background, for example 205 for
        // part 2 with 5 rows.
        noise(pc.adapter(), static_cast<uint32_t>(c.part * 100 + c.rows));
        Planes expected = planes();
        modelClipped(expected, 11, 362, c.part, c.rows, 4, text);
        DrawTextClipped(11, 362, static_cast<uint8_t>(c.part), static_cast<uint8_t>(c.rows), 4,
                        platform::PString(text));
        EXPECT_TRUE(planes() == expected);
        expectResting();
    }
}

// Part 1 with all 14 rows inks every glyph row, so the result must equal DrawTextOpaque byte for
// byte over the same noise.
TEST_F(TextDrawing, ClippedWithAllUpperRowsEqualsOpaque) {
    Planes noise = planes();
    DrawTextOpaque(20, 50, 13, "gleich");
    Planes opaque = planes();
    load(noise);
    DrawTextClipped(20, 50, 1, 14, 13, "gleich");
    EXPECT_TRUE(planes() == opaque);
}

TEST_F(TextDrawing, EmptyTextDrawsNothing) {
    Planes before = planes();
    DrawText(5, 5, 15, "");
    DrawTextOpaque(5, 5, 15, "");
    DrawTextClipped(5, 5, 1, 14, 15, "");
    EXPECT_TRUE(planes() == before);
    expectResting();
}

TEST_F(TextDrawing, PutPlanarPixelSetsOnePixel) {
    // (7, 1) is the last pixel of its byte and is set to 0. (639, 800) lies below the visible
    // screen at byte 64079, still inside the 64 KB window.
    for (auto [x, y, colour] : {std::tuple{0, 0, 15}, {7, 1, 0}, {333, 240, 10}, {639, 800, 5}}) {
        Planes expected = planes();
        setPixel(expected, x, y, colour);
        PutPlanarPixel(static_cast<uint16_t>(x), static_cast<uint16_t>(y),
                       static_cast<uint16_t>(colour));
        EXPECT_TRUE(planes() == expected) << x << "," << y;
        expectResting();
    }
}

TEST_F(TextDrawing, CursorBlockIsSavedPlaneByPlaneAndRestoredExactly) {
    Planes before = planes();
    // Offset 19280 is row 241, column 0. At 64700 the block's last byte, 64700 + 880 + 2, wraps to
    // 46, which is why the expected offsets are cast to uint16_t.
    for (uint16_t offset : {uint16_t{0}, uint16_t{19280}, uint16_t{64700}}) {
        SCOPED_TRACE(offset);
        uint8_t buffer[144];
        SaveCursorBlock(buffer, offset);
        // The buffer holds 36 bytes per plane: plane k, row r, byte b sits at k*36 + r*3 + b.
        for (int k = 0; k < 4; ++k)
            for (int r = 0; r < 12; ++r)
                for (int b = 0; b < 3; ++b)
                    ASSERT_EQ(buffer[k * 36 + r * 3 + b],
                              before[k][static_cast<uint16_t>(offset + 80 * r + b)]);
        // expectResting does not check the read map select, so it is checked here, left at the
        // last plane read.
        EXPECT_EQ(pc.adapter().graphics(4), 3);  // read map select left at the last plane
        // Paint over the block, then put it back.
        uint8_t other[144];
        // i*37 truncated to a byte, for example 7 gives 3, makes a pattern that differs from the
        // saved block.
        for (int i = 0; i < 144; ++i) other[i] = static_cast<uint8_t>(i * 37);
        RestoreCursorBlock(other, offset);
        // A spot check of the block's last byte in plane 2, buffer index 107.
        EXPECT_EQ(pc.adapter().plane(2)[static_cast<uint16_t>(offset + 80 * 11 + 2)],
                  other[2 * 36 + 11 * 3 + 2]);
        RestoreCursorBlock(buffer, offset);
        EXPECT_TRUE(planes() == before);
        expectResting();
    }
}

TEST_F(TextDrawing, PlaneBytesMoveBetweenOnePlaneAndTheSelectedPlanes) {
    Planes before = planes();
    std::vector<uint8_t> saved(3360);
    // 3360 bytes of plane 2 starting at 35200 means 42 rows of 80 bytes from row 440.
    ReadPlaneBytes(saved.data(), 35200, 3360, 2);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), before[2].begin() + 35200));
    EXPECT_EQ(pc.adapter().graphics(4), 2);

    std::vector<uint8_t> source(200);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i ^ 0xA5);
    // Writes source[40..119] to offsets 65500 onward under map mask 0x05. From i = 36 the offset
    // wraps to 0, so the last 44 bytes land at 0..43, and planes 1 and 3 must stay as they were.
    WritePlaneBytes(source.data(), 65500, 80, 40, 0x05);  // planes 0 and 2, wrapping at 64 KiB
    Planes expected = before;
    for (int k : {0, 2})
        for (uint16_t i = 0; i < 80; ++i)
            expected[k][static_cast<uint16_t>(65500 + i)] = source[40 + i];
    EXPECT_TRUE(planes() == expected);
    expectResting();
}

}  // namespace
}  // namespace nk96::screen
