// The scrambling transform on the edges of its position rule, and the tool that applies it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <vector>

#include "platform/core/data_scramble.h"
#include "testing/temp_dir.h"

using qt_test::TempDir;

namespace {

using Bytes = std::vector<uint8_t>;

// The key defaults to the data key; passing another key lets a test see which key letters reach
// the mask at all.
Bytes scrambledZeros(size_t n, const platform::PString& key = platform::dataKey()) {
    Bytes b(n, 0);
    platform::scrambleBytes(b, key);
    return b;  // zeros show the mask itself
}

TEST(Scramble, MasksFollowTheCountedStringLayoutOfTheKey) {
    Bytes m = scrambledZeros(32);
    const char* key = "KlimperFrostbeul";
    // Positions count from 1, and j = i mod 16 picks key letter j, with j = 0 standing for the
    // counted string's length byte 16; for example i = 17 gives j = 1, so 'K' again.
    for (size_t i = 1; i <= 32; ++i) {
        size_t j = i % 16;
        uint8_t k = j == 0 ? 16 : static_cast<uint8_t>(key[j - 1]);
        // Odd positions shift the key byte right by 2 and even ones shift it left by 2, cut to 8
        // bits; 'l' is 0x6C, and 0x6C << 2 = 0x1B0 keeps 0xB0.
        uint8_t expected = i % 2 ? static_cast<uint8_t>(k >> 2) : static_cast<uint8_t>(k << 2);
        EXPECT_EQ(m[i - 1], expected) << "position " << i;
    }
    EXPECT_EQ(m[15], 0x40);  // position 16: the length byte 16 shifted left by 2
    EXPECT_EQ(m[31], 0x40);
    EXPECT_EQ(m[0], 'K' >> 2);
    EXPECT_EQ(m[1], static_cast<uint8_t>('l' << 2));
}

TEST(Scramble, EmptyAndBlockEdges) {
    EXPECT_TRUE(scrambledZeros(0).empty());
    // With 1001 bytes the buffer crosses one block edge, because positions restart every 1000
    // bytes.
    Bytes m = scrambledZeros(1001);
    // Position 1000 is even: key byte 1000 mod 16 = 8 ('F') shifted left; the 1001st byte starts
    // the next block at position 1 again ('K' shifted right), not position 1001.
    EXPECT_EQ(m[999], static_cast<uint8_t>('F' << 2));
    EXPECT_EQ(m[1000], 'K' >> 2);
    EXPECT_EQ(m[1000], m[0]);
    // The first 1000 bytes match a buffer of exactly 1000, so a longer buffer changes none of the
    // earlier mask.
    Bytes thousand = scrambledZeros(1000);
    EXPECT_TRUE(std::equal(thousand.begin(), thousand.end(), m.begin()));
    // Scrambling a file in two pieces at their offsets equals scrambling it whole.
    Bytes whole(2500), pieces(2500);
    std::iota(whole.begin(), whole.end(), 0);
    pieces = whole;
    platform::scrambleBytes(whole, platform::dataKey());
    // The third argument is the span's byte offset in the file, so the second piece resumes
    // counting at 1234 instead of restarting at 0.
    platform::scrambleBytes(std::span(pieces).first(1234), platform::dataKey(), 0);
    platform::scrambleBytes(std::span(pieces).subspan(1234), platform::dataKey(), 1234);
    EXPECT_EQ(whole, pieces);
}

TEST(Scramble, TheSixteenthLetterIsNeverUsed) {
    // Position 16 always takes the length byte, so only changing the fifteenth letter alters the
    // mask.
    EXPECT_EQ(scrambledZeros(3000), scrambledZeros(3000, platform::PString("KlimperFrostbeuX")));
    EXPECT_NE(scrambledZeros(3000), scrambledZeros(3000, platform::PString("KlimperFrostbeXl")));
}

TEST(Scramble, IsItsOwnInverse) {
    Bytes plain(2345);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7 + 3);
    Bytes b = plain;
    platform::scrambleBytes(b, platform::dataKey());
    // Without this check an unchanged buffer would pass the round trip trivially.
    EXPECT_NE(b, plain);
    platform::scrambleBytes(b, platform::dataKey());
    EXPECT_EQ(b, plain);
}

TEST(Scramble, ToolWritesTheTransformAndItsInverse) {
    namespace fs = std::filesystem;
    TempDir temp("scramble_test");
    const fs::path& dir = temp.path;
    Bytes plain(1001);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i);
    std::ofstream(dir / "plain.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(plain.data()),
               static_cast<std::streamsize>(plain.size()));
    auto run = [&](const std::string& args) {
        // The macro names the tool's command, and the lambda returns its exit status from
        // std::system.
        return std::system((std::string(NK96_SCRAMBLE_TOOL) + " " + args).c_str());
    };
    ASSERT_EQ(run((dir / "plain.bin").string() + " " + (dir / "data.nkg").string()), 0);
    // Running the tool on its own output gives the plain bytes back, because the transform undoes
    // itself.
    ASSERT_EQ(run((dir / "data.nkg").string() + " " + (dir / "back.bin").string()), 0);
    auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    Bytes expected = plain;
    platform::scrambleBytes(expected, platform::dataKey());
    EXPECT_EQ(read(dir / "data.nkg"), expected);
    EXPECT_EQ(read(dir / "back.bin"), plain);
    // A missing input file must make the tool exit nonzero.
    EXPECT_NE(run((dir / "missing").string() + " " + (dir / "x").string()), 0);
}

}  // namespace
