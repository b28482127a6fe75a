#include "platform/sound/sound.h"

#include <xmp.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/core/cp437.h"
#include "platform/core/runtime.h"
#include "platform/sound/mod_check.h"
#include "platform/sound/sound_dos.h"
#include "platform/vga/vga_adapter.h"

namespace sound {
namespace {

constexpr uint8_t kFullVolume = 63;

// How each device type of the setup program sounds: the speaker and the printer-port DAC are
// mono and unfiltered, the Sound Blasters stereo, the Ultrasound interpolates best.
struct DeviceSound {
    int interpolation;
    int stereoSeparation;  // percent
};
constexpr std::array<DeviceSound, 6> kDeviceSound = {{
    {XMP_INTERP_NEAREST, 0},  // 1 PC speaker
    {XMP_INTERP_NEAREST, 0},  // 2 DAC on the printer port
    {XMP_INTERP_LINEAR, 70},  // 3 Sound Blaster, types 1..3
    {XMP_INTERP_LINEAR, 70},  // 4 Sound Blaster, types 4..8
    {XMP_INTERP_LINEAR, 70},  // 5 as 4
    {XMP_INTERP_SPLINE, 70},  // 6 Gravis Ultrasound
}};

// The player's whole state. Fields the audio thread reads (`ctx` while `playing`, `playing`,
// `volume`, `gain`) change only under the sink's lock.
struct Player {
    uint16_t device = 0;
    uint16_t port = 0;
    uint8_t irq = 0;
    uint8_t dma = 0;
    bool configured = false;

    xmp_context ctx = nullptr;
    bool musicOff = false;
    bool loaded = false;
    bool deviceReady = false;
    bool playing = false;
    uint8_t volume = kFullVolume;
    float gain = 1.0f;  // audio thread: the gain the last buffer ended with

    host::AudioSink* sink = nullptr;
    std::function<void(std::string_view)> messageSink;
    bool messagesOn = false;
};

Player g;

class SinkLock {
  public:
    SinkLock() : sink_(g.sink) {
        if (sink_) sink_->lock();
    }
    ~SinkLock() {
        if (sink_) sink_->unlock();
    }
    SinkLock(const SinkLock&) = delete;
    SinkLock& operator=(const SinkLock&) = delete;

  private:
    host::AudioSink* sink_;
};

// ---- Messages -------------------------------------------------------------------------------

void say(std::string_view utf8) {
    if (g.messageSink) g.messageSink(platform::cp437::text(utf8));
}

void clearScreenAndBanner() {
    vga::adapter().setMode(vga::Mode::Text80x25);
    say("QT-Player 1.0 - MOD music through libxmp, for the Quelltakt 96 reader\r\n\r\n");
}

[[noreturn]] void soundcardFailure() {
    clearScreenAndBanner();
    say("\a ■ SOUNDCARD INITIALISATION FAILURE ! -> CANNOT FIND SOUNDCARD !\a\r\n");
    platform::exitProgram(0);
}

void notLoaded(const PString& name, std::string_view why) {
    if (!g.messagesOn) return;
    clearScreenAndBanner();
    say("\a ■ Filename ");
    if (g.messageSink) g.messageSink(name.view());
    say(why);
    // "Continueing" is the player's own spelling of the line; kept as it is.
    say("\a\r\n ∙ Continueing without using music !\r\n");
    platform::runtime().delay(1'000'000);
}

// ---- Audio thread ---------------------------------------------------------------------------

void render(std::span<int16_t> out) {
    // Called with the sink's lock held.
    if (!g.playing || !g.ctx ||
        xmp_play_buffer(g.ctx, out.data(), static_cast<int>(out.size() * sizeof(int16_t)), 0) !=
            0) {
        std::fill(out.begin(), out.end(), int16_t{0});
        return;
    }
    // Master volume, moved smoothly across the buffer so that the fade has no steps to hear.
    float target = static_cast<float>(g.volume) / kFullVolume;
    float start = g.gain;
    size_t frames = out.size() / 2;
    if (start != 1.0f || target != 1.0f) {
        for (size_t i = 0; i < frames; ++i) {
            float k =
                start + (target - start) * static_cast<float>(i + 1) / static_cast<float>(frames);
            out[2 * i] = static_cast<int16_t>(std::lround(out[2 * i] * k));
            out[2 * i + 1] = static_cast<int16_t>(std::lround(out[2 * i + 1] * k));
        }
    }
    g.gain = target;
}

// ---- Environment ----------------------------------------------------------------------------

// A number of at most `max` in decimal digits; empty for anything else.
std::optional<uint32_t> decimal(std::string_view s, uint32_t max) {
    uint32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty() || v > max)
        return std::nullopt;
    return v;
}

// "A220 I5 D1 T4": port, interrupt, DMA channel, card type, any order, any letter case.
void settingsFromBlaster(std::string_view value, uint16_t& port, uint8_t& irq, uint8_t& dma) {
    size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && value[i] == ' ') ++i;
        size_t end = value.find(' ', i);
        if (end == std::string_view::npos) end = value.size();
        std::string_view token = value.substr(i, end - i);
        i = end;
        if (token.size() < 2) continue;
        std::string_view digits = token.substr(1);
        switch (token[0] | 0x20) {
            case 'a':
                if (auto v = decimal(digits, 0xFFFF)) port = static_cast<uint16_t>(*v);
                break;
            case 'i':
                if (auto v = decimal(digits, 0xFF)) irq = static_cast<uint8_t>(*v);
                break;
            case 'd':
                if (auto v = decimal(digits, 0xFF)) dma = static_cast<uint8_t>(*v);
                break;
            default:
                break;
        }
    }
}

// "240,1,1,11,7": port, playback DMA, record DMA, GF1 interrupt, MIDI interrupt.
void settingsFromUltrasnd(std::string_view value, uint16_t& port, uint8_t& irq, uint8_t& dma) {
    std::array<std::string_view, 5> field{};
    size_t n = 0, i = 0;
    while (n < field.size()) {
        size_t end = value.find(',', i);
        field[n++] = value.substr(i, end == std::string_view::npos ? value.size() - i : end - i);
        if (end == std::string_view::npos) break;
        i = end + 1;
    }
    if (auto v = decimal(field[0], 0xFFFF)) port = static_cast<uint16_t>(*v);
    if (n > 1)
        if (auto v = decimal(field[1], 0xFF)) dma = static_cast<uint8_t>(*v);
    if (n > 3)
        if (auto v = decimal(field[3], 0xFF)) irq = static_cast<uint8_t>(*v);
}

// The emulated Ultrasound sits at one of the card's jumper settings, 0x210 to 0x260.
bool ultrasoundAnswers(uint16_t port) {
    return port >= 210 && port <= 260 && port % 10 == 0;
}

void freeModule() {
    PlayerStop();
    if (g.ctx) {
        if (g.loaded) xmp_release_module(g.ctx);
        xmp_free_context(g.ctx);
    }
    g.ctx = nullptr;
    g.loaded = false;
}

}  // namespace

void PlayerConfigure(uint16_t& device, uint16_t& port, uint8_t& irq, uint8_t& dma) {
    std::string p = std::to_string(port);
    if (port != 0) {
        switch (device) {
            case 2:
                detail::setEnv("DAC", p);
                break;
            case 3:
            case 4:
            case 5:
                detail::setEnv("BLASTER", "A" + p + " I" + std::to_string(irq) + " D1" +
                                              (device == 3 ? " T1" : " T4"));
                break;
            case 6:
                if (ultrasoundAnswers(port)) {
                    std::string previous = detail::getEnv("ULTRASND").value_or("");
                    // The previous value from its fourth character on, at most 15 characters.
                    detail::setEnv("ULTRASND",
                                   p + (previous.size() > 3 ? previous.substr(3, 15) : ""));
                }
                break;
            default:
                break;
        }
    }
    switch (device) {
        case 2:
            if (auto v = detail::getEnv("DAC"))
                if (auto n = decimal(*v, 0xFFFF)) port = static_cast<uint16_t>(*n);
            break;
        case 3:
        case 4:
        case 5:
            if (auto v = detail::getEnv("BLASTER")) settingsFromBlaster(*v, port, irq, dma);
            break;
        case 6:
            if (auto v = detail::getEnv("ULTRASND")) settingsFromUltrasnd(*v, port, irq, dma);
            break;
        default:
            break;
    }
    g.device = device;
    g.port = port;
    g.irq = irq;
    g.dma = dma;
    g.configured = true;
}

bool loadModuleBytes(std::span<const uint8_t> data) {
    freeModule();
    g.musicOff = true;
    if (!checkModule(data)) return false;
    g.ctx = xmp_create_context();
    if (!g.ctx) return false;
    if (xmp_load_module_from_memory(g.ctx, data.data(), static_cast<long>(data.size())) != 0) {
        xmp_free_context(g.ctx);
        g.ctx = nullptr;
        return false;
    }
    g.loaded = true;
    g.musicOff = false;
    return true;
}

bool PlayerLoadModule(const PString& name) {
    freeModule();
    std::optional<std::vector<uint8_t>> bytes = detail::readDosFile(name, kMaxModuleBytes);
    if (!bytes) {
        g.musicOff = true;
        notLoaded(name, " Not found !");
        return false;
    }
    if (!loadModuleBytes(*bytes)) {
        notLoaded(name, " is no MOD module !");
        return false;
    }
    if (g.messagesOn) {
        clearScreenAndBanner();
        say(" ■ Loading ");
        if (g.messageSink) g.messageSink(name.view());
        say("\r\n");
    }
    return true;
}

bool PlayerInitDevice() {
    if (g.musicOff || !g.loaded) return false;
    if (g.deviceReady) return true;
    if (!g.configured || g.device < 1 || g.device > kDeviceSound.size() || !g.sink) return false;
    int rate = g.sink->sampleRate();
    if (rate < XMP_MIN_SRATE || rate > XMP_MAX_SRATE) return false;
    if (xmp_start_player(g.ctx, rate, 0) != 0) return false;
    const DeviceSound& d = kDeviceSound[g.device - 1u];
    xmp_set_player(g.ctx, XMP_PLAYER_INTERP, d.interpolation);
    xmp_set_player(g.ctx, XMP_PLAYER_MIX, d.stereoSeparation);
    g.deviceReady = true;
    return true;
}

void PlayerStart() {
    if (g.musicOff || !g.loaded || g.playing) return;
    if (!PlayerInitDevice()) soundcardFailure();
    {
        SinkLock lock;
        g.playing = true;
        g.gain = static_cast<float>(g.volume) / kFullVolume;
    }
    if (!g.sink->open(render)) {
        {
            SinkLock lock;
            g.playing = false;
        }
        xmp_end_player(g.ctx);
        g.deviceReady = false;
        soundcardFailure();
    }
}

uint8_t PlayerSetVolume(uint8_t volume) {
    SinkLock lock;
    if (volume != 255) g.volume = std::min(volume, kFullVolume);
    return g.volume;
}

void PlayerStop() {
    if (g.playing) {
        {
            SinkLock lock;
            g.playing = false;
        }
        // Not under the lock: closing a real device waits for its audio thread.
        g.sink->close();
    }
    if (g.deviceReady) {
        xmp_end_player(g.ctx);
        g.deviceReady = false;
    }
}

void PlayerFree() {
    freeModule();
}

void setAudioSink(host::AudioSink* sink) {
    PlayerStop();
    g.sink = sink;
}

void setMessageSink(std::function<void(std::string_view)> sink) {
    g.messageSink = std::move(sink);
}

void setMessagesOn(bool on) {
    g.messagesOn = on;
}

PlayerStatus status() {
    SinkLock lock;
    return PlayerStatus{g.device,   g.port,   g.irq,         g.dma,     g.configured,
                        g.musicOff, g.loaded, g.deviceReady, g.playing, g.volume};
}

void resetPlayer() {
    freeModule();
    g = Player{};
}

}  // namespace sound
