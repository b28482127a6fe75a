#include "platform/sound/mod_check.h"

#include <array>
#include <cstring>

namespace sound {
namespace {

constexpr size_t kHeaderSize = 1084;  // title, 31 sample headers, song length, restart, orders, tag
constexpr size_t kSongLength = 950;
constexpr size_t kOrders = 952;
constexpr size_t kTag = 1080;

struct Signature {
    char tag[5];
    int channels;
};
constexpr std::array<Signature, 8> kSignatures = {{{"M.K.", 4},
                                                   {"M!K!", 4},
                                                   {"FLT4", 4},
                                                   {"4CHN", 4},
                                                   {"6CHN", 6},
                                                   {"FLT8", 8},
                                                   {"OCTA", 8},
                                                   {"8CHN", 8}}};

}  // namespace

std::optional<ModLayout> checkModule(std::span<const uint8_t> data) {
    if (data.size() < kHeaderSize || data.size() > kMaxModuleBytes) return std::nullopt;
    const Signature* sig = nullptr;
    for (const Signature& s : kSignatures)
        if (std::memcmp(data.data() + kTag, s.tag, 4) == 0) sig = &s;
    if (!sig) return std::nullopt;

    uint8_t songLength = data[kSongLength];
    if (songLength == 0 || songLength > 128) return std::nullopt;
    // The pattern count is one more than the highest entry of the whole order table, as the
    // trackers count it; a byte above 127 ends the scan (some files carry junk there), but
    // inside the song every entry must name a pattern.
    int highest = 0;
    for (size_t i = 0; i < 128; ++i) {
        uint8_t p = data[kOrders + i];
        if (p > 127) {
            if (i < songLength) return std::nullopt;
            break;
        }
        if (p > highest) highest = p;
    }
    ModLayout layout;
    layout.channels = sig->channels;
    size_t patternBytes;
    if (std::memcmp(sig->tag, "FLT8", 4) == 0) {
        // Startrekker's 8-channel files store each pattern as two 4-channel halves and number
        // the halves in the order table.
        layout.patterns = (highest | 1) + 1;
        patternBytes = static_cast<size_t>(layout.patterns) * 64 * 4 * 4;
    } else {
        layout.patterns = highest + 1;
        patternBytes =
            static_cast<size_t>(layout.patterns) * 64 * 4 * static_cast<size_t>(sig->channels);
    }
    size_t sampleBytes = 0;
    for (size_t i = 0; i < 31; ++i) {
        size_t at = 20 + 30 * i + 22;
        sampleBytes += 2 * ((size_t{data[at]} << 8) | data[at + 1]);
    }
    layout.size = kHeaderSize + patternBytes + sampleBytes;
    if (layout.size > data.size()) return std::nullopt;
    return layout;
}

}  // namespace sound
