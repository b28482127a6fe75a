/*
 * Checks the issue identity file. encode writes each set section as a header line and its lines,
 * each ended by CR LF. parse reads such a file back into an IssueIdentity and returns an empty
 * string on success, or an error naming the file line at fault. The tests cover round trips,
 * sections in any order, every refused form of file, and checkLine at the exact per-line limits.
 * fileOf and section build the test files from line lists.
 */
#include "platform/core/issue_identity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform::identity {
namespace {

std::vector<uint8_t> bytes(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// The plain file of the given lines, each ended by CR LF.
std::string fileOf(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// A header followed by n copies of one line, enough to fill a section, or to cut it short when n
// is too small.
std::vector<std::string> section(const std::string& header, size_t n, const std::string& line) {
    std::vector<std::string> out = {header};
    out.insert(out.end(), n, line);
    return out;
}

IssueIdentity full() {
    IssueIdentity id;
    id.rootTitle = "Quelltakt 97 - Mai 1997";
    id.windowTitle = "Quelltakt 97";
    id.imprint.emplace();
    for (size_t k = 0; k < kImprintLines; ++k)
        (*id.imprint)[k] = std::string(kImprintLimits[k], 'i');
    (*id.imprint)[1] = "";  // an empty line draws nothing
    id.closingText.emplace();
    for (size_t k = 0; k < kClosingLines; ++k) (*id.closingText)[k] = "  line " + std::to_string(k);
    (*id.closingText)[4] = "";
    (*id.closingText)[5] = std::string(72, '\xCD');
    return id;
}

TEST(IssueIdentity, EncodedFileReadsBackTheSameTexts) {
    for (IssueIdentity id : {full(), IssueIdentity{}}) {
        std::vector<uint8_t> file = encode(id);
        IssueIdentity back;
        EXPECT_EQ(parse(file, back), "");
        EXPECT_EQ(back, id);
    }
    IssueIdentity onlyTitle;
    onlyTitle.rootTitle = " Blanks stay ";
    // Only the set section is written, and the title's leading and trailing blanks are kept.
    EXPECT_EQ(encode(onlyTitle), bytes("[root-title]\r\n Blanks stay \r\n"));
}

TEST(IssueIdentity, SectionsComeInAnyOrder) {
    // The closing text comes first and the window title last, so order does not matter. Index 22
    // is the last of the 23 closing lines.
    std::vector<std::string> lines = section("[closing-text]", kClosingLines, "x");
    lines.push_back("[window-title]");
    lines.push_back("Fenster");
    IssueIdentity id;
    ASSERT_EQ(parse(bytes(fileOf(lines)), id), "");
    EXPECT_EQ(id.windowTitle, "Fenster");
    ASSERT_TRUE(id.closingText);
    EXPECT_EQ((*id.closingText)[22], "x");
    EXPECT_FALSE(id.rootTitle);
    EXPECT_FALSE(id.imprint);
}

TEST(IssueIdentity, BadFilesAreRefusedWithTheLineAtFault) {
    std::vector<std::string> imprint = section("[imprint]", kImprintLines, "");
    auto with = [&](size_t k, const std::string& text) {
        std::vector<std::string> l = imprint;
        l[1 + k] = text;
        return fileOf(l);
    };
    struct Case {
        const char* what;
        std::string file;
        std::string error;
    };
    // Each expected message is checked as a prefix of the real one, so messages may carry more
    // text. The oversized file is 17 bytes ("[root-title]" is 12, then CR LF, "A", CR LF) plus
    // 4096 blanks, 4113 in all.
    const std::vector<Case> cases = {
        {"an unknown section", fileOf({"[impressum]", "x"}),
         "line 1: expected a section header: [root-title], [window-title], [imprint] or "
         "[closing-text]"},
        {"text before any section", fileOf({"Quelltakt"}), "line 1: expected a section header"},
        {"a section twice", fileOf({"[root-title]", "A", "[root-title]", "B"}),
         "line 3: [root-title] comes twice"},
        {"a section cut short", fileOf(section("[closing-text]", 22, "x")),
         "line 1: [closing-text] needs 23 lines, the file has 22 after it"},
        {"a missing title line", fileOf({"[window-title]"}),
         "line 1: [window-title] needs 1 line, the file has 0 after it"},
        {"an empty root title", fileOf({"[root-title]", ""}), "line 2: the root title is empty"},
        {"a root title of 35", fileOf({"[root-title]", std::string(35, 'T')}),
         "line 2: the root title has 35 characters, at most 34"},
        {"a window title of 61", fileOf({"[window-title]", std::string(61, 'W')}),
         "line 2: the window title has 61 characters, at most 60"},
        {"the label of 17", with(3, std::string(17, 'L')),
         "line 5: line 4 of the imprint has 17 characters, at most 16"},
        {"an address line of 32", with(6, std::string(32, 'A')),
         "line 8: line 7 of the imprint has 32 characters, at most 31"},
        {"a centred line of 53", with(9, std::string(53, 'C')),
         "line 11: line 10 of the imprint has 53 characters, at most 52"},
        {"a closing line of 73",
         fileOf(section("[closing-text]", kClosingLines, std::string(73, 'x'))),
         "line 2: line 1 of the closing text has 73 characters, at most 72"},
        {"a tab", with(0, "a\tb"),
         "line 2: line 1 of the imprint holds the control character 0x09"},
        {"a Ctrl-Z", with(2, "\x1A"),
         "line 4: line 3 of the imprint holds the control character 0x1A"},
        {"a lone LF", "[root-title]\nA\r\n", "line 1: the line does not end with CR LF"},
        {"a lone CR", "[root-title]\r\nA\rB\r\n", "line 2: the line does not end with CR LF"},
        {"no line end at the end", "[root-title]\r\nA", "line 2: the line does not end with CR LF"},
        {"more than 4096 bytes", fileOf({"[root-title]", "A"}) + std::string(4096, ' '),
         "the file has 4113 bytes, at most 4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IssueIdentity id;
        // A stale value before parsing lets the check below show that a refused file also clears
        // what the target held.
        id.rootTitle = "stale";
        std::string error = parse(bytes(c.file), id);
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
        EXPECT_EQ(id, IssueIdentity{});  // nothing taken from a bad file
    }
}

TEST(IssueIdentity, LimitsLetTheLongestLinesThrough) {
    // 34 and 60 are one under the refused 35 and 61. The 0xFF and 0x7F bytes show that bytes above
    // the control range pass, and an empty closing line passes too.
    EXPECT_EQ(checkLine(Section::RootTitle, 0, std::string(34, 'T')), "");
    EXPECT_EQ(checkLine(Section::WindowTitle, 0, std::string(60, 'W')), "");
    for (size_t k = 0; k < kImprintLines; ++k)
        EXPECT_EQ(checkLine(Section::Imprint, k, std::string(kImprintLimits[k], '\xFF')), "") << k;
    EXPECT_EQ(checkLine(Section::ClosingText, 0, std::string(72, '\x7F')), "");
    EXPECT_EQ(checkLine(Section::ClosingText, 0, ""), "");
}

}  // namespace
}  // namespace platform::identity
