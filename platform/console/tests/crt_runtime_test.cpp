#include "platform/console/crt_runtime.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <array>
#include <random>
#include <string>

#include "platform/console/console.h"
#include "platform/core/runtime.h"
#include "platform/input/keyboard.h"
#include "platform/machine/pc.h"
#include "platform/vga/vga_adapter.h"

namespace {

// A runtime that keeps the console stream, as a pipe host would receive it; `feed` stands in
// for the user when the program waits for a key.
struct StreamRuntime : platform::ManualRuntime {
    void consoleOutput(std::string_view bytes) override { stream += bytes; }
    void waitForInput() override {
        if (!feed) platform::ManualRuntime::waitForInput();
        feed();
    }
    std::string stream;
    std::function<void()> feed;
};

struct CrtTest : ::testing::Test {
    StreamRuntime rt;
    platform::Pc pc{rt, {}};
    vga::Adapter& adapter = pc.adapter();
    keyboard::Buffer& keys = pc.keys();
    void SetUp() override { crt::init(); }
    void type(std::string_view s) {
        for (char c : s) keys.push(keyboard::forChar(static_cast<uint8_t>(c)));
    }
};

TEST_F(CrtTest, FieldsArePaddedOnTheLeftAndWrapAtTheRightMargin) {
    for (const char* p : {"abc", "acb", "bac", "bca", "cab", "cba", "abc", "acb"})
        crt::write(platform::PString(p), 11);
    crt::write(platform::PString("longer than six"), 6);  // too long for its field: no blanks
    crt::done();
    auto lines = console::screenLines();
    // Seven fields and the first three characters of the eighth (blanks here) on the first row.
    EXPECT_EQ(lines[0],
              "        abc        acb        bac        bca        cab        cba        abc");
    EXPECT_EQ(lines[1], "     acblonger than six");
    EXPECT_EQ(console::whereY(), 2);
    EXPECT_EQ(console::whereX(), 24);
    EXPECT_EQ(rt.stream.size(), 8 * 11 + 15u);  // the stream itself has no line ends
}

TEST_F(CrtTest, OutputIsHeldUntilTheProgramReadsOrEnds) {
    crt::writeText("Wie heißt Du? ");
    EXPECT_EQ(console::screenLines()[0], "");
    EXPECT_EQ(rt.stream, "");
    type("Jo\r");
    platform::PString name;
    crt::readLn(name);
    EXPECT_EQ(rt.stream, "Wie hei\xE1t Du? Jo\r\n");
    EXPECT_EQ(console::screenLines()[0], "Wie heißt Du? Jo");
}

TEST_F(CrtTest, ReadLnEditsWithBackspaceAndIgnoresOtherKeys) {
    type("ab\b");
    keys.push({0, keyboard::kLeft});  // extended keys are not part of the line
    keys.push({27, keyboard::kEsc});
    type("c\xE1\x81\r");
    platform::PString s;
    crt::readLn(s);
    EXPECT_EQ(s.str(), "ac\xE1\x81");
    EXPECT_EQ(console::screenLines()[0], "acßü");
    EXPECT_EQ(console::whereY(), 2);
    EXPECT_EQ(console::whereX(), 1);

    type("\b\bx\r");  // Backspace on an empty line takes nothing back
    crt::readLn(s);
    EXPECT_EQ(s.str(), "x");
    EXPECT_EQ(console::screenLines()[1], "x");
}

TEST_F(CrtTest, ReadLnTakesAtMost255Characters) {
    platform::PString s;
    // The keyboard buffer holds 15 keys: feed it as the program takes them.
    int left = 300;
    rt.feed = [&] {
        while (left > 0 && keys.push(keyboard::forChar('x'))) --left;
        if (left == 0 && keys.push(keyboard::forChar('\r'))) left = -1;
    };
    crt::readLn(s);
    EXPECT_EQ(s.size(), 255);
    EXPECT_EQ(rt.stream.size(), 255u + 2u);  // the refused keys are not echoed
}

TEST_F(CrtTest, ReadLnWithoutVariableEchoesAndDrops) {
    type("egal\r");
    crt::readLn();
    EXPECT_EQ(console::screenLines()[0], "egal");
    EXPECT_EQ(console::whereY(), 2);
}

TEST_F(CrtTest, RangeErrorShowsPendingOutputFirst) {
    crt::write("vorher");
    try {
        crt::checkRange(11, 1, 10);
        FAIL() << "no range error";
    } catch (const platform::RunError& e) {
        EXPECT_EQ(e.code, 201);
    }
    EXPECT_EQ(rt.stream, "vorher");
    EXPECT_EQ(crt::checkRange(10, 1, 10), 10);
}

// The screen after a chunk must be what console::write makes of the same bytes, for every mix
// of long runs, control characters, windows and cursor positions.
TEST_F(CrtTest, ScreenMatchesCharacterByCharacterOutput) {
    std::mt19937 rng(96);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int round = 0; round < 300; ++round) {
        console::State st;
        if (round % 3) {
            st.winLeft = pick(0, 40);
            st.winRight = pick(st.winLeft, 79);
            st.winTop = pick(0, 12);
            st.winBottom = pick(st.winTop, 24);
        }
        st.textAttr = static_cast<uint8_t>(pick(0, 255));
        int row = pick(st.winTop, st.winBottom), col = pick(st.winLeft, st.winRight);
        std::string chunk;
        int len = round % 5 == 0 ? pick(1000, 9000) : pick(0, 200);
        for (int k = 0; k < len; ++k) {
            int r = pick(0, 40);
            chunk += r == 0   ? '\r'
                     : r == 1 ? '\n'
                     : r == 2 ? '\b'
                     : r == 3 ? '\a'
                              : static_cast<char>(pick(32, 255));
        }
        uint8_t fill = static_cast<uint8_t>(pick(0, 255));
        // The same screen for both ways of writing: buffered, then character by character.
        auto start = [&] {
            adapter.setMode(vga::Mode::Text80x25);
            for (size_t i = 0; i < 4000; ++i)
                adapter.text()[i] = static_cast<uint8_t>(fill + i * 7);
            adapter.setCursor(row, col);
            console::state() = st;
        };
        start();
        crt::write(chunk);
        crt::flush();
        std::vector<uint8_t> buffered(adapter.text().begin(), adapter.text().end());
        int bufferedRow = adapter.cursorRow(), bufferedCol = adapter.cursorCol();

        start();
        console::write(chunk);

        ASSERT_TRUE(std::equal(adapter.text().begin(), adapter.text().end(), buffered.begin()))
            << "round " << round;
        ASSERT_EQ(bufferedRow, adapter.cursorRow()) << "round " << round;
        ASSERT_EQ(bufferedCol, adapter.cursorCol()) << "round " << round;
    }
}

}  // namespace
