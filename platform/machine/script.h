// Scripts of input events: one command a line, '#' starts a comment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/input/keyboard.h"

namespace platform::script {

struct KeyPress {
    keyboard::Keystroke key;
};
struct MouseMove {
    int x, y;
};
struct Button {
    int button;  // 0 left, 1 right
    bool down;
};
struct Wait {
    int64_t ms;
};
struct Idle {};
struct Snapshot {
    std::string name;
};
struct Quit {};
// A key pressed and kept down (its keystroke goes to the buffer once), or let go.
struct KeyHold {
    keyboard::Keystroke key;
    bool down;
};
// The mouse wheel turned by `notches`, positive towards the user.
struct Wheel {
    int notches;
};

using Action =
    std::variant<KeyPress, MouseMove, Button, Wait, Idle, Snapshot, Quit, KeyHold, Wheel>;

struct Step {
    Action action;
    int line;
};

struct Parsed {
    std::vector<Step> steps;
    std::string error;  // "FILE:LINE: message" when the script is bad
};

Parsed parse(std::string_view text, const std::string& fileName);

// The script line that presses a keystroke, for recording ("key Up", "type \"a\"").
std::string describe(keyboard::Keystroke k);

// Snapshot names are plain file names: letters, digits, '-', '_' and '.', not starting with '.'.
bool validSnapshotName(std::string_view name);

}  // namespace platform::script
