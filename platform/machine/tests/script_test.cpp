/*
 * Tests script::parse, which turns script text into steps, each holding an action variant and the
 * line it came from, or into an error with no steps, and describe, which turns a keystroke into a
 * script line.
 */
#include "platform/machine/script.h"

#include <gtest/gtest.h>

namespace platform::script {
namespace {

TEST(Script, CommandsBecomeStepsWithTheirLines) {
    auto p = parse(
        "# start\n"
        "key Esc a Down F12   # comment\n"
        "type \"ä\\\"\\\\#\"\n"
        "click left 10 20\n"
        "wait 250\nidle\nsnapshot title-1\nquit\n",
        "s.txt");
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.steps.size(), 15u);
    auto key = [&](size_t i) { return std::get<KeyPress>(p.steps[i].action).key; };
    EXPECT_EQ(key(0).ch, 27);
    EXPECT_EQ(key(1).ch, 'a');
    EXPECT_EQ(key(1).scan, 0x1E);
    EXPECT_EQ(key(2).ch, 0);
    EXPECT_EQ(key(2).scan, 0x50);
    EXPECT_EQ(key(3).scan, 0x86);
    EXPECT_EQ(p.steps[0].line, 2);
    EXPECT_EQ(key(4).ch, 0x84);  // ä in code page 437
    EXPECT_EQ(key(5).ch, '"');
    EXPECT_EQ(key(6).ch, '\\');
    // Inside the quotes # is a character, not the start of a comment.
    EXPECT_EQ(key(7).ch, '#');
    EXPECT_EQ(std::get<MouseMove>(p.steps[8].action).y, 20);
    EXPECT_TRUE(std::get<Button>(p.steps[9].action).down);
    EXPECT_FALSE(std::get<Button>(p.steps[10].action).down);
    EXPECT_EQ(std::get<Wait>(p.steps[11].action).ms, 250);
    EXPECT_EQ(std::get<Snapshot>(p.steps[13].action).name, "title-1");
    EXPECT_EQ(p.steps[14].line, 8);
}

TEST(Script, HoldReleaseAndWheel) {
    auto p = parse("hold Down\nrelease h\nwheel -3\nwheel 127\n", "s.txt");
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.steps.size(), 4u);
    auto hold = std::get<KeyHold>(p.steps[0].action);
    EXPECT_TRUE(hold.down);
    EXPECT_EQ(hold.key.scan, 0x50);
    auto release = std::get<KeyHold>(p.steps[1].action);
    EXPECT_FALSE(release.down);
    EXPECT_EQ(release.key.ch, 'h');
    EXPECT_EQ(std::get<Wheel>(p.steps[2].action).notches, -3);
    // Wheel notches run from -127 to 127 without 0; 127 is the top of the range.
    EXPECT_EQ(std::get<Wheel>(p.steps[3].action).notches, 127);
}

TEST(Script, BadLinesAreReportedWithFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    for (Case c :
         {Case{"key\n", "f:1: key needs at least one key"},
          {"\nkey Foo\n", "f:2: unknown key 'Foo'"},
          {"type abc\n", "f:1: type needs a text in double quotes"},
          {"type \"€\"\n", "f:1: character without a code page 437 form in the text"},
          {"mouse 1\n", "f:1: mouse needs X and Y"},
          {"click middle\n", "f:1: click needs left or right, then optionally X Y"},
          {"wait -5\n", "f:1: wait needs milliseconds"},
          {"snapshot ../x\n", "f:1: snapshot needs a plain name (letters, digits, - _ .)"},
          {"snapshot /tmp/x\n", "f:1: snapshot needs a plain name (letters, digits, - _ .)"},
          {"hold\n", "f:1: hold needs one key"},
          {"release Up Down\n", "f:1: release needs one key"},
          {"wheel 0\n", "f:1: wheel needs notches, 1 to 127 or -1 to -127"},
          {"wheel 128\n", "f:1: wheel needs notches, 1 to 127 or -1 to -127"},
          {"wheel --1\n", "f:1: wheel needs notches, 1 to 127 or -1 to -127"},
          {"wheel\n", "f:1: wheel needs notches, 1 to 127 or -1 to -127"},
          {"jump\n", "f:1: unknown command 'jump'"}}) {
        auto p = parse(c.text, "f");
        EXPECT_EQ(p.error, c.error) << c.text;
        // A bad line leaves no steps at all, not just those of the lines before it.
        EXPECT_TRUE(p.steps.empty());
    }
}

TEST(Script, DescribeGivesALineThatParsesBackToTheSameKey) {
    for (keyboard::Keystroke k : {keyboard::Keystroke{0, 0x48},
                                  {13, 0x1C},
                                  {'x', 0x2D},
                                  {'"', 0},
                                  {0x81, 0},
                                  {1, 0x1E},
                                  {0x7F, 0x0E}}) {
        auto p = parse(describe(k), "r");
        ASSERT_EQ(p.error, "") << describe(k);
        EXPECT_EQ(std::get<KeyPress>(p.steps.at(0).action).key.ch, k.ch);
        // The scan code is compared only for extended keys; for a character key only the character
        // has to come back.
        if (k.ch == 0) {
            EXPECT_EQ(std::get<KeyPress>(p.steps.at(0).action).key.scan, k.scan);
        }
    }
}

TEST(Script, DescribeKeepsKeysWithoutAScriptFormAsAComment) {
    // Ctrl+Up, Alt+X, Shift+F1.
    for (keyboard::Keystroke k : {keyboard::Keystroke{0, 0x8D}, {0, 0x2D}, {0, 0x54}}) {
        std::string line = describe(k);
        EXPECT_EQ(line.rfind("# ", 0), 0u) << line;
        auto p = parse(line, "r");
        EXPECT_EQ(p.error, "");
        // The comment line parses to no steps and no error, so a recording that holds such keys
        // still reads back.
        EXPECT_TRUE(p.steps.empty()) << line;
    }
}

}  // namespace
}  // namespace platform::script
