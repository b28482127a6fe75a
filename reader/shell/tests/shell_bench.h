// Fixtures for the reader's tests: a drive folder with a data directory, the set-up of the
// 16-colour screen, builders for the data files (16-colour PCX pictures, menu records, setup
// words, scrambled copies) and the bevelled frame as a model. The PC itself is qt_test::TestPc.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/cp437.h"
#include "platform/core/data_scramble.h"
#include "platform/gfx/graph.h"
#include "platform/vga/vga_adapter.h"
#include "platform/vga/vga_bios.h"
#include "testing/files.h"
#include "testing/planar.h"
#include "testing/snapshot_files.h"
#include "testing/temp_dir.h"
#include "testing/test_pc.h"

namespace nk96::shell::test {

namespace fs = std::filesystem;
using qt_test::Bytes;
using qt_test::pixel;
using qt_test::Planes;
using qt_test::planesOf;
using qt_test::setPixel;
using qt_test::TestPc;
using qt_test::VgaSnapshot;

inline Bytes scrambled(Bytes bytes) {
    platform::scrambleBytes(bytes, platform::dataKey());
    return bytes;
}

// A drive folder of its own per test, with an empty data directory.
struct Drive {
    qt_test::TempDir folder{"reader"};
    fs::path root = folder.path;
    Drive() { fs::create_directories(root / "data"); }

    fs::path data(const std::string& name) const { return root / "data" / name; }
    void put(const std::string& name, const Bytes& bytes) const {
        qt_test::writeBytes(data(name), bytes);
    }
    void putScrambled(const std::string& name, const Bytes& plain) const {
        put(name, scrambled(plain));
    }
    // An article file as the issue stores it: scrambled with the data key.
    void putArticle(uint16_t number, const std::string& text) const {
        putScrambled("NK96_" + std::to_string(number) + ".NKT", Bytes(text.begin(), text.end()));
    }
    bool has(const std::string& name) const { return fs::exists(data(name)); }
    Bytes get(const std::string& name) const { return qt_test::readBytes(data(name)); }
};

// A snapshot file of a run; a missing or wrongly sized file fails the test.
inline VgaSnapshot loadSnapshot(const fs::path& file) {
    VgaSnapshot s = VgaSnapshot::load(file);
    if (!s.valid) ADD_FAILURE() << file << " is missing or has the wrong size";
    return s;
}

// 640x480 in 16 colours through the graphics library, as the reader enters it.
inline void planarScreen() {
    ASSERT_GE(gfx::registerBgiDriver(gfx::egaVgaDriver()), 0);
    int driver = gfx::VGA, mode = gfx::VGAHi;
    gfx::initGraph(driver, mode, "");
    ASSERT_EQ(gfx::graphResult(), gfx::grOk);
}
// Every byte of the four planes random, so that each kept or changed bit shows.
inline void noise(vga::Adapter& adapter, uint32_t seed = 96) {
    std::mt19937 rng(seed);
    for (int k = 0; k < 4; ++k)
        for (uint8_t& b : adapter.plane(k)) b = static_cast<uint8_t>(rng());
    adapter.touch();
}

// Glyph row r of character c in the ROM's 8x14 set, read straight from the ROM.
inline uint8_t romGlyphRow(uint8_t c, int r) {
    return vga::bios::peekRom(vga::bios::kRomSegment,
                              static_cast<uint16_t>(vga::bios::kFont8x14Offset + 14 * c + r));
}

// ---- The bevelled frame, as seen from outside in ----

struct FrameArgs {
    int x, y, width, height, top, bottom, left, right;
};

// The colour a frame gives pixel (px, py), or nothing where it leaves the screen alone: outside,
// on the outermost line and in the interior.
inline std::optional<int> frameColour(const FrameArgs& f, int px, int py) {
    const int X = f.x, Y = f.y, R = f.x + f.width, B = f.y + f.height;
    if (px <= X || px >= R || py <= Y || py >= B) return std::nullopt;
    if (px == X + 1 || px == R - 1 || py == Y + 1 || py == B - 1) return 0;  // black line
    // Outer bevel: white on top and left, dark grey on right and bottom; the top-right corner
    // is white, the bottom-left one dark grey.
    if (py == Y + 2) return 15;
    if (px == X + 2) return py == B - 2 ? 8 : 15;
    if (px == R - 2 || py == B - 2) return 8;
    // The inner edges: bevel rectangle (il, it)-(ir, ib), black rectangle one pixel inside.
    const int il = X + 3 + f.left, it = Y + 3 + f.top, ir = R - 3 - f.right, ib = B - 3 - f.bottom;
    if (px < il || px > ir || py < it || py > ib) return 7;  // the band
    // Inner bevel: dark grey on top and left, white on bottom and right; the top-right corner
    // dark grey, the bottom-left one white.
    if (py == it) return 8;
    if (px == il) return py == ib ? 15 : 8;
    if (px == ir || py == ib) return 15;
    if (px == il + 1 || px == ir - 1 || py == it + 1 || py == ib - 1) return 0;
    return std::nullopt;  // interior
}

// ---- Data files ----

// A 16-colour picture as plane bytes: row y, plane k is planes[k][80y .. 80y + 79].
struct Picture16 {
    int rows = 480;
    Planes planes;  // each rows * 80 bytes
    std::array<std::array<uint8_t, 3>, 16> palette{};

    explicit Picture16(int rowCount = 480) : rows(rowCount) {
        for (auto& p : planes) p.assign(static_cast<size_t>(rows) * 80, 0);
    }
    void set(int x, int y, int colour) { setPixel(planes, x, y, colour); }
};

// The 128-byte header with the 16-colour palette (8-bit values).
inline Bytes pcxHeader(const std::array<std::array<uint8_t, 3>, 16>& palette) {
    Bytes h(128, 0);
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = 1;
    h[8] = 0x7F, h[9] = 0x02;    // xmax 639
    h[10] = 0xDF, h[11] = 0x01;  // ymax 479
    for (int c = 0; c < 16; ++c)
        for (int k = 0; k < 3; ++k) h[16 + 3 * c + k] = palette[c][k];
    h[65] = 4;
    h[66] = 80;
    return h;
}

// Run-length code of one plane line, as an encoder writes it: runs of up to 63 inside the line,
// and a byte of 0xC0 or more always behind a count byte.
inline void encodeLine(const uint8_t* line, Bytes& out) {
    size_t x = 0;
    while (x < 80) {
        uint8_t v = line[x];
        size_t run = 1;
        while (x + run < 80 && run < 63 && line[x + run] == v) ++run;
        if (run > 1 || v >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 + run));
        out.push_back(v);
        x += run;
    }
}

inline Bytes encodePicture(const Picture16& p) {
    Bytes out;
    for (int y = 0; y < p.rows; ++y)
        for (int k = 0; k < 4; ++k) encodeLine(&p.planes[k][static_cast<size_t>(y) * 80], out);
    return out;
}

inline Bytes pcxFile(const Picture16& p) {
    Bytes f = pcxHeader(p.palette);
    Bytes data = encodePicture(p);
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

// A picture with something in every plane: diagonal colour bands, a palette of 8-bit values
// whose low two bits are set (so that the division by 4 shows).
inline Picture16 bandPicture(int rows = 480) {
    Picture16 p(rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 640; ++x) p.set(x, y, ((x + y) / 24) % 16);
    for (int c = 0; c < 16; ++c)
        p.palette[c] = {static_cast<uint8_t>(c * 17), static_cast<uint8_t>(255 - c * 16),
                        static_cast<uint8_t>(c * 7 + 3)};
    return p;
}

struct MenuRecord {
    uint8_t level;
    std::string name;  // UTF-8
    uint16_t article;
};
inline Bytes menuFile(const std::vector<MenuRecord>& records) {
    Bytes out;
    for (const MenuRecord& r : records) {
        Bytes rec(24, 0);
        rec[0] = r.level;
        std::string name = platform::cp437::text(r.name);
        rec[1] = static_cast<uint8_t>(name.size());
        std::copy(name.begin(), name.end(), rec.begin() + 2);
        rec[22] = static_cast<uint8_t>(r.article);
        rec[23] = static_cast<uint8_t>(r.article >> 8);
        out.insert(out.end(), rec.begin(), rec.end());
    }
    return out;
}

inline Bytes setupFile(const std::vector<uint16_t>& words) {
    Bytes out;
    for (uint16_t w : words) {
        out.push_back(static_cast<uint8_t>(w));
        out.push_back(static_cast<uint8_t>(w >> 8));
    }
    return out;
}

}  // namespace nk96::shell::test
