// The player's use of DOS: reading the module file and the program's environment block.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/pstring.h"

namespace sound::detail {

// The whole file, or empty when it cannot be opened or read. A file longer than `limit`
// gives its first limit + 1 bytes, so that the caller sees it is too long.
std::optional<std::vector<uint8_t>> readDosFile(const platform::PString& name, size_t limit);

std::optional<std::string> getEnv(std::string_view name);
void setEnv(std::string_view name, std::string_view value);

}  // namespace sound::detail
