// Our own test of a module file before any byte of it reaches the module library: the
// ProTracker-family signature and a layout whose patterns and samples fit in the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace sound {

// Largest module file the player reads: well above the largest 8-channel layout the format
// can describe (128 patterns of 2 KiB and 31 samples of 128 KiB).
constexpr size_t kMaxModuleBytes = 8u << 20;

struct ModLayout {
    int channels = 0;  // 4, 6 or 8
    int patterns = 0;  // pattern blocks stored in the file
    size_t size = 0;   // bytes the header, patterns and samples take
};

// The layout when `data` is a module of the family ("M.K.", "M!K!", "FLT4", "4CHN", "6CHN",
// "FLT8", "OCTA", "8CHN" at offset 1080) that holds everything its header declares; empty
// otherwise.
std::optional<ModLayout> checkModule(std::span<const uint8_t> data);

}  // namespace sound
