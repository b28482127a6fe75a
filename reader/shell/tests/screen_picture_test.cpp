// The main-screen picture loader on the adapter: a whole picture byte for byte with its palette,
// runs split across chunks, the count byte 0xC0, rows past the visible screen, the adapter state
// it leaves, and hostile files that must never reach outside video memory.
#include "reader/shell/screen_picture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "reader/shell/shell_state.h"
#include "reader/shell/tests/shell_bench.h"

namespace nk96::shell {
namespace {

using namespace test;

class ScreenPicture : public ::testing::Test {
  protected:
    Drive drive;
    TestPc pc{drive.root};

    void SetUp() override {
        ResetShellState();
        planarScreen();
        noise(adapter());
        // Colour 0 has something of its own that the loader must keep.
        vga::out8(0x3C8, 0);
        for (uint8_t v : {11, 22, 33}) vga::out8(0x3C9, v);
        vga::in8(0x3DA);
        vga::out8(0x3C0, 0);
        vga::out8(0x3C0, 6);
        vga::out8(0x3C0, 0x20);
    }
    void TearDown() override { ResetShellState(); }

    vga::Adapter& adapter() { return pc.adapter(); }

    void load(const Bytes& file) {
        drive.put("Zwischli.dat", file);
        ShowScreenPicture("data\\Zwischli.dat");
    }

    // Map mask 0x0F, display start 0, write mode 0, bit mask 0xFF.
    void expectFinalState() {
        EXPECT_EQ(adapter().sequencer(2), 0x0F);
        EXPECT_EQ(adapter().displayStart(), 0);
        EXPECT_EQ(adapter().graphics(5), 0x00);
        EXPECT_EQ(adapter().graphics(8), 0xFF);
        EXPECT_TRUE(platform::interruptsEnabled());
    }
    void expectColourZeroKept() {
        EXPECT_EQ(adapter().dac()[0], 11);
        EXPECT_EQ(adapter().dac()[1], 22);
        EXPECT_EQ(adapter().dac()[2], 33);
        EXPECT_EQ(adapter().attributePalette()[0], 6);
    }
    // Video rows [from, to) of every plane hold these bytes (row-major, 80 per plane line).
    void expectRows(const Planes& rows, int from, int to) {
        for (int k = 0; k < 4; ++k)
            for (int y = from; y < to; ++y)
                for (int b = 0; b < 80; ++b) {
                    size_t at = static_cast<size_t>(y) * 80 + static_cast<size_t>(b);
                    ASSERT_EQ(adapter().plane(k)[at & 0xFFFF], rows[k][at])
                        << "plane " << k << " row " << y << " byte " << b;
                }
    }
};

TEST_F(ScreenPicture, WholePictureWithItsPaletteAndColourZeroUntouched) {
    Picture16 p = bandPicture();
    p.palette[5] = {255, 3, 252};
    load(pcxFile(p));
    expectRows(p.planes, 0, 480);
    for (int c = 1; c < 16; ++c) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(adapter().dac()[3 * c + k], p.palette[c][k] >> 2);
        EXPECT_EQ(adapter().attributePalette()[c], c);
    }
    EXPECT_EQ(adapter().dac()[15], 63);  // 255 / 4
    EXPECT_EQ(adapter().dac()[16], 0);   // 3 / 4
    EXPECT_EQ(adapter().dac()[17], 63);  // 252 / 4
    expectColourZeroKept();
    EXPECT_TRUE(adapter().pictureOn());
    expectFinalState();
    // After the last row: row 480, plane 0.
    EXPECT_EQ(shellState().Picture.WriteOffset, 38400);
    EXPECT_EQ(shellState().Picture.PlaneBit, 1);
    EXPECT_EQ(shellState().Picture.LineEnd, 38480);
}

TEST_F(ScreenPicture, RowsBeyondTheScreenGoOnIntoVideoMemoryBelowIt) {
    Picture16 p = bandPicture(482);
    load(pcxFile(p));
    expectRows(p.planes, 0, 482);
    EXPECT_EQ(shellState().Picture.WriteOffset, 482 * 80);
    expectFinalState();
}

TEST_F(ScreenPicture, ACountByteEndingAChunkTakesItsValueFromTheNext) {
    // 4999 literal bytes, then a run of 11 x 0x2A whose count byte is the chunk's last byte.
    Bytes data(4999);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 0xC0);
    data.push_back(0xCB);
    data.push_back(0x2A);
    Bytes file = pcxHeader({});
    file.insert(file.end(), data.begin(), data.end());
    load(file);
    // 4999 + 11 = 5010 bytes: plane lines of 80 fill in order plane 0..3, row by row.
    for (size_t n = 0; n < 5010; ++n) {
        size_t line = n / 80, row = line / 4, plane = line % 4;
        uint8_t v = n < 4999 ? data[n] : 0x2A;
        ASSERT_EQ(adapter().plane(static_cast<int>(plane))[row * 80 + n % 80], v) << n;
    }
    EXPECT_EQ(shellState().Picture.PendingCount, 0);
}

TEST_F(ScreenPicture, DecoderKeepsAPendingCountBetweenChunksAndCountZeroWritesNothing) {
    PictureLoader& d = shellState().Picture;
    d = PictureLoader{};
    vga::out16(0x3C4, 0x0102);  // plane 0 only, as the loader starts
    Planes before = planesOf(adapter());
    // 0xC0 0x77: a run of nothing that uses up its value; 0x41 a literal; 0xC3 at the end.
    const uint8_t first[] = {0xC0, 0x77, 0x41, 0xC3};
    std::copy(std::begin(first), std::end(first), d.Chunk.begin());
    DecodePictureChunk(4);
    EXPECT_EQ(d.PendingCount, 3);
    EXPECT_EQ(d.WriteOffset, 1);
    d.Chunk[0] = 0x55;
    DecodePictureChunk(1);
    EXPECT_EQ(d.PendingCount, 0);
    EXPECT_EQ(d.WriteOffset, 4);
    Planes expected = before;
    expected[0][0] = 0x41;
    expected[0][1] = expected[0][2] = expected[0][3] = 0x55;
    EXPECT_TRUE(planesOf(adapter()) == expected);
    vga::out16(0x3C4, 0x0F02);
}

TEST_F(ScreenPicture, ARunAcrossAPlaneLineKeepsWritingTheSamePlane) {
    // 0xFF 0x99 twice: 126 bytes into plane 0; the line end (80) is passed, never met.
    Bytes file = pcxHeader({});
    for (int i = 0; i < 2; ++i) file.insert(file.end(), {0xFF, 0x99});
    file.insert(file.end(), {0xC2, 0x11});  // 128: still plane 0
    Planes before = planesOf(adapter());
    load(file);
    Planes after = planesOf(adapter());
    for (size_t i = 0; i < 128; ++i) EXPECT_EQ(after[0][i], i < 126 ? 0x99 : 0x11) << i;
    for (int k = 1; k < 4; ++k) EXPECT_TRUE(after[k] == before[k]) << "plane " << k;
    EXPECT_EQ(shellState().Picture.PlaneBit, 1);
    expectFinalState();
}

TEST_F(ScreenPicture, FarTooManyRowsWrapAroundInsideVideoMemory) {
    // 1000 rows of 4 plane lines, each line one value: offsets wrap at 64 KiB (row 819 straddles
    // the end), so the last rows written lie over the first ones.
    Bytes file = pcxHeader({});
    for (int y = 0; y < 1000; ++y)
        for (int k = 0; k < 4; ++k)
            file.insert(file.end(), {0xC0 + 40, static_cast<uint8_t>((y * 4 + k) % 0xC0), 0xC0 + 40,
                                     static_cast<uint8_t>((y * 4 + k) % 0xC0)});
    load(file);
    for (int k = 0; k < 4; ++k) {
        Bytes expected(65536);
        for (int y = 0; y < 1000; ++y)
            for (int b = 0; b < 80; ++b)
                expected[static_cast<size_t>(y * 80 + b) & 0xFFFF] =
                    static_cast<uint8_t>((y * 4 + k) % 0xC0);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), adapter().plane(k).begin()))
            << "plane " << k;
    }
    expectFinalState();
}

TEST_F(ScreenPicture, TruncatedFilesKeepWhatCameAndStillSetThePalette) {
    Picture16 p = bandPicture();
    Bytes whole = pcxFile(p);
    // Cut inside the data: the rows decoded so far are there, the palette is set.
    Bytes cut(whole.begin(), whole.begin() + 128 + 3000);
    cut.push_back(0xC5);  // a count byte with no value after it
    load(cut);
    expectRows(p.planes, 0, 2);
    EXPECT_EQ(adapter().dac()[3], p.palette[1][0] >> 2);
    EXPECT_TRUE(adapter().pictureOn());
    expectFinalState();

    // Cut inside the header: nothing is decoded; the header buffer keeps the rest of the last
    // header read (the count is not checked).
    Planes before = planesOf(adapter());
    load(Bytes(whole.begin(), whole.begin() + 40));
    EXPECT_TRUE(planesOf(adapter()) == before);
    EXPECT_EQ(adapter().dac()[3 * 15], p.palette[15][0] >> 2);
    expectFinalState();
    expectColourZeroKept();
}

TEST_F(ScreenPicture, AMissingFileLeavesMemoryAndPaletteButTurnsTheScreenBackOn) {
    Planes before = planesOf(adapter());
    auto dac = adapter().dac();
    ShowScreenPicture("data\\Zwischli.dat");
    EXPECT_TRUE(planesOf(adapter()) == before);
    EXPECT_EQ(adapter().dac(), dac);
    EXPECT_TRUE(adapter().pictureOn());
    expectFinalState();
}

}  // namespace
}  // namespace nk96::shell
