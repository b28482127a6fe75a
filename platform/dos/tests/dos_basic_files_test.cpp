/*
 * Tests BASIC-style sequential input on the test drive. Each test writes bytes with put, opens
 * them under a file number with openInput, reads them with input (comma-separated items) or
 * lineInput (whole lines) until eof, and closes the number. Errors are compared as the run-error
 * codes that runErrorOf returns for a call.
 */
#include "platform/dos/dos_basic_files.h"

#include <string>
#include <vector>

#include "platform/dos/tests/dos_test_support.h"

namespace dos::test {
namespace {

using BasicFiles = DriveTest;
using Items = std::vector<std::string>;

TEST_F(BasicFiles, InputItemsQuotesSeparatorsAndDroppedCharacters) {
    struct Case {
        std::string bytes;
        Items items;
    };
    for (const Case& c : {
             // Items split at commas and CR LF. In "  lead,trail  \r\n", leading blanks are
             // dropped but trailing ones stay. Text after a closing quote is dropped up to the
             // next comma.
             Case{"a,b\r\nc", Items{"a", "b", "c"}},
             {"  lead,trail  \r\n", {"lead", "trail  "}},
             {"\"x, y\",z", {"x, y", "z"}},
             {"\"quoted\" junk,next", {"quoted", "next"}},
             {"\"open to the end", {"open to the end"}},
             {"a\tb\nc\r\n\n\td", {"abc", "d"}},  // tabs and lone line feeds are dropped
             {"a\rb", {"a", "b"}},
             {"x\x1Ay", {"x", "y"}},  // Ctrl-Z ends an item
             {",", {""}},
             {"\r\n\r\n", {"", ""}},
         }) {
        put("items.txt", c.bytes);
        // The file was put as "items.txt", so opening "ITEMS.TXT" shows that the name lookup
        // ignores letter case.
        basic::openInput(1, "ITEMS.TXT");
        Items got;
        while (!basic::eof(1) && got.size() < 20) got.push_back(basic::input(1));
        basic::close(1);
        EXPECT_EQ(got, c.items) << testing::PrintToString(c.bytes);
    }
}

TEST_F(BasicFiles, LineInputKeepsLoneLineFeedsAndStopsAtCarriageReturn) {
    put("lines.txt", "one, two\r\n\r\nthree\nfour\rfive\x1Asix");
    basic::openInput(2, "lines.txt");
    Items got;
    while (!basic::eof(2)) got.push_back(basic::lineInput(2));
    // Unlike input, lineInput keeps a lone LF inside the line. CR, CR LF and Ctrl-Z each end a
    // line.
    EXPECT_EQ(got, (Items{"one, two", "", "three\nfour", "five", "six"}));
    // Once eof is true, one more lineInput raises kInputPastEnd.
    EXPECT_EQ(runErrorOf([] { basic::lineInput(2); }), basic::kInputPastEnd);
    basic::closeAll();
}

TEST_F(BasicFiles, DirectoryListingWithFiveHeaderItems) {
    const std::string listing =
        "\r\n Volume in drive C is QT96\r\n Volume Serial Number is 1996-0206\r\n"
        " Directory of C:\\DOS\r\n\r\nEDIT     EXE    413 06.02.96  12:00\r\n"
        "        1 file(s)        413 bytes\r\n";
    put("DIR.TXT", listing);
    basic::openInput(1, "c:\\dir.txt");
    Items header;
    // The leading CR LF gives an empty first item, and the blank line after "Directory of" gives
    // the fifth.
    for (int i = 0; i < 5; ++i) header.push_back(basic::input(1));
    EXPECT_EQ(header, (Items{"", "Volume in drive C is QT96", "Volume Serial Number is 1996-0206",
                             "Directory of C:\\DOS", ""}));
    Items lines;
    while (!basic::eof(1)) lines.push_back(basic::lineInput(1));
    EXPECT_EQ(lines,
              (Items{"EDIT     EXE    413 06.02.96  12:00", "        1 file(s)        413 bytes"}));
    basic::close(1);

    // Fewer than five items: error 62 at the item that finds no more data.
    put("DIR.TXT", "a\r\nb\r\nc\r\n");
    basic::openInput(1, "C:\\DIR.TXT");
    int read = 0;
    uint16_t code = runErrorOf([&] {
        // The fourth input raises before ++read runs, so read stays at 3.
        for (; read < 5; ++read) basic::input(1);
    });
    EXPECT_EQ(code, basic::kInputPastEnd);
    EXPECT_EQ(read, 3);
    basic::close(1);
}

TEST_F(BasicFiles, OpenAndFileNumberErrors) {
    put("a.txt", "a");
    struct Case {
        const char* what;
        std::function<void()> call;
        uint16_t code;
    };
    // File 3 stays open, so the "open twice" case gets kFileAlreadyOpen.
    basic::openInput(3, "A.TXT");
    for (const Case& c : std::initializer_list<Case>{
             {"missing", [] { basic::openInput(1, "c:\\dir.txt"); }, basic::kFileNotFound},
             {"no path", [] { basic::openInput(1, "X\\DIR.TXT"); }, basic::kPathNotFound},
             {"number 0", [] { basic::openInput(0, "A.TXT"); }, basic::kBadFileNumber},
             {"number 256", [] { basic::openInput(256, "A.TXT"); }, basic::kBadFileNumber},
             {"open twice", [] { basic::openInput(3, "A.TXT"); }, basic::kFileAlreadyOpen},
             {"not open", [] { basic::input(4); }, basic::kBadFileNumber},
             {"eof not open", [] { basic::eof(4); }, basic::kBadFileNumber},
         }) {
        EXPECT_EQ(runErrorOf(c.call), c.code) << c.what;
    }
    basic::closeAll();
    // No host handle is left open, including by the opens that failed.
    EXPECT_EQ(system_->openHandles(), 0u);
}

}  // namespace
}  // namespace dos::test
