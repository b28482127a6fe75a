#include "host/web/web_keys.h"

#include "platform/core/cp437.h"

namespace host::web {
namespace {

using keyboard::Keystroke;

// The cursor block (and the keypad with Num Lock off, which the DOM names the same): scan codes
// plain and with Ctrl, as the BIOS reports them.
struct CursorKey {
    std::string_view key;
    uint8_t scan;
    uint8_t ctrlScan;
};
constexpr CursorKey kCursorKeys[] = {
    {"Home", keyboard::kHome, 0x77},        {"ArrowUp", keyboard::kUp, 0x8D},
    {"PageUp", keyboard::kPgUp, 0x84},      {"ArrowLeft", keyboard::kLeft, 0x73},
    {"ArrowRight", keyboard::kRight, 0x74}, {"End", keyboard::kEnd, 0x75},
    {"ArrowDown", keyboard::kDown, 0x91},   {"PageDown", keyboard::kPgDn, 0x76},
    {"Insert", keyboard::kIns, 0x92},       {"Delete", keyboard::kDel, 0x93},
};

// F1..F11: plain, Shift, Ctrl, Alt.
uint8_t functionScan(int n, int mods) {
    if (n == 11) {
        if (mods & kAlt) return 0x8B;
        if (mods & kCtrl) return 0x89;
        if (mods & kShift) return 0x87;
        return keyboard::kF11;
    }
    int i = n - 1;
    if (mods & kAlt) return static_cast<uint8_t>(0x68 + i);
    if (mods & kCtrl) return static_cast<uint8_t>(0x5E + i);
    if (mods & kShift) return static_cast<uint8_t>(0x54 + i);
    return static_cast<uint8_t>(keyboard::kF1 + i);
}

// "F1".."F11" as its number, else 0.
int functionKey(std::string_view key) {
    if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
    int n = 0;
    for (char c : key.substr(1)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 11 ? n : 0;
}

}  // namespace

std::optional<Keystroke> translateDomKey(std::string_view key, int mods) {
    bool ctrl = (mods & kCtrl) != 0;
    bool alt = (mods & kAlt) != 0;
    bool shift = (mods & kShift) != 0;

    if (key == "Enter") return Keystroke{static_cast<uint8_t>(ctrl ? 10 : 13), keyboard::kEnter};
    if (key == "Escape") return Keystroke{27, keyboard::kEsc};
    if (key == "Backspace")
        return Keystroke{static_cast<uint8_t>(ctrl ? 0x7F : 8), keyboard::kBackspace};
    if (key == "Tab") return Keystroke{static_cast<uint8_t>(shift ? 0 : 9), keyboard::kTab};
    if (int n = functionKey(key)) return Keystroke{0, functionScan(n, mods)};
    for (const CursorKey& k : kCursorKeys)
        if (key == k.key) return Keystroke{0, ctrl && !alt ? k.ctrlScan : k.scan};

    // A single character from here on.
    size_t i = 0;
    auto cp = platform::cp437::decodeUtf8(key, i);
    if (!cp || i != key.size()) return std::nullopt;  // a named key the BIOS has no code for
    char32_t lower = (*cp >= 'A' && *cp <= 'Z') ? *cp + 32 : *cp;
    bool letter = lower >= 'a' && lower <= 'z';
    // Ctrl and Alt together is AltGr on many layouts: the character it types counts.
    if (ctrl && !alt && letter) {
        // Ctrl+A .. Ctrl+Z type the control characters 1..26.
        auto c = static_cast<uint8_t>(lower - 'a' + 1);
        return Keystroke{c, keyboard::forChar(static_cast<uint8_t>(lower)).scan};
    }
    if (alt && !ctrl) {
        // Alt with a letter gives no character, only the key's scan code; with a digit the
        // BIOS's own codes 0x78..0x81.
        if (letter) return Keystroke{0, keyboard::forChar(static_cast<uint8_t>(lower)).scan};
        if (*cp >= '1' && *cp <= '9') return Keystroke{0, static_cast<uint8_t>(0x78 + *cp - '1')};
        if (*cp == '0') return Keystroke{0, 0x81};
        return std::nullopt;
    }
    if (ctrl && !alt) return std::nullopt;
    if (*cp < 0x20 || *cp == 0x7F) return std::nullopt;
    auto b = platform::cp437::fromUnicode(*cp);
    if (!b) return std::nullopt;
    return keyboard::forChar(*b);
}

}  // namespace host::web
