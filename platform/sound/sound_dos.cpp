/*
 * Reads the player's module file through the emulated DOS open and read calls, and passes
 * environment reads and writes to the DOS layer.
 */
#include "platform/sound/sound_dos.h"

#include <algorithm>
#include <span>

#include "platform/dos/dos_system.h"

namespace sound::detail {

std::optional<std::vector<uint8_t>> readDosFile(const platform::PString& name, size_t limit) {
    dos::Handle h = 0;
    if (dos::open(name.view(), dos::Access::Read, h) != dos::kOk) return std::nullopt;
    std::vector<uint8_t> bytes;
    uint16_t error = dos::kOk;
    for (;;) {
        size_t have = bytes.size();
        // Chunks of at most 65536 bytes stop at limit + 1 bytes: with limit 100000 the reads ask
        // for 65536, then 34465.
        size_t want = std::min<size_t>(65536, limit + 1 - have);
        if (want == 0) break;
        bytes.resize(have + want);
        size_t count = 0;
        error = dos::read(h, std::span<uint8_t>(bytes).subspan(have, want), count);
        // A failed read keeps no bytes of its chunk; a zero count ends the loop at the file's end.
        bytes.resize(have + (error == dos::kOk ? count : 0));
        if (error != dos::kOk || count == 0) break;
    }
    dos::close(h);
    if (error != dos::kOk) return std::nullopt;
    return bytes;
}

std::optional<std::string> getEnv(std::string_view name) {
    return dos::getEnv(name);
}

void setEnv(std::string_view name, std::string_view value) {
    // A full environment block keeps the old value; the settings are then taken from that.
    dos::setEnv(name, value);
}

}  // namespace sound::detail
