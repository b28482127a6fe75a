// Unscrambling into the scratch file over the DOS files: block edges, the key's counted-string
// layout, agreement with the transform of the authoring tool, and what a missing source or an
// unwritable scratch file does.
#include "reader/shell/data_files.h"

#include <gtest/gtest.h>

#include <numeric>

#include "reader/shell/tests/shell_bench.h"

namespace nk96::shell {
namespace {

using namespace test;

// The mask of position i, spelled out from the key's letters: odd positions take letter
// i mod 16 shifted right, even ones shifted left; index 0 is the length byte 16.
uint8_t expectedMask(size_t i) {
    const std::string key = "KlimperFrostbeul";
    size_t j = i % 16;
    uint8_t k = j == 0 ? 16 : static_cast<uint8_t>(key[j - 1]);
    return i % 2 ? static_cast<uint8_t>(k >> 2) : static_cast<uint8_t>(k << 2);
}

class DataFiles : public ::testing::Test {
  protected:
    Drive drive;
    TestPc pc{drive.root};

    Bytes decode(const Bytes& source, const platform::PString& key = DataKey) {
        drive.put("source.nkg", source);
        DecodeDataFile("DATA\\Source.NKG", key);  // DOS names ignore case
        return drive.get("Zwischli.dat");
    }
};

TEST_F(DataFiles, EveryBlockStartsAtPositionOneAgain) {
    for (size_t size : {0u, 1u, 16u, 999u, 1000u, 1001u, 2345u}) {
        SCOPED_TRACE(size);
        Bytes out = decode(Bytes(size, 0));  // zeros show the masks themselves
        ASSERT_EQ(out.size(), size);
        for (size_t b = 0; b < size; ++b) ASSERT_EQ(out[b], expectedMask(b % 1000 + 1)) << b;
    }
    Bytes out = decode(Bytes(1001, 0));
    EXPECT_EQ(out[15], 0x40);   // position 16: the length byte shifted left
    EXPECT_EQ(out[991], 0x40);  // position 992
    EXPECT_EQ(out[999], static_cast<uint8_t>('F' << 2));  // position 1000: key letter 8
    EXPECT_EQ(out[1000], 'K' >> 2);  // the 1001st byte is position 1 of the next block
}

TEST_F(DataFiles, AgreesWithTheToolsTransformAndIsItsOwnInverse) {
    Bytes plain(4321);
    std::iota(plain.begin(), plain.end(), 0);
    Bytes out = decode(plain);
    Bytes expected = plain;
    platform::scrambleBytes(expected, platform::dataKey());  // what nk96-scramble writes
    EXPECT_EQ(out, expected);
    EXPECT_EQ(decode(out), plain);
}

TEST_F(DataFiles, TheSixteenthKeyLetterIsNeverUsed) {
    Bytes plain(3000, 0x5A);
    Bytes withKey = decode(plain);
    EXPECT_EQ(decode(plain, platform::PString("KlimperFrostbeuX")), withKey);
    EXPECT_NE(decode(plain, platform::PString("KlimperFrostbeXl")), withKey);
}

TEST_F(DataFiles, ALongerScratchFileIsCutToTheNewContents) {
    drive.put("Zwischli.dat", Bytes(5000, 0xEE));
    EXPECT_EQ(decode(Bytes(10, 0)).size(), 10u);
    EXPECT_TRUE(decode(Bytes()).empty());
}

TEST_F(DataFiles, MissingSourceLeavesTheScratchFileAsItWas) {
    DecodeDataFile("data\\gone.nkg", DataKey);
    EXPECT_FALSE(drive.has("Zwischli.dat"));  // not created

    Bytes before(1234);
    std::iota(before.begin(), before.end(), 7);
    drive.put("Zwischli.dat", before);
    DecodeDataFile("data\\gone.nkg", DataKey);
    EXPECT_EQ(drive.get("Zwischli.dat"), before);
    fs::create_directories(drive.data("folder"));
    DecodeDataFile("data\\folder", DataKey);  // a directory does not open as a file either
    EXPECT_EQ(drive.get("Zwischli.dat"), before);
}

TEST_F(DataFiles, AScratchFileThatCannotBeCreatedEndsTheRunWithItsDosError) {
    drive.put("source.nkg", Bytes(10, 1));
    fs::create_directories(drive.data("Zwischli.dat"));
    try {
        DecodeDataFile("data\\source.nkg", DataKey);
        FAIL() << "no run-time error";
    } catch (const platform::RunError& e) {
        EXPECT_EQ(e.code, 5);  // access denied
    }
}

}  // namespace
}  // namespace nk96::shell
