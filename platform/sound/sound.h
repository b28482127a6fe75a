// The music player of the emulated PC: the seven operations of the MOD player kit the reader
// calls, over libxmp, rendering into the host's audio sink. Every sound device type plays
// through that one sink; the player's own state is guarded by the sink's lock because the
// sink pulls samples on its audio thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "platform/core/pstring.h"
#include "platform/sound/audio_sink.h"

namespace sound {

using platform::PString;

// Selects the device: writes the device's environment variable ("BLASTER", "DAC" or
// "ULTRASND") into the program's environment, then takes the final settings from the
// environment and hands them back through the four references.
void PlayerConfigure(uint16_t& device, uint16_t& port, uint8_t& irq, uint8_t& dma);
// Loads a MOD module from a DOS file name. False (and the player's music off, so that the
// later operations do nothing) when the file is missing or is not a module.
bool PlayerLoadModule(const PString& name);
// Prepares the configured device; false when there is none the player can drive.
bool PlayerInitDevice();
// Starts playback on the audio thread. When the device cannot be opened the program ends
// with the player's sound card failure text and exit status 0.
void PlayerStart();
// 0..63 sets the master volume (63 full, 0 silent); 255 leaves it. Returns the volume now in
// force. Larger values than 63 count as 63.
uint8_t PlayerSetVolume(uint8_t volume);
// Ends playback and releases the device.
void PlayerStop();
// Releases the module.
void PlayerFree();

// ---- Wiring by the machine ------------------------------------------------------------------

// The sink playback goes to (the host's audio); nullptr means no sound device at all.
void setAudioSink(sound::AudioSink* sink);
// Where the player's console text goes: code page 437 bytes as a DOS program writes them
// (CR LF line ends, 7 rings the bell).
void setMessageSink(std::function<void(std::string_view cp437)> sink);
// The player's own messages (banner, loading, file not found). Off by default; the sound card
// failure text is written regardless, as the player's exit handler does.
void setMessagesOn(bool on);

// ---- State, for the machine and tests -------------------------------------------------------

struct PlayerStatus {
    uint16_t device = 0;
    uint16_t port = 0;
    uint8_t irq = 0;
    uint8_t dma = 0;
    bool configured = false;
    bool musicOff = false;  // the player switched its music off (module missing or refused)
    bool loaded = false;
    bool deviceReady = false;
    bool playing = false;
    uint8_t volume = 63;
};
PlayerStatus status();

// ---- The device, owned by the machine (platform::Pc) -----------------------------------------

struct Player;
// Stops playback and releases the module before the player goes.
struct PlayerDeleter {
    void operator()(Player* p) const;
};
using PlayerDevice = std::unique_ptr<Player, PlayerDeleter>;
PlayerDevice makePlayer();  // in its start state: no module, no device, full volume
// The machine's power switch for the player; returns the previous one.
Player* setPlayer(Player* p);

// The load path below the DOS file read, for tests and fuzzing: false when `data` is refused.
bool loadModuleBytes(std::span<const uint8_t> data);

}  // namespace sound
