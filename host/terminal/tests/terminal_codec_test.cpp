#include "host/terminal/terminal_codec.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using host::terminal::AnsiScreen;
using host::terminal::KeyDecoder;
using host::terminal::Keystroke;
using host::terminal::Teletype;

std::vector<Keystroke> decode(std::string_view bytes) {
    KeyDecoder d;
    std::vector<Keystroke> out;
    d.feed(bytes, out);
    EXPECT_FALSE(d.pending()) << "after " << bytes.size() << " bytes";
    return out;
}

std::string describe(const std::vector<Keystroke>& keys) {
    std::string s;
    for (auto k : keys) s += std::to_string(k.ch) + "/" + std::to_string(k.scan) + " ";
    return s;
}

TEST(KeyDecoder, SequencesOfTheUsualTerminalsGiveThePcKeys) {
    struct Case {
        const char* bytes;
        std::vector<Keystroke> keys;
    };
    auto ext = [](uint8_t scan) { return Keystroke{0, scan}; };
    const Case cases[] = {
        {"\x1b[A", {ext(0x48)}},  // xterm cursor keys
        {"\x1b[B\x1b[C\x1b[D", {ext(0x50), ext(0x4D), ext(0x4B)}},
        {"\x1bOA", {ext(0x48)}},     // application cursor mode
        {"\x1b[1;5A", {ext(0x48)}},  // with Ctrl: the key itself
        {"\x1b[H\x1b[F", {ext(0x47), ext(0x4F)}},
        {"\x1bOH\x1bOF", {ext(0x47), ext(0x4F)}},
        {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {ext(0x47), ext(0x4F), ext(0x47), ext(0x4F)}},
        {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {ext(0x52), ext(0x53), ext(0x49), ext(0x51)}},
        {"\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(0x3B), ext(0x3C), ext(0x3D), ext(0x3E)}},
        {"\x1b[11~\x1b[15~", {ext(0x3B), ext(0x3F)}},  // VT220 F1, F5
        {"\x1b[[A\x1b[[E", {ext(0x3B), ext(0x3F)}},    // Linux console F1, F5
        {"\x1b[17~\x1b[21~", {ext(0x40), ext(0x44)}},  // F6, F10
        {"\x1b[23~\x1b[24~", {ext(0x85), ext(0x86)}},  // F11, F12
        {"\x1b[1;2P", {ext(0x3B)}},                    // Shift+F1
        {"\x1b[Z", {ext(0x0F)}},                       // Shift+Tab
        {"\r", {{13, 0x1C}}},
        {"\r\n", {{13, 0x1C}}},  // one line end, not two
        {"\n\n", {{13, 0x1C}, {13, 0x1C}}},
        {"\x7f\x08\t", {{8, 0x0E}, {8, 0x0E}, {9, 0x0F}}},
        {"aZ1 ", {{'a', 0x1E}, {'Z', 0x2C}, {'1', 0x02}, {' ', 0x39}}},
        {"\x01", {{1, 0x1E}}},  // Ctrl+A
        {"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f", {{0x84, 0}, {0x94, 0}, {0x81, 0}, {0xE1, 0}}},
        {"\xe2\x82\xac"
         "b",
         {{'b', 0x30}}},                         // the euro sign has no code page 437 form
        {"\xc3(", {{'(', 0}}},                   // broken UTF-8: the byte after it survives
        {"\x1b[200~x\x1b[201~", {{'x', 0x2D}}},  // bracketed paste markers
        {"\x1b[<0;3;4M", {}},                    // a mouse report
        {"\x1b[99~", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(decode(c.bytes)), describe(c.keys)) << c.bytes + 1;
}

TEST(KeyDecoder, ALoneEscIsTheEscKeyOnlyAfterTheTimeout) {
    KeyDecoder d;
    std::vector<Keystroke> out;
    d.feed("\x1b", out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(d.pending());
    d.timeout(out);
    EXPECT_EQ(describe(out), "27/1 ");

    out.clear();
    d.feed("\x1b[", out);  // a sequence split over two reads
    d.feed("5~", out);
    EXPECT_EQ(describe(out), "0/73 ");

    out.clear();
    d.feed("\x1bx\x1b\x1b", out);  // Esc, then x; Esc twice
    d.timeout(out);
    EXPECT_EQ(describe(out), "27/1 120/45 27/1 27/1 ");
}

std::vector<uint8_t> blankScreen() {
    std::vector<uint8_t> cells(4000);
    for (size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = 0x07;
    return cells;
}

TEST(AnsiScreen, DrawsOnlyTheChangedCellsAfterOneCursorMove) {
    AnsiScreen screen;
    screen.cleared();
    auto cells = blankScreen();
    std::string out;
    screen.update(cells, 0, 0, out);
    EXPECT_EQ(out, "");

    // "Xß" at row 3, column 6 (1-based) in yellow on blue, cursor behind it.
    cells[(2 * 80 + 5) * 2] = 'X';
    cells[(2 * 80 + 5) * 2 + 1] = 0x1E;
    cells[(2 * 80 + 6) * 2] = 0xE1;
    cells[(2 * 80 + 6) * 2 + 1] = 0x1E;
    screen.update(cells, 2, 7, out);
    EXPECT_EQ(out, "\x1b[3;6H\x1b[0;93;44mX\xc3\x9f");

    // Back to the default colours, another row; the cursor moves on its own.
    out.clear();
    cells[(4 * 80) * 2] = 'a';
    screen.update(cells, 0, 0, out);
    EXPECT_EQ(out, "\x1b[5;1H\x1b[0ma\x1b[1;1H");
    EXPECT_EQ(screen.lastUsedRow(), 4);

    // Nothing changed: nothing to send.
    out.clear();
    screen.update(cells, 0, 0, out);
    EXPECT_EQ(out, "");

    // After invalidate every cell is drawn again.
    screen.invalidate();
    screen.update(cells, 0, 0, out);
    EXPECT_GT(out.size(), 2000u);
}

TEST(AnsiScreen, ColoursOfThePcAttributes) {
    EXPECT_EQ(AnsiScreen::sgr(0x07), "\x1b[0m");
    EXPECT_EQ(AnsiScreen::sgr(0x04), "\x1b[0;31;40m");    // red on black
    EXPECT_EQ(AnsiScreen::sgr(0x70), "\x1b[0;30;47m");    // black on light grey
    EXPECT_EQ(AnsiScreen::sgr(0x78), "\x1b[0;90;47m");    // dark grey on light grey
    EXPECT_EQ(AnsiScreen::sgr(0x61), "\x1b[0;34;43m");    // blue on brown
    EXPECT_EQ(AnsiScreen::sgr(0x8F), "\x1b[0;97;40;5m");  // blinking white
}

TEST(AnsiScreen, TheLastColumnLeavesTheCursorUnknown) {
    AnsiScreen screen;
    screen.cleared();
    auto cells = blankScreen();
    cells[79 * 2] = 'a';
    cells[80 * 2] = 'b';
    std::string out;
    screen.update(cells, 1, 1, out);
    // Terminals disagree where the cursor stands after the last column: move explicitly.
    EXPECT_EQ(out, "\x1b[1;80Ha\x1b[2;1Hb");
}

TEST(Teletype, LineEndsAndControlsBecomePlainText) {
    struct Case {
        std::vector<std::string> chunks;
        std::string text;
    };
    const Case cases[] = {
        {{"abc\r\ndef"}, "abc\ndef"},
        {{"abc\r", "\nd"}, "abc\nd"},  // CR LF split over two writes
        {{"a\rb", "c\r"}, "abc"},      // lone CRs are dropped
        {{"a\nb\n"}, "a\nb\n"},
        {{"\a\bx \b"}, "x "},  // bell and cursor moves vanish
        {{"\xE1\x81\x84!"}, "ßüä!"},
        {{"\x01\x09\x7F"}, "☺○⌂"},  // what the screen shows for them
        {{"0123456789abcdef\xE1"
          "0123456789abcdef"},
         "0123456789abcdefß0123456789abcdef"},
    };
    for (const Case& c : cases) {
        Teletype t;
        std::string out;
        for (const auto& chunk : c.chunks) t.write(chunk, out);
        EXPECT_EQ(out, c.text);
    }
}

TEST(TypeLine, Utf8BecomesCodePage437KeysAndEnter) {
    std::vector<Keystroke> keys;
    host::terminal::typeLine(
        "aß\xe2\x82\xac\xff"
        "b",
        keys);
    EXPECT_EQ(describe(keys), "97/30 225/0 98/48 13/28 ");
}

}  // namespace
