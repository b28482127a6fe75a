#include "host/sdl/sdl_audio.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <span>

namespace host::sdl {
namespace {

// A main thread that does not reach a poll point for this long loses the WAV copy of the sound
// beyond it (the device keeps playing); a minute of samples is 10 MiB.
constexpr size_t kTeeLimit = 60u * SdlAudioSink::kRate * 2;

Micros steadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void applyVolume(std::span<int16_t> samples, int volume) {
    if (volume >= 100) return;
    volume = std::max(volume, 0);
    for (int16_t& s : samples) s = static_cast<int16_t>(s * volume / 100);
}

SdlAudioSink::SdlAudioSink(std::string program, const std::filesystem::path& wavPath, int volume)
    : program_(std::move(program)), volume_(volume) {
    if (!wavPath.empty()) {
        if (wav_.open(wavPath, kRate))
            teeOn_ = true;
        else
            std::fprintf(stderr, "%s: %s\n", program_.c_str(), wav_.error().c_str());
    }
}

SdlAudioSink::~SdlAudioSink() {
    close();
    wav_.finish();
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudioSink::open(AudioRender render) {
    if (device_ != 0) close();
    if (!subsystem_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "%s: no sound device: %s (--mute runs without sound)\n",
                         program_.c_str(), SDL_GetError());
            return false;
        }
        subsystem_ = true;
    }
    {
        std::lock_guard guard(mutex_);
        render_ = std::move(render);
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &SdlAudioSink::fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts if the hardware differs, so the player's rate holds.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        std::fprintf(stderr, "%s: cannot open the sound device: %s (--mute runs without sound)\n",
                     program_.c_str(), SDL_GetError());
        std::lock_guard guard(mutex_);
        render_ = nullptr;
        return false;
    }
    if (teeOn_ && everOpened_) {
        // The WAV file follows the program's time: the pause while the device was closed.
        Micros gap = steadyMicros() - closedAt_;
        wav_.appendSilence(static_cast<uint64_t>(std::max<Micros>(gap, 0)) * kRate / 1'000'000);
    }
    everOpened_ = true;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioSink::close() {
    if (device_ == 0) return;
    // Waits for the audio thread to leave the callback, so the caller must not hold the lock.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    {
        std::lock_guard guard(mutex_);
        render_ = nullptr;
    }
    drainTee();
    closedAt_ = steadyMicros();
}

void SdlAudioSink::advance(Micros) {
    drainTee();
}

void SdlAudioSink::drainTee() {
    if (!teeOn_) return;
    bool overflow = false;
    {
        std::lock_guard guard(teeMutex_);
        teeOut_.swap(tee_);
        overflow = teeOverflow_;
        teeOverflow_ = false;
    }
    if (!teeOut_.empty()) wav_.append(teeOut_);
    teeOut_.clear();
    if (overflow)
        std::fprintf(stderr, "%s: the WAV file misses sound the program was too busy to write\n",
                     program_.c_str());
    if (!wav_.isOpen()) {
        teeOn_ = false;
        std::fprintf(stderr, "%s: %s\n", program_.c_str(), wav_.error().c_str());
    }
}

void SDLCALL SdlAudioSink::fill(void* self, Uint8* stream, int len) {
    auto* sink = static_cast<SdlAudioSink*>(self);
    std::span<int16_t> out(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(len) / 2);
    std::fill(out.begin(), out.end(), int16_t{0});
    {
        std::lock_guard guard(sink->mutex_);
        if (sink->render_) sink->render_(out);
    }
    if (sink->teeOn_) {
        std::lock_guard guard(sink->teeMutex_);
        if (sink->tee_.size() + out.size() <= kTeeLimit)
            sink->tee_.insert(sink->tee_.end(), out.begin(), out.end());
        else
            sink->teeOverflow_ = true;
    }
    // After the copy: the WAV file holds what the program played, whatever the user's volume.
    applyVolume(out, sink->volume_);
}

}  // namespace host::sdl
