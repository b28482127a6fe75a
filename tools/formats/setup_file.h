// The sound setup file "data\setup.nkm": nine 16-bit little-endian words.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nk96tools {

struct SetupWords {
    // Word n of the file is words[n - 1].
    std::array<uint16_t, 9> words{};

    uint16_t& device() { return words[0]; }
    uint16_t& port() { return words[1]; }
    uint16_t& irq() { return words[2]; }
    uint16_t& dma() { return words[3]; }
    uint16_t& music() { return words[6]; }
    uint16_t& window() { return words[7]; }  // 0 = animated, anything else = instant
};

constexpr size_t kSetupFileSize = 18;

// The sample issue's defaults: Sound Blaster settings A220 I5 D1 T4, which the platform plays
// through the host's audio output, music module 1, the animated text window.
SetupWords defaultSetup();

std::vector<uint8_t> encodeSetup(const SetupWords& setup);
// The first nine words of a file; throws FormatError (naming `file`) when it has fewer than 18
// bytes, as the reader then refuses it.
SetupWords decodeSetup(std::span<const uint8_t> bytes, const std::string& file);

// Applies one named setting to `setup`: device (1..7 or speaker, dac, sb, sbpro, sb16, gus,
// none), port (the hexadecimal digits as written on the card, 220 for 0x220; 0x220 is taken as
// well), irq (0..15), dma (0..7), music (0..255), window (animated or instant), word5, word6,
// word9 (0..65535). Returns an error text, empty when the setting was applied.
std::string applySetting(SetupWords& setup, std::string_view key, std::string_view value);

// "device 5, port 220, ..." as used in the issue description; errors name file and line.
SetupWords parseSetupLine(std::string_view text, const std::string& file, int line);
// The same settings written back in that form (words 5, 6 and 9 only when they are not 0).
std::string formatSetupLine(const SetupWords& setup);

// The file in words, one line each, as nk96-setup --show prints it.
std::string describeSetup(const SetupWords& setup);

}  // namespace nk96tools
