// The headless audio sinks: rendering as program time passes, and the WAV file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include <unistd.h>

#include "host/headless/wav_sink.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using host::headless::SilentSink;
using host::headless::WavSink;

// The last byte is widened to uint32_t before the shift by 24, because an int shift would reach
// the sign bit for bytes of 0x80 and above.
uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}
uint16_t le16(const std::vector<uint8_t>& d, size_t at) {
    return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}

std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A render callback that numbers its frames, so that order and count can be checked.
struct Counter {
    // Numbering starts at 1, so any rendered frame differs from a silent frame of zeros.
    int16_t next = 1;
    std::thread::id thread;
    void operator()(std::span<int16_t> out) {
        thread = std::this_thread::get_id();
        // The span holds interleaved stereo frames: the left sample gets the frame number and the
        // right sample its negation.
        for (size_t i = 0; i < out.size(); i += 2) {
            out[i] = next;
            out[i + 1] = static_cast<int16_t>(-next);
            ++next;
        }
    }
};

TEST(WavSink, RendersTheFramesProgramTimeCallsForInTheCallersThread) {
    WavSink sink;
    sink.keepSamples(true);
    auto counter = std::make_shared<Counter>();
    sink.advance(500'000);  // before the first open: nothing, not even silence
    ASSERT_TRUE(sink.open([counter](std::span<int16_t> s) { (*counter)(s); }));
    sink.advance(1'500'000);
    // advance takes absolute program time: opening at 0.5 s and advancing to 1.5 s renders one
    // second, which is 44100 frames of two samples.
    EXPECT_EQ(sink.samples().size(), 2u * 44100);
    EXPECT_EQ(counter->thread, std::this_thread::get_id());
    // Ten microseconds is less than one frame at 44100 Hz (about 22.7 µs), so no frame is
    // rendered; the earlier time on the next line renders nothing either.
    sink.advance(1'500'010);  // less than a frame
    sink.advance(1'000'000);  // time never runs backwards
    EXPECT_EQ(sink.samples().size(), 2u * 44100);
    sink.advance(1'750'000);
    ASSERT_EQ(sink.samples().size(), 2u * (44100 + 11025));
    // Every 997th frame is checked to carry f+1 and -(f+1), which shows the frames were rendered
    // in order.
    for (size_t f = 0; f < sink.samples().size() / 2; f += 997) {
        EXPECT_EQ(sink.samples()[2 * f], static_cast<int16_t>(f + 1));
        EXPECT_EQ(sink.samples()[2 * f + 1], static_cast<int16_t>(-(f + 1)));
    }
    // Closed: time passes silently and the timeline stays the program's.
    sink.close();
    sink.advance(2'000'000);
    // After close, the 0.25 s from 1.75 s to 2.0 s adds 11025 frames of silence: 44100 + 11025 +
    // 11025 = 66150.
    ASSERT_EQ(sink.samples().size(), 2u * 66150);
    EXPECT_EQ(sink.samples().back(), 0);
    // The position counts 2 s × 44100 = 88200 frames from time zero, including the half second
    // before the first open.
    EXPECT_EQ(sink.position(), 88200u);
}

TEST(WavSink, WritesAStereoPcmWaveFile) {
    qt_test::TempDir dir("wav");
    fs::path path = dir / "sound.wav";
    auto sink = std::make_unique<WavSink>(path, 22050);
    EXPECT_TRUE(sink->error().empty());
    sink->keepSamples(true);
    Counter counter;
    sink->open([&counter](std::span<int16_t> s) { counter(s); });
    sink->advance(1'000'000);
    sink->close();
    sink->advance(1'100'000);
    ASSERT_GE(readAll(path).size(), 44u);  // the header is there while the file is written
    std::vector<int16_t> expected = sink->samples();
    sink.reset();  // finishes the file

    std::vector<uint8_t> wav = readAll(path);
    // At 22050 Hz, one rendered second plus 0.1 s of silence after close gives 22050 + 2205 frames
    // of 4 bytes each after the 44-byte header.
    ASSERT_EQ(wav.size(), 44 + 4 * (22050 + 2205u));
    EXPECT_EQ(0, std::memcmp(wav.data(), "RIFF", 4));
    EXPECT_EQ(le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(0, std::memcmp(wav.data() + 8, "WAVEfmt ", 8));
    EXPECT_EQ(le32(wav, 16), 16u);
    EXPECT_EQ(le16(wav, 20), 1);  // PCM
    EXPECT_EQ(le16(wav, 22), 2);  // stereo
    EXPECT_EQ(le32(wav, 24), 22050u);
    // The byte rate is the sample rate times four bytes per stereo 16-bit frame; the block align
    // and bits per sample that follow match that.
    EXPECT_EQ(le32(wav, 28), 22050u * 4);
    EXPECT_EQ(le16(wav, 32), 4);
    EXPECT_EQ(le16(wav, 34), 16);
    EXPECT_EQ(0, std::memcmp(wav.data() + 36, "data", 4));
    EXPECT_EQ(le32(wav, 40), wav.size() - 44);
    ASSERT_EQ(expected.size(), (wav.size() - 44) / 2);
    for (size_t i = 0; i < expected.size(); i += 311)
        EXPECT_EQ(static_cast<int16_t>(le16(wav, 44 + 2 * i)), expected[i]) << i;
    fs::remove(path);
}

TEST(WavSink, UnwritablePathIsReportedAndPlaybackStillRenders) {
    WavSink sink("/nonexistent-dir/x.wav");
    EXPECT_NE(sink.error().find("/nonexistent-dir/x.wav"), std::string::npos);
    sink.keepSamples(true);
    Counter counter;
    sink.open([&counter](std::span<int16_t> s) { counter(s); });
    sink.advance(100'000);
    // The default rate is 44100 Hz, so 0.1 s renders 4410 frames even though the file could not be
    // opened.
    EXPECT_EQ(sink.samples().size(), 2u * 4410);
}

TEST(WavSink, CallbackMayCloseTheSinkWhileRendering) {
    WavSink sink;
    sink.keepSamples(true);
    int calls = 0;
    sink.open([&](std::span<int16_t> s) {
        std::fill(s.begin(), s.end(), int16_t{7});
        if (++calls == 2) sink.close();
    });
    sink.advance(1'000'000);
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(sink.samples().size(), 2u * 44100);  // the rest of the second is silence
    // The two calls together filled the first 2048 frames with 7; closing during the second call
    // stops further calls, and the remaining frames are zero.
    EXPECT_EQ(sink.samples()[2 * 2048 - 1], 7);
    EXPECT_EQ(sink.samples()[2 * 2048], 0);
}

TEST(SilentSink, AcceptsPlaybackAndNeverRenders) {
    SilentSink sink;
    bool called = false;
    EXPECT_TRUE(sink.open([&](std::span<int16_t>) { called = true; }));
    sink.advance(10'000'000);
    sink.close();
    EXPECT_FALSE(called);
    // The sample rate is still reported as 44100 even though this sink never calls the render
    // callback.
    EXPECT_EQ(sink.sampleRate(), 44100);
}

}  // namespace
