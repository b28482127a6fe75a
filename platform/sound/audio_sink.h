// Where the sound device's samples go: the host's audio output (a sound card, a WAV file,
// nothing). The sound device pulls through it; a host implements it.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace sound {

// Fills the interleaved signed 16-bit stereo samples it is given.
using AudioRender = std::function<void(std::span<int16_t> interleaved)>;

class AudioSink {
  public:
    virtual ~AudioSink() = default;
    virtual int sampleRate() const = 0;
    // Starts pulling from `render` (on the audio thread for a real device). False when the
    // device cannot be opened.
    virtual bool open(AudioRender render) = 0;
    virtual void close() = 0;
    // Serialises the audio thread with the caller while the guard lives.
    virtual void lock() = 0;
    virtual void unlock() = 0;
    // Headless sinks render here, as program time passes; real devices ignore it.
    virtual void advance(int64_t nowMicros) { (void)nowMicros; }
};

}  // namespace sound
