#include "host/sdl/sdl_keys.h"

#include "platform/core/cp437.h"

namespace host::sdl {
namespace {

using keyboard::Keystroke;

// The cursor block and its keypad twins (the keypad only while Num Lock is off; with it on the
// keypad types digits, which arrive as text). Scan codes plain and with Ctrl, as the BIOS
// reports them.
struct CursorKey {
    SDL_Keycode sym;
    SDL_Keycode keypad;
    uint8_t scan;
    uint8_t ctrlScan;
};
constexpr CursorKey kCursorKeys[] = {
    {SDLK_HOME, SDLK_KP_7, keyboard::kHome, 0x77},
    {SDLK_UP, SDLK_KP_8, keyboard::kUp, 0x8D},
    {SDLK_PAGEUP, SDLK_KP_9, keyboard::kPgUp, 0x84},
    {SDLK_LEFT, SDLK_KP_4, keyboard::kLeft, 0x73},
    {SDLK_RIGHT, SDLK_KP_6, keyboard::kRight, 0x74},
    {SDLK_END, SDLK_KP_1, keyboard::kEnd, 0x75},
    {SDLK_DOWN, SDLK_KP_2, keyboard::kDown, 0x91},
    {SDLK_PAGEDOWN, SDLK_KP_3, keyboard::kPgDn, 0x76},
    {SDLK_INSERT, SDLK_KP_0, keyboard::kIns, 0x92},
    {SDLK_DELETE, SDLK_KP_PERIOD, keyboard::kDel, 0x93},
};

// F1..F11: plain, Shift, Ctrl, Alt.
uint8_t functionScan(int n, uint16_t mod) {
    if (n == 11) {
        if (mod & KMOD_ALT) return 0x8B;
        if (mod & KMOD_CTRL) return 0x89;
        if (mod & KMOD_SHIFT) return 0x87;
        return keyboard::kF11;
    }
    int i = n - 1;
    if (mod & KMOD_ALT) return static_cast<uint8_t>(0x68 + i);
    if (mod & KMOD_CTRL) return static_cast<uint8_t>(0x5E + i);
    if (mod & KMOD_SHIFT) return static_cast<uint8_t>(0x54 + i);
    return static_cast<uint8_t>(keyboard::kF1 + i);
}

KeyDown stroke(uint8_t ch, uint8_t scan) {
    return {KeyAction::Keystroke, {ch, scan}};
}

}  // namespace

KeyDown translateKeyDown(SDL_Keycode sym, uint16_t mod) {
    bool ctrl = (mod & KMOD_CTRL) != 0;
    // Only the left Alt: the right one is AltGr on many layouts and types characters.
    bool alt = (mod & KMOD_LALT) != 0;
    bool shift = (mod & KMOD_SHIFT) != 0;

    if (sym == SDLK_F12) return {KeyAction::Screenshot, {}};
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT))
        return {KeyAction::Fullscreen, {}};

    switch (sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return stroke(ctrl ? 10 : 13, keyboard::kEnter);
        case SDLK_ESCAPE:
            return stroke(27, keyboard::kEsc);
        case SDLK_BACKSPACE:
            return stroke(ctrl ? 0x7F : 8, keyboard::kBackspace);
        case SDLK_TAB:
            return shift ? stroke(0, keyboard::kTab) : stroke(9, keyboard::kTab);
        default:
            break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F11)
        return stroke(0, functionScan(static_cast<int>(sym - SDLK_F1) + 1, mod));
    bool numLock = (mod & KMOD_NUM) != 0;
    for (const CursorKey& k : kCursorKeys) {
        if (sym == k.sym || (sym == k.keypad && !numLock))
            return stroke(0, ctrl && !alt ? k.ctrlScan : k.scan);
    }
    bool letter = sym >= SDLK_a && sym <= SDLK_z;
    if (letter && ctrl && !alt) {
        // Ctrl+A .. Ctrl+Z type the control characters 1..26.
        auto c = static_cast<uint8_t>(sym - SDLK_a + 1);
        return stroke(c, keyboard::forChar(static_cast<uint8_t>(sym)).scan);
    }
    if (alt && !ctrl) {
        // Alt with a letter gives no character, only the key's scan code; with a digit the
        // BIOS's own codes 0x78..0x81.
        if (letter) return stroke(0, keyboard::forChar(static_cast<uint8_t>(sym)).scan);
        if (sym >= SDLK_1 && sym <= SDLK_9)
            return stroke(0, static_cast<uint8_t>(0x78 + sym - SDLK_1));
        if (sym == SDLK_0) return stroke(0, 0x81);
    }
    return {};
}

std::vector<keyboard::Keystroke> translateText(std::string_view utf8) {
    std::vector<Keystroke> out;
    size_t i = 0;
    while (i < utf8.size()) {
        auto cp = platform::cp437::decodeUtf8(utf8, i);
        if (!cp) {
            ++i;  // skip a broken byte and go on
            continue;
        }
        // Control characters come from key-downs, never from text; the glyphs of the low
        // bytes (a German keyboard's section sign is 0x15) are characters like any other.
        if (*cp < 0x20 || *cp == 0x7F) continue;
        auto b = platform::cp437::fromUnicode(*cp);
        if (!b) continue;
        out.push_back(keyboard::forChar(*b));
    }
    return out;
}

}  // namespace host::sdl
