/*
 * Checks how the SDL host turns keyboard input into what the emulated PC gets. A key-down, given
 * as key symbol plus modifier bits, either becomes a BIOS keystroke (character and scan code),
 * becomes a host action such as screenshot or fullscreen, or is left to the text input that
 * follows it. UTF-8 text input becomes code page 437 keystrokes. Every table row carries its own
 * name, so a failure says which case broke.
 */
#include "host/sdl/sdl_keys.h"

#include <gtest/gtest.h>

namespace host::sdl {
namespace {

// One key-down case. `ch` and `scan` are compared only when the expected action is a keystroke, so
// rows for None or host actions leave them at 0.
struct KeyCase {
    const char* what;
    SDL_Keycode sym;
    uint16_t mod;
    KeyAction action;
    uint8_t ch = 0;
    uint8_t scan = 0;
};

TEST(SdlKeys, KeyDownsGiveWhatTheBiosDelivers) {
    // Short aliases keep each table row on one line.
    constexpr auto K = KeyAction::Keystroke;
    constexpr auto N = KeyAction::None;
    for (const KeyCase& c : {
             KeyCase{"Enter", SDLK_RETURN, 0, K, 13, 0x1C},
             {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, K, 13, 0x1C},
             {"Ctrl+Enter", SDLK_RETURN, KMOD_LCTRL, K, 10, 0x1C},
             {"Esc", SDLK_ESCAPE, 0, K, 27, 0x01},
             {"Backspace", SDLK_BACKSPACE, 0, K, 8, 0x0E},
             {"Tab", SDLK_TAB, 0, K, 9, 0x0F},
             {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, K, 0, 0x0F},
             {"Up", SDLK_UP, 0, K, 0, 0x48},
             {"Shift+Up", SDLK_UP, KMOD_RSHIFT, K, 0, 0x48},
             {"Ctrl+Left", SDLK_LEFT, KMOD_LCTRL, K, 0, 0x73},
             {"PgDn", SDLK_PAGEDOWN, 0, K, 0, 0x51},
             {"Del", SDLK_DELETE, 0, K, 0, 0x53},
             {"Ins", SDLK_INSERT, KMOD_CAPS, K, 0, 0x52},
             {"keypad 8 without Num Lock", SDLK_KP_8, 0, K, 0, 0x48},
             {"keypad . without Num Lock", SDLK_KP_PERIOD, 0, K, 0, 0x53},
             {"keypad 8 with Num Lock types", SDLK_KP_8, KMOD_NUM, N},
             {"F1", SDLK_F1, 0, K, 0, 0x3B},
             {"F10", SDLK_F10, 0, K, 0, 0x44},
             {"F11", SDLK_F11, 0, K, 0, 0x85},
             {"Shift+F1", SDLK_F1, KMOD_LSHIFT, K, 0, 0x54},
             {"Ctrl+F10", SDLK_F10, KMOD_RCTRL, K, 0, 0x67},
             {"Alt+F4", SDLK_F4, KMOD_LALT, K, 0, 0x6B},
             {"Shift+F11", SDLK_F11, KMOD_LSHIFT, K, 0, 0x87},
             {"F12 is the host's", SDLK_F12, 0, KeyAction::Screenshot},
             {"Shift+F12 too", SDLK_F12, KMOD_LSHIFT, KeyAction::Screenshot},
             {"Alt+Enter", SDLK_RETURN, KMOD_LALT, KeyAction::Fullscreen},
             {"AltGr+Enter", SDLK_RETURN, KMOD_RALT, KeyAction::Fullscreen},
             {"Alt+keypad Enter", SDLK_KP_ENTER, KMOD_LALT, KeyAction::Fullscreen},
             {"a types", SDLK_a, 0, N},
             {"Space types", SDLK_SPACE, 0, N},
             {"Shift+a types", SDLK_a, KMOD_LSHIFT, N},
             {"Ctrl+A", SDLK_a, KMOD_LCTRL, K, 1, 0x1E},
             {"Ctrl+Z", SDLK_z, KMOD_RCTRL, K, 26, 0x2C},
             {"Alt+X", SDLK_x, KMOD_LALT, K, 0, 0x2D},
             {"Alt+1", SDLK_1, KMOD_LALT, K, 0, 0x78},
             {"Alt+0", SDLK_0, KMOD_LALT, K, 0, 0x81},
             {"AltGr+q types @", SDLK_q, KMOD_RALT, N},
             {"Ctrl+Alt+q types @ (AltGr elsewhere)", SDLK_q, KMOD_LCTRL | KMOD_LALT, N},
             {"a lone Shift", SDLK_LSHIFT, KMOD_LSHIFT, N},
         }) {
        // For example, SDLK_a with KMOD_LCTRL must give ch 1 and scan 0x1E, while SDLK_a alone
        // gives None because its character arrives as text input.
        KeyDown k = translateKeyDown(c.sym, c.mod);
        EXPECT_EQ(k.action, c.action) << c.what;
        // Only a keystroke carries a key; for None and the host actions its contents are left
        // unchecked.
        if (c.action == K) {
            EXPECT_EQ(k.key.ch, c.ch) << c.what;
            EXPECT_EQ(k.key.scan, c.scan) << c.what;
        }
    }
}

TEST(SdlKeys, TextBecomesCodePage437Keystrokes) {
    struct Case {
        const char* text;
        // An empty list means the text yields no keystroke at all.
        std::vector<std::pair<uint8_t, uint8_t>> expected;  // character, scan code
    };
    for (const Case& c : {
             Case{"a", {{'a', 0x1E}}},
             {"B", {{'B', 0x30}}},
             {" ", {{' ', 0x39}}},
             {"\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", {{0x84, 0}, {0x94, 0}, {0x81, 0}, {0xE1, 0}}},
             {"\xC3\x84\xC3\x96\xC3\x9C", {{0x8E, 0}, {0x99, 0}, {0x9A, 0}}},
             {"\xC2\xA7", {{0x15, 0}}},  // the section sign of German keyboards
             {"\xE2\x82\xAC", {}},       // the euro sign has no code page 437 form
             {"\x01\x7F", {}},           // control characters come from key-downs only
             {"\xC3x", {{'x', 0x2D}}},   // a broken sequence is skipped
             {"\xC2\xB0", {{0xF8, 0}}},  // degree sign
         }) {
        // Whole vectors are compared, so a missing, extra or reordered keystroke fails as surely
        // as a wrong character or scan code.
        std::vector<std::pair<uint8_t, uint8_t>> got;
        for (auto k : translateText(c.text)) got.push_back({k.ch, k.scan});
        EXPECT_EQ(got, c.expected) << c.text;
    }
}

}  // namespace
}  // namespace host::sdl
