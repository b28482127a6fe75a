/*
 * Plays the emulated PC's MOD music through libxmp in a fixed sequence. PlayerConfigure settles
 * the device from the DOS environment. PlayerLoadModule reads the file and hands it to
 * loadModuleBytes, which runs checkModule before libxmp loads it. PlayerInitDevice starts libxmp
 * at the sink's sample rate with the device type's mixing, and PlayerStart opens the sink with
 * render as its callback. All state lives in the Player reached through gp(), and render runs on
 * the sink's audio thread, so the fields it reads change only inside a SinkLock.
 */
#include "platform/sound/sound.h"

#include <xmp.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "platform/core/cp437.h"
#include "platform/core/runtime.h"
#include "platform/sound/mod_check.h"
#include "platform/sound/sound_dos.h"
#include "platform/vga/vga_adapter.h"

namespace sound {
namespace {

// Top of the volume scale: render scales by volume / 63, so 63 leaves samples untouched and 0
// silences them.
constexpr uint8_t kFullVolume = 63;

// How each device type of the setup program sounds: the speaker and the printer-port DAC are
// mono and unfiltered, the Sound Blasters stereo, the Ultrasound interpolates best.
struct DeviceSound {
    int interpolation;
    int stereoSeparation;  // percent
};
// Indexed by device type minus one; PlayerInitDevice refuses types outside 1..6 before indexing.
constexpr std::array<DeviceSound, 6> kDeviceSound = {{
    {XMP_INTERP_NEAREST, 0},  // 1 PC speaker
    {XMP_INTERP_NEAREST, 0},  // 2 DAC on the printer port
    {XMP_INTERP_LINEAR, 70},  // 3 Sound Blaster, types 1..3
    {XMP_INTERP_LINEAR, 70},  // 4 Sound Blaster, types 4..8
    {XMP_INTERP_LINEAR, 70},  // 5 as 4
    {XMP_INTERP_SPLINE, 70},  // 6 Gravis Ultrasound
}};

}  // namespace

// The player's whole state. Fields the audio thread reads (`ctx` while `playing`, `playing`,
// `volume`, `gain`) change only under the sink's lock.
struct Player {
    uint16_t device = 0;
    uint16_t port = 0;
    uint8_t irq = 0;
    uint8_t dma = 0;
    bool configured = false;

    // Exists from a successful xmp_create_context until freeModule; a failed module load frees it
    // again at once.
    xmp_context ctx = nullptr;
    bool musicOff = false;
    bool loaded = false;
    bool deviceReady = false;
    bool playing = false;
    uint8_t volume = kFullVolume;
    float gain = 1.0f;  // audio thread: the gain the last buffer ended with

    sound::AudioSink* sink = nullptr;
    std::function<void(std::string_view)> messageSink;
    bool messagesOn = false;
};

namespace {

// The player every operation acts on, swapped by setPlayer and, while it releases a player, by
// PlayerDeleter.
Player* g_player = nullptr;

Player& gp() {
    if (!g_player) [[unlikely]]
        platform::noDevice("sound device");
    return *g_player;
}

class SinkLock {
  public:
    // Keeps the sink it locked, so the unlock reaches the same sink; without a sink nothing is
    // locked.
    SinkLock() : sink_(gp().sink) {
        if (sink_) sink_->lock();
    }
    ~SinkLock() {
        if (sink_) sink_->unlock();
    }
    SinkLock(const SinkLock&) = delete;
    SinkLock& operator=(const SinkLock&) = delete;

  private:
    sound::AudioSink* sink_;
};

// ---- Messages -------------------------------------------------------------------------------

void say(std::string_view utf8) {
    // Text is given as UTF-8 and converted to code page 437 before it reaches the sink; with no
    // sink set it is dropped.
    if (gp().messageSink) gp().messageSink(platform::cp437::text(utf8));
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
    // With messages off there is no text and no one-second pause either.
    if (!gp().messagesOn) return;
    clearScreenAndBanner();
    say("\a ■ Filename ");
    if (gp().messageSink) gp().messageSink(name.view());
    say(why);
    // "Continueing" is the player's own spelling of the line; kept as it is.
    say("\a\r\n ∙ Continueing without using music !\r\n");
    platform::runtime().delay(1'000'000);
}

// ---- Audio thread ---------------------------------------------------------------------------

void render(std::span<int16_t> out) {
    // Called with the sink's lock held.
    if (!gp().playing || !gp().ctx ||
        xmp_play_buffer(gp().ctx, out.data(), static_cast<int>(out.size() * sizeof(int16_t)), 0) !=
            0) {
        // Silence when stopped, without a context, or when libxmp gives a nonzero result for the
        // buffer.
        std::fill(out.begin(), out.end(), int16_t{0});
        return;
    }
    // Master volume, moved smoothly across the buffer so that the fade has no steps to hear.
    float target = static_cast<float>(gp().volume) / kFullVolume;
    float start = gp().gain;
    size_t frames = out.size() / 2;
    // At full volume with no fade pending, the scaling loop is skipped.
    if (start != 1.0f || target != 1.0f) {
        for (size_t i = 0; i < frames; ++i) {
            // The gain moves linearly and reaches the target on the last frame: from 1.0 to 0.5
            // over 4 frames it is 0.875, 0.75, 0.625, 0.5.
            float k =
                start + (target - start) * static_cast<float>(i + 1) / static_cast<float>(frames);
            out[2 * i] = static_cast<int16_t>(std::lround(out[2 * i] * k));
            out[2 * i + 1] = static_cast<int16_t>(std::lround(out[2 * i + 1] * k));
        }
    }
    // The next buffer starts from here, so a volume change during a fade continues without a jump.
    gp().gain = target;
}

// ---- Environment ----------------------------------------------------------------------------

// A number of at most `max` in decimal digits; empty for anything else.
std::optional<uint32_t> decimal(std::string_view s, uint32_t max) {
    uint32_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Refuses empty text, non-digits, trailing characters and values above max. With max 0xFFFF,
    // "378" gives 378, while "37x" and "70000" give nothing.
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
        // Runs of spaces are skipped, and a token shorter than two characters carries no value.
        if (token.size() < 2) continue;
        std::string_view digits = token.substr(1);
        // Or-ing with 0x20 folds an upper-case ASCII letter to lower case. Other letters, such as
        // T, are ignored, and a bad number leaves the old value. "A240 I7 D3 T6" gives 240, 7, 3.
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
    // At most five fields are split off, and anything after a fifth comma is never read; n counts
    // the fields found.
    while (n < field.size()) {
        size_t end = value.find(',', i);
        field[n++] = value.substr(i, end == std::string_view::npos ? value.size() - i : end - i);
        if (end == std::string_view::npos) break;
        i = end + 1;
    }
    if (auto v = decimal(field[0], 0xFFFF)) port = static_cast<uint16_t>(*v);
    if (n > 1)
        if (auto v = decimal(field[1], 0xFF)) dma = static_cast<uint8_t>(*v);
    // The record DMA and MIDI interrupt fields are not used: "220,5,6,12,15" gives port 220, DMA
    // 5, interrupt 12.
    if (n > 3)
        if (auto v = decimal(field[3], 0xFF)) irq = static_cast<uint8_t>(*v);
}

// The emulated Ultrasound sits at one of the card's jumper settings, 0x210 to 0x260.
bool ultrasoundAnswers(uint16_t port) {
    // The port is compared as the decimal digits the variable carries, so 240 answers and 300 or
    // 245 do not.
    return port >= 210 && port <= 260 && port % 10 == 0;
}

void freeModule() {
    // Stops first, so the audio thread no longer renders from the context about to be freed.
    PlayerStop();
    if (gp().ctx) {
        if (gp().loaded) xmp_release_module(gp().ctx);
        xmp_free_context(gp().ctx);
    }
    gp().ctx = nullptr;
    gp().loaded = false;
}

}  // namespace

void PlayerConfigure(uint16_t& device, uint16_t& port, uint8_t& irq, uint8_t& dma) {
    std::string p = std::to_string(port);
    // Port 0 writes nothing; the settings then come only from what the environment already holds.
    if (port != 0) {
        switch (device) {
            case 2:
                detail::setEnv("DAC", p);
                break;
            case 3:
            case 4:
            case 5:
                // The DMA is always written as 1, and the type as T1 for device 3 and T4 for 4 and
                // 5.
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
    // The environment decides the final settings. A missing variable or an unparsable field leaves
    // the caller's value, and other types read nothing.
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
    gp().device = device;
    gp().port = port;
    gp().irq = irq;
    gp().dma = dma;
    gp().configured = true;
}

bool loadModuleBytes(std::span<const uint8_t> data) {
    freeModule();
    // Stays off until every step succeeds, so any early return leaves the later operations doing
    // nothing.
    gp().musicOff = true;
    // A module checkModule refuses never gets a libxmp context.
    if (!checkModule(data)) return false;
    gp().ctx = xmp_create_context();
    if (!gp().ctx) return false;
    if (xmp_load_module_from_memory(gp().ctx, data.data(), static_cast<long>(data.size())) != 0) {
        xmp_free_context(gp().ctx);
        gp().ctx = nullptr;
        return false;
    }
    gp().loaded = true;
    gp().musicOff = false;
    return true;
}

bool PlayerLoadModule(const PString& name) {
    freeModule();
    // A file longer than kMaxModuleBytes comes back as limit + 1 bytes and is then refused by the
    // module check.
    std::optional<std::vector<uint8_t>> bytes = detail::readDosFile(name, kMaxModuleBytes);
    if (!bytes) {
        gp().musicOff = true;
        notLoaded(name, " Not found !");
        return false;
    }
    if (!loadModuleBytes(*bytes)) {
        notLoaded(name, " is no MOD module !");
        return false;
    }
    if (gp().messagesOn) {
        clearScreenAndBanner();
        say(" ■ Loading ");
        if (gp().messageSink) gp().messageSink(name.view());
        say("\r\n");
    }
    return true;
}

bool PlayerInitDevice() {
    if (gp().musicOff || !gp().loaded) return false;
    if (gp().deviceReady) return true;
    if (!gp().configured || gp().device < 1 || gp().device > kDeviceSound.size() || !gp().sink)
        return false;
    int rate = gp().sink->sampleRate();
    // A sink rate outside libxmp's range counts as no device.
    if (rate < XMP_MIN_SRATE || rate > XMP_MAX_SRATE) return false;
    if (xmp_start_player(gp().ctx, rate, 0) != 0) return false;
    const DeviceSound& d = kDeviceSound[gp().device - 1u];
    xmp_set_player(gp().ctx, XMP_PLAYER_INTERP, d.interpolation);
    xmp_set_player(gp().ctx, XMP_PLAYER_MIX, d.stereoSeparation);
    gp().deviceReady = true;
    return true;
}

void PlayerStart() {
    if (gp().musicOff || !gp().loaded || gp().playing) return;
    if (!PlayerInitDevice()) soundcardFailure();
    {
        // Set before the sink opens, with the gain matched to the current volume, so the first
        // buffer does not ramp from a stale gain.
        SinkLock lock;
        gp().playing = true;
        gp().gain = static_cast<float>(gp().volume) / kFullVolume;
    }
    if (!gp().sink->open(render)) {
        {
            SinkLock lock;
            gp().playing = false;
        }
        xmp_end_player(gp().ctx);
        gp().deviceReady = false;
        soundcardFailure();
    }
}

uint8_t PlayerSetVolume(uint8_t volume) {
    SinkLock lock;
    // 255 only asks, and values above 63 become 63; the lock is taken because render reads volume.
    if (volume != 255) gp().volume = std::min(volume, kFullVolume);
    return gp().volume;
}

void PlayerStop() {
    if (gp().playing) {
        {
            SinkLock lock;
            gp().playing = false;
        }
        // Not under the lock: closing a real device waits for its audio thread.
        gp().sink->close();
    }
    // Runs even when not playing, so a device readied but never started is released too.
    if (gp().deviceReady) {
        xmp_end_player(gp().ctx);
        gp().deviceReady = false;
    }
}

void PlayerFree() {
    freeModule();
}

void setAudioSink(sound::AudioSink* sink) {
    PlayerStop();
    gp().sink = sink;
}

void setMessageSink(std::function<void(std::string_view)> sink) {
    gp().messageSink = std::move(sink);
}

void setMessagesOn(bool on) {
    gp().messagesOn = on;
}

PlayerStatus status() {
    SinkLock lock;
    return PlayerStatus{gp().device,   gp().port,   gp().irq,         gp().dma,     gp().configured,
                        gp().musicOff, gp().loaded, gp().deviceReady, gp().playing, gp().volume};
}

PlayerDevice makePlayer() {
    return PlayerDevice(std::make_unique<Player>().release());
}

void PlayerDeleter::operator()(Player* p) const {
    std::unique_ptr<Player> owned(p);
    // Installs p for the call, so freeModule, which works through gp(), acts on the player being
    // deleted.
    Player* prev = std::exchange(g_player, p);
    freeModule();  // stops playback under the sink's lock
    // If p was the installed player, none is left installed, since owned deletes it on return;
    // otherwise the previous player comes back.
    g_player = prev == p ? nullptr : prev;
}

Player* setPlayer(Player* p) {
    return std::exchange(g_player, p);
}

}  // namespace sound
