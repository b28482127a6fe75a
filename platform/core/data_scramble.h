// The scrambling of the magazine's data files: a byte-wise exclusive or with a mask taken from
// the key's counted-string layout, restarting every 1000 bytes. Applying it twice gives the
// original back, so one routine both prepares and unscrambles a file.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/core/pstring.h"

namespace platform {

// The one key every data file of the issue is scrambled with.
inline PString dataKey() {
    return PString("KlimperFrostbeul");
}

constexpr size_t kScrambleBlock = 1000;

// Mask for position i (1-based within its block): K[i mod L], where K is the counted string
// itself, so K[0] is the length byte and the key's last letter is never reached. Odd positions
// use the key byte shifted right by 2, even ones shifted left by 2 (low 8 bits kept).
inline uint8_t scrambleMask(const PString& key, size_t position) {
    size_t length = key.size();
    if (length == 0) return 0;  // an empty key would divide by zero; it scrambles nothing
    uint8_t k = key.raw[position % length];
    return (position % 2 == 1) ? static_cast<uint8_t>(k >> 2) : static_cast<uint8_t>(k << 2);
}

// The masks of positions 1..1000 for `key`. Every data file uses the same key, so the block is
// worked out once and kept; unscrambling is then a plain exclusive or of two byte runs.
inline const std::array<uint8_t, kScrambleBlock>& scrambleMasks(const PString& key) {
    thread_local PString cachedKey;
    thread_local std::array<uint8_t, kScrambleBlock> masks{};
    thread_local bool valid = false;
    if (!valid || !(cachedKey == key)) {
        for (size_t i = 0; i < kScrambleBlock; ++i) masks[i] = scrambleMask(key, i + 1);
        cachedKey = key;
        valid = true;
    }
    return masks;
}

// Scrambles (or unscrambles) `bytes` in place as the file bytes starting at file offset
// `fileOffset`: byte b of the file has position (b mod 1000) + 1.
inline void scrambleBytes(std::span<uint8_t> bytes, const PString& key, size_t fileOffset = 0) {
    const std::array<uint8_t, kScrambleBlock>& masks = scrambleMasks(key);
    size_t at = fileOffset % kScrambleBlock;
    for (size_t n = 0; n < bytes.size();) {
        const size_t run = std::min(bytes.size() - n, kScrambleBlock - at);
        uint8_t* out = bytes.data() + n;
        const uint8_t* mask = masks.data() + at;
        for (size_t i = 0; i < run; ++i) out[i] ^= mask[i];
        n += run;
        at = 0;
    }
}

}  // namespace platform
