/*
 * Checks the code page 437 conversions and PString: UTF-8 to CP437 bytes and back, every byte
 * 1..255 through its Unicode character and back, refusal of text with no CP437 form or broken
 * UTF-8, control bytes kept only when asked, and PString's 255-byte cap with its length byte at
 * index 0.
 */
#include "platform/core/cp437.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Cp437, GermanLettersAndFrameCharactersRoundTrip) {
    struct Case {
        const char* utf8;
        const char* bytes;
    };
    for (Case c : {Case{"ä", "\x84"},
                   {"ö", "\x94"},
                   {"ü", "\x81"},
                   {"ß", "\xE1"},
                   {"Ä", "\x8E"},
                   {"Ö", "\x99"},
                   {"Ü", "\x9A"},
                   {"╔═╗", "\xC9\xCD\xBB"},
                   {"■∙", "\xFE\xF9"},
                   {"─", "\xC4"},
                   {"abc", "abc"}}) {
        auto b = cp437::fromUtf8(c.utf8);
        ASSERT_TRUE(b) << c.utf8;
        EXPECT_EQ(*b, c.bytes);
        EXPECT_EQ(cp437::toUtf8(*b), c.utf8);
    }
}

TEST(Cp437, EveryByteMapsBackToItself) {
    for (int b = 1; b < 256; ++b) {
        auto back = cp437::fromUnicode(cp437::toUnicode(static_cast<uint8_t>(b)));
        ASSERT_TRUE(back) << b;
        EXPECT_EQ(*back, b) << b;
    }
}

TEST(Cp437, RefusesWhatHasNoForm) {
    // Starts at 99 so the check below proves fromUtf8 wrote it: 3 is the byte offset of the euro
    // sign, after "o", "k" and the blank.
    size_t at = 99;
    EXPECT_FALSE(cp437::fromUtf8("ok €", &at));
    EXPECT_EQ(at, 3u);
    EXPECT_FALSE(cp437::fromUtf8("\xC3"));      // cut sequence
    EXPECT_FALSE(cp437::fromUtf8("\xC0\x80"));  // overlong
}

TEST(Cp437, ControlsKeptForTextOutputOnly) {
    EXPECT_EQ(cp437::toUtf8("a\r\n", true), "a\r\n");
    // Without the flag, byte 0x18 comes back as its glyph and not as a control byte.
    EXPECT_EQ(cp437::toUtf8("\x18"), "↑");
}

TEST(PString, CutsAt255AndAppendsWithinCapacity) {
    PString s(std::string(300, 'x'));
    EXPECT_EQ(s.size(), 255);
    s += PString("y");
    EXPECT_EQ(s.size(), 255);
    PString t("ab");
    t += 'c';
    EXPECT_EQ(t.view(), "abc");
    EXPECT_EQ(t[0], 3);
    EXPECT_EQ(t[1], 'a');
    EXPECT_EQ((t + PString(" - ") + PString("d")).view(), "abc - d");
}

}  // namespace
}  // namespace platform
