// The sound device of the window host: an SDL audio device at 44.1 kHz, 16-bit stereo, pulling
// the player's samples on SDL's audio thread. Optionally everything it plays is also written to
// a WAV file; the audio thread only hands the samples over, the file is written at the poll
// points of the main thread.
#pragma once

#include <SDL.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "host/headless/wav_sink.h"
#include "host/host_interface.h"

namespace host::sdl {

// Scales samples to `volume` percent (0-100) of their amplitude.
void applyVolume(std::span<int16_t> samples, int volume);

class SdlAudioSink final : public AudioSink {
  public:
    static constexpr int kRate = 44100;
    static constexpr int kBufferFrames = 1024;

    // `program` names the program in messages on standard error; `wavPath` may be empty;
    // `volume` (0-100) scales what the device plays (not what goes to the WAV file).
    SdlAudioSink(std::string program, const std::filesystem::path& wavPath, int volume = 100);
    ~SdlAudioSink() override;
    SdlAudioSink(const SdlAudioSink&) = delete;
    SdlAudioSink& operator=(const SdlAudioSink&) = delete;

    // Empty when the WAV file is written as asked (or none was asked for).
    const std::string& wavError() const { return wav_.error(); }

    int sampleRate() const override { return kRate; }
    bool open(AudioRender render) override;
    void close() override;
    void lock() override { mutex_.lock(); }
    void unlock() override { mutex_.unlock(); }
    // Writes what the device has played since the last call into the WAV file.
    void advance(Micros now) override;

    bool isOpen() const { return device_ != 0; }

  private:
    static void SDLCALL fill(void* self, Uint8* stream, int len);
    void drainTee();

    std::string program_;
    int volume_ = 100;
    // Held while the player's callback renders; the player's own state is guarded by it.
    std::recursive_mutex mutex_;
    AudioRender render_;
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;

    // The copy for the WAV file: appended by the audio thread, written by the main thread.
    headless::WavWriter wav_;
    std::atomic<bool> teeOn_{false};
    std::mutex teeMutex_;
    std::vector<int16_t> tee_;
    std::vector<int16_t> teeOut_;
    bool teeOverflow_ = false;
    bool everOpened_ = false;
    Micros closedAt_ = 0;
};

}  // namespace host::sdl
