/*
 * Tests the permutation program by feeding it lines through a pipe and by reading the screen a
 * headless run leaves. The cases cover the order of the arrangements, the prompt coming back for
 * unacceptable lines, and wrapping at column 80 on the screen but not in the pipe. They also check
 * the count of fields for ten characters and the range check of the two tables. Expected output is
 * built with `fields`, which mirrors the program's 11-character right-aligned fields.
 */
#include "examples/permutation/permutation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/terminal/terminal_host.h"
#include "testing/headless.h"
#include "testing/snapshot_files.h"
#include "testing/temp_dir.h"
#include "testing/test_pc.h"

namespace {

const std::string kPrompt = "Ausgangskombination  ->";

// Each arrangement is right-aligned in an 11-character field and the fields are joined with
// nothing between them, so "abc" becomes eight blanks and then "abc"; arrangements have at most
// ten characters.
std::string fields(std::initializer_list<const char*> arrangements) {
    std::string s;
    for (const char* a : arrangements) s += std::string(11 - std::strlen(a), ' ') + a;
    return s;
}

// A headless run with `script`; the screen the program leaves, 25 rows of 80 characters with
// their trailing blanks.
std::vector<std::string> headlessScreen(const std::string& script) {
    // Each run gets a scratch folder of its own, which receives the exit snapshot read below.
    qt_test::TempDir dir("permutation");
    auto r = qt_test::runHeadless(permutation::kProgramm, script, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> rows = qt_test::readTextRows(dir / "exit.txt");
    EXPECT_EQ(rows.size(), 25u);
    // Resizing lets callers index rows 0..24 even when the snapshot had fewer rows; the size check
    // above has already reported that.
    rows.resize(25);
    return rows;
}

// At each depth the free positions are taken lowest first, so the arrangements come in the order
// of positions and not of characters.
TEST(Permutation, ArrangementsComeInTheOrderOfPositions) {
    struct Case {
        const char* input;
        std::string output;  // after the prompt line
    };
    const Case cases[] = {
        {"abc", fields({"abc", "acb", "bac", "bca", "cab", "cba"})},
        {"a", fields({"a"})},
        // Positions are marked, not characters: a repeated character repeats arrangements.
        {"aab", fields({"aab", "aba", "aab", "aba", "baa", "baa"})},
        {"a b", fields({"a b", "ab ", " ab", " ba", "ba ", "b a"})},
        // Two characters of code page 437: nine blanks each (the field counts characters, not
        // the bytes of their UTF-8 form in the pipe).
        {"äß", std::string(9, ' ') + "äß" + std::string(9, ' ') + "ßä"},
    };
    for (const Case& c : cases) {
        auto r =
            host::terminal::runThroughPipe(permutation::kProgramm, std::string(c.input) + "\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, kPrompt + c.input + "\n" + c.output) << c.input;
    }
}

TEST(Permutation, EmptyAndTooLongLinesBringThePromptBack) {
    // The empty line and the eleven-character line are both rejected, so the prompt is written
    // again after each; only "ab" is arranged.
    auto r = host::terminal::runThroughPipe(permutation::kProgramm, "\nabcdefghijk\nab\n");
    EXPECT_EQ(r.out,
              kPrompt + "\n" + kPrompt + "abcdefghijk\n" + kPrompt + "ab\n" + fields({"ab", "ba"}));

    auto rows =
        headlessScreen("key Enter\ntype \"abcdefghijk\"\nkey Enter\ntype \"ba\"\nkey Enter\n");
    // The prompt is 23 characters; a blank in column 24 shows that nothing was echoed for the
    // empty line.
    EXPECT_EQ(rows[0].substr(0, 24), kPrompt + " ");
    EXPECT_EQ(rows[1].substr(0, 35), kPrompt + "abcdefghijk ");
    EXPECT_EQ(rows[2].substr(0, 26), kPrompt + "ba ");
    // Two fields take 22 columns, and the blank after them shows nothing follows on the row.
    EXPECT_EQ(rows[3].substr(0, 23), fields({"ba", "ab"}) + " ");

    // Without any acceptable line the program waits on, until its input ends.
    r = host::terminal::runThroughPipe(permutation::kProgramm, "abcdefghijkl\n");
    // With only a twelve-character line, the input ends while the program is still asking, and the
    // run ends with status 3.
    EXPECT_EQ(r.status, 3);
}

// Four characters give 4! = 24 fields of 11 characters, 264 in all, which the screen spreads over
// four rows.
TEST(Permutation, FieldsWrapAtColumn80OnTheScreenAndRunOnInAPipe) {
    auto rows = headlessScreen("type \"abcd\"\nkey Enter\n");
    std::string stream = fields({"abcd", "abdc", "acbd", "acdb", "adbc", "adcb", "bacd", "badc",
                                 "bcad", "bcda", "bdac", "bdca", "cabd", "cadb", "cbad", "cbda",
                                 "cdab", "cdba", "dabc", "dacb", "dbac", "dbca", "dcab", "dcba"});
    // Seven whole fields and the first three characters of the eighth on the first output row.
    EXPECT_EQ(rows[1], stream.substr(0, 80));
    // Row 1 holds seven fields (77 columns) and then the first three blanks of the eighth field,
    // "badc"; its other four blanks open row 2.
    EXPECT_EQ(rows[1].substr(77), "   ");
    EXPECT_EQ(rows[2].substr(0, 8), "    badc");
    std::string shown;
    // Rows 1..4 hold 320 characters; once trailing blanks are cut, they must equal the stream
    // exactly, since the last field ends in "dcba".
    for (int r = 1; r < 5; ++r) shown += rows[r];
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, stream);

    // Through a pipe nothing wraps: the fields run on as one line after the echoed input.
    auto piped = host::terminal::runThroughPipe(permutation::kProgramm, "abcd\n");
    EXPECT_EQ(piped.out, kPrompt + "abcd\n" + stream);
}

// Ten characters give 10! = 3628800 fields of 11 bytes, about 40 MB, so the callback counts the
// bytes and keeps only the head and the tail.
TEST(Permutation, TenCharactersAreAcceptedAndGiveTenFactorialFields) {
    std::string head;
    std::string tail;
    size_t total = 0;
    auto r = host::terminal::runThroughPipe(permutation::kProgramm, "abcdefghij\n",
                                            [&](std::string_view s) {
                                                // The head grows by at most 200 bytes per chunk, and
                                                // only until it reaches 200.
                                                if (head.size() < 200) head += s.substr(0, 200);
                                                total += s.size();
                                                tail += s;
                                                // Only the last 22 bytes are kept, which are exactly
                                                // the last two fields.
                                                if (tail.size() > 22)
                                                    tail.erase(0, tail.size() - 22);
                                                return true;
                                            });
    EXPECT_EQ(r.status, 0) << r.err;
    std::string first = kPrompt + "abcdefghij\n";
    EXPECT_EQ(total, first.size() + 3628800u * 11);
    // The prompt line is followed by the three first fields (33 bytes) in the order of positions.
    EXPECT_EQ(head.substr(0, first.size() + 33),
              first + fields({"abcdefghij", "abcdefghji", "abcdefgihj"}));
    EXPECT_EQ(tail, fields({"jihgfedcab", "jihgfedcba"}));
}

TEST(Permutation, AnIndexOutsideTheTablesIsARangeError) {
    qt_test::TestPc pc;
    // The tables are reset before their entries are reached directly, without a program run.
    permutation::ruecksetzen();
    // Index 10 is the upper end of 1..10 and is accepted.
    EXPECT_NO_THROW(permutation::Zeichen(10));
    try {
        // Index 11 must raise a run error with code 201.
        permutation::Marken(11);
        FAIL();
    } catch (const platform::RunError& e) {
        EXPECT_EQ(e.code, 201);
    }
    // Index 0 lies below the range and must raise as well.
    EXPECT_THROW(permutation::Zeichen(0), platform::RunError);
}

}  // namespace
