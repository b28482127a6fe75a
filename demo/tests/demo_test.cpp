#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/demo/demo.h"
#include "platform/machine/machine.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

uint32_t be32(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint8_t(s[at + 3]);
}

// The RGB pixels of a PNG as the snapshot writer makes them (8-bit RGB, filter 0).
std::vector<uint8_t> decodePng(const std::string& png, int& w, int& h) {
    std::string idat;
    for (size_t at = 8; at + 8 <= png.size();) {
        uint32_t len = be32(png, at);
        std::string type = png.substr(at + 4, 4);
        if (type == "IHDR") {
            w = static_cast<int>(be32(png, at + 8));
            h = static_cast<int>(be32(png, at + 12));
        }
        if (type == "IDAT") idat += png.substr(at + 8, len);
        at += 12 + len;
    }
    std::vector<uint8_t> raw(static_cast<size_t>(h) * (1 + 3 * w));
    uLongf size = static_cast<uLongf>(raw.size());
    EXPECT_EQ(uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(idat.data()),
                         static_cast<uLong>(idat.size())),
              Z_OK);
    return raw;
}

TEST(Demo, SnapshotShowsExactlyWhatWasDrawn) {
    fs::path dir = fs::temp_directory_path() / "qt-demo-test";
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "s.txt") << "idle\nsnapshot drawn\nkey x\n";
    auto r = platform::runProgramForTest({"--headless", "--snapshots", dir.string(), "--drive-c",
                                          dir.string(), "--script", (dir / "s.txt").string()},
                                         platform::ProgramInfo{"qt-demo", &demo::Main});
    ASSERT_EQ(r.status, 0) << r.err;

    std::string vga = readFile(dir / "drawn.vga");
    ASSERT_EQ(vga.size(), 4 * 65536u + 768 + 16 + 1 + 2);
    auto colour = [&](int x, int y) {
        int c = 0;
        for (int k = 0; k < 4; ++k)
            if (uint8_t(vga[k * 65536 + y * 80 + x / 8]) & (0x80 >> (x % 8))) c |= 1 << k;
        return c;
    };
    struct Px {
        int x, y, c;
    };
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
    EXPECT_EQ(uint8_t(vga[4 * 65536 + 768 + 16]), 1);                   // picture on
    EXPECT_EQ(vga.substr(4 * 65536 + 768 + 17), std::string(2, '\0'));  // display start 0

    int w = 0, h = 0;
    auto rgb = decodePng(readFile(dir / "drawn.png"), w, h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    auto px = [&](int x, int y) {
        const uint8_t* p = &rgb[static_cast<size_t>(y) * (1 + 3 * w) + 1 + 3 * x];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    };
    EXPECT_EQ(px(150, 150), 0xAA0000u);  // red of the default palette
    EXPECT_EQ(px(10, 10), 0xFFFFFFu);
    EXPECT_EQ(px(11, 11), 0x000000u);
    EXPECT_EQ(px(320, 240), 0x55FF55u);
    // After the key the program left graphics: the exit snapshot is the text screen.
    EXPECT_TRUE(fs::exists(dir / "exit.txt"));
    fs::remove_all(dir);
}

}  // namespace
