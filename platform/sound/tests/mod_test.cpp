// The module writer and our own module check, without playing anything.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/sound/mod_check.h"
#include "platform/sound/mod_writer.h"

namespace {

using sound::checkModule;
namespace mod = sound::mod;

// Checks the module writer's byte layout and the module check's verdicts on the tune, on altered
// signatures, on truncations and on damaged headers, without playing anything. be16 reads the
// format's big-endian 16-bit words.
uint16_t be16(const std::vector<uint8_t>& d, size_t at) {
    return static_cast<uint16_t>((d[at] << 8) | d[at + 1]);
}

TEST(ModWriter, DemoModuleHasTheProTrackerLayout) {
    mod::Song song = mod::demoSong();
    std::vector<uint8_t> m = mod::write(song);
    // The header is 1084 bytes: 31 sample headers of 30 bytes from byte 20, the song length at
    // 950, the restart at 951, order entries from 952 and the signature at 1080.
    ASSERT_GE(m.size(), 1084u);
    EXPECT_EQ(0, std::memcmp(m.data() + 1080, "M.K.", 4));
    EXPECT_EQ(m[950], song.order.size());
    EXPECT_EQ(m[951], 0x7F);
    // Sizes in words, big-endian; the unused headers carry the customary one-word loop.
    size_t sampleBytes = 0;
    for (size_t i = 0; i < 31; ++i) {
        // In each sample header, the length word sits at +22 and the loop length at +28.
        size_t at = 20 + 30 * i;
        sampleBytes += 2u * be16(m, at + 22);
        if (i >= song.samples.size()) {
            EXPECT_EQ(be16(m, at + 22), 0) << i;
            EXPECT_EQ(be16(m, at + 28), 1) << i;
        }
    }
    EXPECT_EQ(be16(m, 20 + 22), 16);  // the lead: a 32-byte cycle
    EXPECT_EQ(be16(m, 20 + 28), 16);  // looped as a whole
    // Each pattern is 64 rows of 4 cells of 4 bytes, 1024 bytes, and the sample data follow the
    // patterns.
    EXPECT_EQ(m.size(), 1084 + song.patterns.size() * 1024 + sampleBytes);

    auto layout = checkModule(m);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->channels, 4);
    EXPECT_EQ(layout->patterns, static_cast<int>(song.patterns.size()));
    EXPECT_EQ(layout->size, m.size());
}

TEST(ModWriter, CellsArePackedAsTheTrackerStoresThem) {
    mod::Song song;
    song.samples.resize(20);
    song.samples[18].data.assign(4, 1);
    song.patterns.resize(1);
    // Sample 19 is samples[18], the only one with data; period(2, 0) is C-2, 428.
    song.patterns[0][1][2] = mod::Cell{19, mod::period(2, 0), 0xC, 0x20};
    song.order = {0};
    std::vector<uint8_t> m = mod::write(song);
    // Row 1, channel 2 lies (1 * 4 + 2) cells of 4 bytes past the header, at byte 1108.
    size_t at = 1084 + (1 * 4 + 2) * 4;
    // Sample 19 = 0x13: high nibble with the period's top bits, low nibble beside the effect.
    EXPECT_EQ(m[at], 0x10 | (428 >> 8));
    EXPECT_EQ(m[at + 1], 428 & 0xFF);
    // Sample low nibble 3 in the high half, effect C in the low half.
    EXPECT_EQ(m[at + 2], 0x3C);
    EXPECT_EQ(m[at + 3], 0x20);
}

TEST(ModWriter, RefusesWhatTheFormatCannotHold) {
    auto base = [] {
        mod::Song s;
        s.patterns.resize(1);
        s.order = {0};
        return s;
    };
    std::vector<std::pair<const char*, mod::Song>> cases;
    mod::Song s = base();
    s.order = {1};
    cases.emplace_back("order names a missing pattern", s);
    s = base();
    s.order.clear();
    cases.emplace_back("empty order list", s);
    s = base();
    s.samples.resize(32);
    cases.emplace_back("32 samples", s);
    s = base();
    s.patterns.resize(65);
    cases.emplace_back("65 patterns", s);
    s = base();
    // Loop start 8 plus loop length 4 reaches byte 12 of a 10-byte sample.
    s.samples.push_back(mod::Sample{"", std::vector<int8_t>(10), 64, 0, 8, 4});
    cases.emplace_back("loop past the end", s);
    s = base();
    // 131072 bytes is one word beyond kMaxSampleBytes.
    s.samples.push_back(mod::Sample{"", std::vector<int8_t>(131072), 64, 0, 0, 0});
    cases.emplace_back("sample too long", s);
    for (auto& [what, song] : cases) EXPECT_THROW(mod::write(song), std::invalid_argument) << what;
    EXPECT_THROW(mod::period(4, 0), std::invalid_argument);
}

TEST(ModCheck, AcceptsEveryFamilySignatureWithItsChannelCount) {
    std::vector<uint8_t> m = mod::demoModule();
    const std::pair<const char*, int> tags[] = {{"M.K.", 4}, {"M!K!", 4}, {"FLT4", 4}, {"4CHN", 4},
                                                {"6CHN", 6}, {"FLT8", 8}, {"OCTA", 8}, {"8CHN", 8}};
    for (auto [tag, channels] : tags) {
        std::vector<uint8_t> d = m;
        std::memcpy(d.data() + 1080, tag, 4);
        // Wider patterns take more bytes each, so the file grows for the check to find them whole.
        d.resize(d.size() + 4096);  // room for wider patterns
        auto layout = checkModule(d);
        ASSERT_TRUE(layout) << tag;
        EXPECT_EQ(layout->channels, channels) << tag;
    }
    for (const char* tag : {"M.K ", "m.k.", "CD81", "\0\0\0\0", "FLT6", "2CHN"}) {
        std::vector<uint8_t> d = m;
        std::memcpy(d.data() + 1080, tag, 4);
        EXPECT_FALSE(checkModule(d)) << tag;
    }
}

TEST(ModCheck, RefusesEveryTruncation) {
    std::vector<uint8_t> m = mod::demoModule();
    // Every shorter prefix, down to zero bytes, must fail; only the whole file passes.
    for (size_t n = 0; n < m.size(); ++n)
        ASSERT_FALSE(checkModule(std::span(m.data(), n))) << "prefix of " << n;
    EXPECT_TRUE(checkModule(m));
}

TEST(ModCheck, RefusesBrokenHeaders) {
    std::vector<uint8_t> m = mod::demoModule();
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    };
    const Case cases[] = {
        {"song length 0", 950, 0},
        {"song length 129", 950, 129},
        {"order entry above 127 inside the song", 952, 0x80},
        {"order names a pattern past the file", 953, 100},
        {"sample length past the file", 20 + 22, 0xFF},
    };
    // Each case changes one byte of a good module: the song length, one of the first two order
    // entries, or the first sample's length high byte.
    for (const Case& c : cases) {
        std::vector<uint8_t> d = m;
        d[c.at] = c.value;
        EXPECT_FALSE(checkModule(d)) << c.what;
    }
    // Junk after the song's end of the order table stops the pattern count, as in the trackers.
    std::vector<uint8_t> d = m;
    // 952 plus the song length is the first order entry past the song; 120 there would name a
    // pattern far beyond the file.
    d[952 + d[950]] = 0xFF;
    d[952 + d[950] + 1] = 120;
    EXPECT_TRUE(checkModule(d));
    // Too big to be a module of the family at all.
    d = m;
    d.resize(sound::kMaxModuleBytes + 1);
    EXPECT_FALSE(checkModule(d));
}

TEST(ModCheck, FltEightCountsPatternHalves) {
    mod::Song song = mod::demoSong();
    song.order = {0, 2};  // 8-channel pattern 1 = 4-channel halves 2 and 3
    std::vector<uint8_t> m = mod::write(song);
    std::memcpy(m.data() + 1080, "FLT8", 4);
    auto layout = checkModule(m);
    ASSERT_TRUE(layout);
    // The highest entry, 2, brings its second half, 3, so 4 four-channel patterns are counted,
    // where M.K. would count 3.
    EXPECT_EQ(layout->patterns, 4);
    EXPECT_EQ(layout->size, m.size());
}

}  // namespace
