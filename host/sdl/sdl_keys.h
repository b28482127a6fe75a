// The keyboard of the host as the BIOS of the emulated PC delivers it: characters come from the
// host's text input (so that every layout types what its keys show), and the keys without a
// character (Enter, Esc, Backspace, Tab, cursor block, function keys, Ctrl and Alt combinations)
// from their key-down events, with the BIOS's scan codes.
#pragma once

#include <SDL.h>

#include <optional>
#include <string_view>
#include <vector>

#include "platform/input/keyboard.h"

namespace host::sdl {

// What a key-down means to the host.
enum class KeyAction : uint8_t {
    None,        // nothing of its own: its character, if any, comes as text input
    Keystroke,   // a keystroke for the BIOS buffer
    Fullscreen,  // Alt+Enter
    Screenshot,  // F12, which the program never sees
};

struct KeyDown {
    KeyAction action = KeyAction::None;
    keyboard::Keystroke key;
};

// `mod` is SDL's modifier state at the key-down (KMOD_*).
KeyDown translateKeyDown(SDL_Keycode sym, uint16_t mod);

// The keystrokes of a text input event (UTF-8): each character that code page 437 has, with the
// scan code the BIOS gives it. Characters without a code page 437 form are dropped.
std::vector<keyboard::Keystroke> translateText(std::string_view utf8);

}  // namespace host::sdl
