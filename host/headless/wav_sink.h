// Audio sinks without a sound device. WavSink renders in the caller's thread as program time
// passes (advance), so a run on the virtual clock produces the same samples every time, and
// can write them to a WAV file. SilentSink accepts playback and renders nothing (--mute, or a
// headless run nobody listens to).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "host/host_interface.h"

namespace host::headless {

// A 16-bit PCM stereo WAV file written as samples arrive; the header's sizes are fixed up by
// finish() (also on destruction).
class WavWriter {
  public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates the file; false with error() set when it cannot be created.
    bool open(const std::filesystem::path& path, int sampleRate);
    // Interleaved left/right samples. Past the 4 GiB a WAV file can describe, samples are
    // dropped; a failed write stops the writing and sets error().
    void append(std::span<const int16_t> interleaved);
    void appendSilence(uint64_t frames);
    void finish();

    bool isOpen() const { return file_ != nullptr; }
    const std::string& error() const { return error_; }
    uint64_t frames() const { return dataBytes_ / 4; }

  private:
    void fail(const std::string& what);

    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    uint32_t dataBytes_ = 0;
    std::string error_;
};

class WavSink final : public AudioSink {
  public:
    static constexpr int kDefaultRate = 44100;

    // With an empty path nothing is written (the samples can still be kept, below).
    explicit WavSink(std::filesystem::path wavPath = {}, int sampleRate = kDefaultRate);
    ~WavSink() override;

    // Empty when the WAV file is being written as asked; otherwise why not.
    const std::string& error() const { return wav_.error(); }

    int sampleRate() const override { return rate_; }
    bool open(AudioRender render) override;
    void close() override;
    void lock() override { mutex_.lock(); }
    void unlock() override { mutex_.unlock(); }
    // Renders the frames from the last call up to program time `now` by calling the render
    // callback here, in chunks. While closed, time passes silently; after the first open the
    // WAV file receives silence for it, so that its timeline stays the program's.
    void advance(Micros now) override;

    bool isOpen() const { return static_cast<bool>(render_); }
    // Frames of program time covered so far (since time 0).
    uint64_t position() const { return position_; }
    // Keeps every frame delivered after the first open in memory (tests).
    void keepSamples(bool on) { keep_ = on; }
    const std::vector<int16_t>& samples() const { return kept_; }

  private:
    void deliver(std::span<const int16_t> interleaved);
    void deliverSilence(uint64_t frames);

    int rate_;
    std::recursive_mutex mutex_;
    AudioRender render_;
    bool started_ = false;  // opened at least once
    uint64_t position_ = 0;
    WavWriter wav_;
    bool keep_ = false;
    std::vector<int16_t> kept_;
    std::vector<int16_t> chunk_;
};

class SilentSink final : public AudioSink {
  public:
    explicit SilentSink(int sampleRate = WavSink::kDefaultRate) : rate_(sampleRate) {}
    int sampleRate() const override { return rate_; }
    bool open(AudioRender) override { return true; }
    void close() override {}
    void lock() override {}
    void unlock() override {}

  private:
    int rate_;
};

}  // namespace host::headless
