/*
 * Runs translateDomKey over a table of DOM key names with modifier bits and checks each result:
 * the character and, where given, the scan code, or that no keystroke comes out at all. The rows
 * cover named keys, function and cursor keys under Shift, Ctrl and Alt, letters, digits, non-ASCII
 * characters and keys that must give nothing.
 */
#include "host/web/web_keys.h"

#include <gtest/gtest.h>

namespace {

using host::web::kAlt;
using host::web::kCtrl;
using host::web::kShift;
using host::web::translateDomKey;

// One row of the table. A scan of 0 leaves the scan code unchecked, which the character-only rows
// rely on.
struct Case {
    const char* key;
    int mods;
    int ch;  // -1: no keystroke
    int scan;
};

TEST(WebKeys, DomKeysGiveTheBiosKeystrokes) {
    const Case cases[] = {
        {"Enter", 0, 13, 0x1C},     {"Enter", kCtrl, 10, 0x1C},  {"Escape", 0, 27, 0x01},
        {"Backspace", 0, 8, 0x0E},  {"Tab", 0, 9, 0x0F},         {"Tab", kShift, 0, 0x0F},
        {"F1", 0, 0, 0x3B},         {"F10", kShift, 0, 0x5D},    {"F11", 0, 0, 0x85},
        {"F12", 0, -1, 0},  // the page's screenshot key
        {"F13", 0, -1, 0},          {"ArrowUp", 0, 0, 0x48},     {"ArrowLeft", kCtrl, 0, 0x73},
        {"PageDown", 0, 0, 0x51},   {"Delete", kCtrl, 0, 0x93},  {"a", 0, 'a', 0x1E},
        {"A", kShift, 'A', 0x1E},   {"a", kCtrl, 1, 0x1E},       {"Z", kCtrl | kShift, 26, 0x2C},
        {"x", kAlt, 0, 0x2D},       {"1", kAlt, 0, 0x78},        {"0", kAlt, 0, 0x81},
        {"1", kCtrl, -1, 0},        {"@", kCtrl | kAlt, '@', 0},  // AltGr types its character
        {"\xc3\xa4", 0, 0x84, 0},                                 // ä in code page 437
        {"\xc3\x9f", 0, 0xE1, 0},                                 // ß
        {"\xe2\x82\xac", 0, -1, 0},                               // € has no code page 437 form
        {"Shift", kShift, -1, 0},   {"Dead", 0, -1, 0},          {"", 0, -1, 0},
        {"ab", 0, -1, 0},
    };
    for (const Case& c : cases) {
        // Every row runs through this one loop, so the key and modifiers are named in any failure
        // message.
        SCOPED_TRACE(std::string(c.key) + " mods " + std::to_string(c.mods));
        auto k = translateDomKey(c.key, c.mods);
        if (c.ch < 0) {
            EXPECT_FALSE(k.has_value());
            continue;
        }
        // ASSERT ends the whole test at the first missing keystroke, so k is never dereferenced
        // empty below.
        ASSERT_TRUE(k.has_value());
        EXPECT_EQ(k->ch, c.ch);
        if (c.scan) {
            EXPECT_EQ(k->scan, c.scan);
        }
    }
}

}  // namespace
