// Writes 4-channel ProTracker modules ("M.K.") from notes and 8-bit samples, and holds the
// tune the project ships as its own music: synthesized instruments and a short song whose
// order list loops.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sound::mod {

constexpr int kChannels = 4;
constexpr int kRows = 64;
constexpr int kMaxSamples = 31;
constexpr int kMaxPatterns = 64;            // the limit of the "M.K." signature
constexpr size_t kMaxSampleBytes = 131070;  // a 16-bit count of words

struct Sample {
    std::string name;          // up to 22 characters
    std::vector<int8_t> data;  // signed 8-bit PCM; padded to an even length when written
    uint8_t volume = 64;       // 0..64
    int8_t finetune = 0;       // -8..7
    uint32_t loopStart = 0;    // bytes, even
    uint32_t loopLength = 0;   // bytes, even; 0 = no loop
};

// One cell of a pattern. `sample` 0 keeps the channel's sample, `period` 0 plays no note.
struct Cell {
    uint8_t sample = 0;
    uint16_t period = 0;
    uint8_t effect = 0;  // 0x0..0xF
    uint8_t param = 0;
};

using Pattern = std::array<std::array<Cell, kChannels>, kRows>;  // [row][channel]

struct Song {
    std::string title;            // up to 20 characters
    std::vector<Sample> samples;  // sample 1 is samples[0]
    std::vector<Pattern> patterns;
    std::vector<uint8_t> order;  // 1..128 pattern numbers
    uint8_t restart = 0x7F;
};

// Amiga period of a note: octave 1..3, semitone 0 (C) .. 11 (B), finetune 0. C-2 is 428.
uint16_t period(int octave, int semitone);

// The module file. Throws std::invalid_argument for a song the format cannot hold.
std::vector<uint8_t> write(const Song& song);

// The project's own tune ("Quelltakt Gedudel") and its module file.
Song demoSong();
std::vector<uint8_t> demoModule();

}  // namespace sound::mod
