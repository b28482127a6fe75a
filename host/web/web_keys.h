// The browser's keyboard as the BIOS of the emulated PC delivers it. A DOM key-down names its
// key by `key` (the layout's meaning: "ArrowUp", "F3", "ä") and the modifiers held; keys without
// a character of their own get their BIOS scan codes, characters go through code page 437.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/input/keyboard.h"

namespace host::web {

// Modifier bits as the page passes them.
enum : int { kShift = 1, kCtrl = 2, kAlt = 4 };

// The keystroke for a DOM key-down, or nothing (a modifier alone, a character code page 437
// lacks, a key the BIOS does not know). `key` is the DOM's KeyboardEvent.key in UTF-8.
std::optional<keyboard::Keystroke> translateDomKey(std::string_view key, int mods);

}  // namespace host::web
