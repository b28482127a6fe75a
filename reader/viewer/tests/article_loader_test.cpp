// Loading articles: the markup header and its number conversion, the text lines and their
// limits, the window's placement and labels, the scratch file, low memory, failure.
#include "reader/viewer/article_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/cp437.h"
#include "platform/dos/dos_system.h"
#include "reader/shell/screen_effects.h"
#include "reader/viewer/tests/viewer_fixture.h"

namespace nk96::viewer {
namespace {

using namespace nk96::testing;

// The widths the arithmetic of the viewer relies on (an empty article's LastLine is 65535
// before its first step, and wraps to 0 with it).
static_assert(std::is_same_v<decltype(ViewerState::LineCount), int16_t>);
static_assert(std::is_same_v<decltype(ViewerState::FirstLine), uint16_t>);
static_assert(std::is_same_v<decltype(ViewerState::LastLine), uint16_t>);
static_assert(std::is_same_v<decltype(ViewerState::PixelOffset), uint8_t>);
static_assert(std::is_same_v<decltype(ViewerState::MarkupCount), uint8_t>);
static_assert(std::is_same_v<decltype(ViewerState::WindowLines), uint16_t>);
static_assert(sizeof(MarkupEntry) == 4);

std::vector<std::string> NumberedLines(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back("Zeile " + std::to_string(i));
    return lines;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string Stored(const ViewerState& v, uint16_t i) {
    return std::string(LineText(v, i).view());
}

// Loads article 7 from the given file text and hands the state to `check` while the window is
// open; closes the window and frees the lines afterwards.
void LoadAndCheck(const std::string& text, std::function<void(ViewerState&)> check,
                  std::function<void()> before = {}) {
    Drive drive;
    drive.putArticle(7, text);
    auto r = RunOnMachine(drive, [&] {
        SetUpScreen();
        if (before) before();
        ViewerState v;
        v.ArticleNumber = 7;
        v.Title = platform::PString("Titel");
        ASSERT_TRUE(LoadArticle(v));
        check(v);
        shell::CloseTextWindow();
        for (int i = 1; i <= v.LineCount; ++i) dos::free(v.Lines[i], kLineBlockSize);
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qt_test::readText(drive.data("Zwischli.dat")), "") << "the scratch file is emptied";
}

struct SizeCase {
    const char* name;
    int lines;
    int16_t lineCount;
    uint16_t windowLines;
    uint16_t windowTop;
    uint16_t windowBottom;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class ArticleSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ArticleSize, LineCountAndBand) {
    const SizeCase c = GetParam();
    LoadAndCheck(DosText(Concat({"EOC"}, NumberedLines(c.lines))), [&](ViewerState& v) {
        EXPECT_EQ(v.LineCount, c.lineCount);
        EXPECT_EQ(v.WindowLines, c.windowLines);
        EXPECT_EQ(v.WindowTop, c.windowTop);
        EXPECT_EQ(v.WindowBottom, c.windowBottom);
        EXPECT_EQ(v.MarkupCount, 0);
        EXPECT_EQ(v.Markup[1].Line, c.lineCount + 1) << "end marker";
        EXPECT_EQ(v.PixelOffset, 14);
        EXPECT_EQ(v.FirstLine, 0);
        EXPECT_EQ(v.LastLine, 0);
        if (c.lineCount > 0) {
            EXPECT_EQ(Stored(v, 1), "Zeile 1" + std::string(58, ' '));
            EXPECT_EQ(Stored(v, static_cast<uint16_t>(c.lineCount)),
                      "Zeile " + std::to_string(c.lineCount) +
                          std::string(59 - std::to_string(c.lineCount).size(), ' '));
        }
        // Total right-aligned in four characters; the height indicator shows W + 1 unpadded.
        std::string total = std::to_string(c.lineCount);
        for (size_t i = 0; i < total.size(); ++i)
            EXPECT_EQ(GlyphColours(582 + 8 * static_cast<int>(4 - total.size() + i), 333,
                                   static_cast<uint8_t>(total[i])),
                      std::set<int>{4});
        EXPECT_TRUE(TextShows(40, 390, std::to_string(c.windowLines + 1), 15, 0));
    });
}

INSTANTIATE_TEST_SUITE_P(Sizes, ArticleSize,
                         ::testing::Values(SizeCase{"OnlyEoc", 0, 0, 0, 570, 570},
                                           SizeCase{"Five", 5, 5, 5, 535, 605},
                                           SizeCase{"TwentySeven", 27, 27, 27, 381, 759},
                                           SizeCase{"TwentyEight", 28, 28, 27, 381, 759},
                                           SizeCase{"Thousand", 1000, 1000, 27, 381, 759},
                                           SizeCase{"ThousandAndOne", 1001, 1000, 27, 381, 759}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadArticle, LinesAreCutAndPaddedToSixtyFiveCharacters) {
    std::string seventy;
    for (int i = 0; i < 70; ++i) seventy += static_cast<char>('A' + i % 26);
    // Tabs and other control bytes stay; a lone LF is part of the line.
    LoadAndCheck(DosText({"EOC", seventy, "", "a\tb\x01\nc"}) + "\x1A" + "Zeile\r\n",
                 [&](ViewerState& v) {
                     ASSERT_EQ(v.LineCount, 3);
                     EXPECT_EQ(Stored(v, 1), seventy.substr(0, 65));
                     EXPECT_EQ(Stored(v, 2), std::string(65, ' '));
                     EXPECT_EQ(Stored(v, 3), "a\tb\x01\nc" + std::string(59, ' '));
                 });
}

TEST(LoadArticle, FileWithoutEocIsAllMarkup) {
    LoadAndCheck(DosText({"1/1/1", "2/1/2", "Text", "Noch mehr Text"}), [](ViewerState& v) {
        EXPECT_EQ(v.LineCount, 0);
        EXPECT_EQ(v.MarkupCount, 4);
        EXPECT_EQ(v.WindowLines, 0);
        EXPECT_EQ(v.Markup[5].Line, 1) << "end marker after the four entries";
    });
}

TEST(LoadArticle, MarkupLinesParsedAndColoursMapped) {
    struct Case {
        const char* line;
        uint8_t column, colour;
        uint16_t lineNumber;
    };
    const std::vector<Case> cases = {
        {"5/3/5", 5, 14, 3},
        {"5/3/7", 5, 15, 3},
        {"5/3/9", 5, 9, 3},
        {"5/3/5 ", 5, 0, 3},
        {"00012/3/4", 1, 4, 3},
        {"  5/  3/2", 5, 2, 3},
        {"EOC ", 0, 0, 0},
        {"eoc", 0, 0, 0},
        {"7/12", 7, 12, 0},
        {"1/2/3", 1, 3, 2},
        {"2/1/4", 2, 4, 1},
        {"6/1/6", 6, 6, 1},
        {"$A/$3e8/-1", 10, 255, 1000},
        {"+3/x/5", 3, 14, 0},
        {"/3/", 0, 0, 3},
        {"3/1/4294967296", 3, 0, 1},
        {"3/1/$FFFFFFFF", 3, 255, 1},
        {"3/1/2147483648", 3, 0, 1},
        {"3/1/-2147483647", 3, 1, 1},
        {"3000/70000/261", 184, 14, 7000},  // cut to four characters, low bits, then mapped
        {"-", 0, 0, 0},
        {"", 0, 0, 0},
    };
    std::vector<std::string> lines;
    for (const auto& c : cases) lines.push_back(c.line);
    lines.push_back("EOC");
    lines.push_back("Text");
    LoadAndCheck(DosText(lines), [&](ViewerState& v) {
        ASSERT_EQ(v.MarkupCount, cases.size());
        EXPECT_EQ(v.LineCount, 1);
        for (size_t k = 0; k < cases.size(); ++k) {
            const MarkupEntry& e = v.Markup[k + 1];
            EXPECT_EQ(e.Column, cases[k].column) << cases[k].line;
            EXPECT_EQ(e.Colour, cases[k].colour) << cases[k].line;
            EXPECT_EQ(e.Line, cases[k].lineNumber) << cases[k].line;
        }
        EXPECT_EQ(v.Markup[cases.size() + 1].Line, 2) << "end marker";
    });
}

// The count is a byte: the 256th and later markup lines are ignored and the end marker stays
// inside the table, right after the 255 entries kept.
TEST(LoadArticle, MarkupBeyond255LinesIsIgnored) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 300; ++i) lines.push_back("1/" + std::to_string(i) + "/2");
    lines.push_back("EOC");
    lines.push_back("Text");
    LoadAndCheck(DosText(lines), [](ViewerState& v) {
        EXPECT_EQ(v.MarkupCount, 255);
        EXPECT_EQ(v.Markup[255].Line, 255);
        EXPECT_EQ(v.Markup[256].Line, 2) << "end marker";
        EXPECT_EQ(v.Markup[257].Line, 0) << "nothing written past the marker";
        EXPECT_EQ(v.LineCount, 1);
    });
}

// Under a nearly full heap the line whose block leaves too little free becomes the note, is
// counted, and the window still opens (its buffers are kept free).
TEST(LoadArticle, LowMemoryEndsTheTextWithANote) {
    LoadAndCheck(
        DosText(Concat({"EOC"}, NumberedLines(10))),
        [](ViewerState& v) {
            ASSERT_EQ(v.LineCount, 4);
            EXPECT_EQ(Stored(v, 3), "Zeile 3" + std::string(58, ' '));
            EXPECT_EQ(Stored(v, 4),
                      platform::cp437::text(
                          "Nicht genug Speicher für Resttext!!!Mehr Speicher besorgen...   "));
            EXPECT_EQ(LineText(v, 4).size(), 64);
            EXPECT_EQ(v.WindowLines, 4);
        },
        [] {
            // Three line blocks (72 bytes each on the heap) fit before the free space drops to
            // the window's buffers and 1000 bytes.
            uint32_t keep = 1000 + shell::kTextWindowMemory + 3 * 72 + 10;
            dos::allocate(dos::maxAvail() - keep);
        });
}

TEST(LoadArticle, ScratchFileThatCannotBeOpenedOpensNoWindow) {
    Drive drive;  // neither the article nor the scratch file exists
    auto r = RunOnMachine(drive, [] {
        SetUpScreen();
        uint32_t before = dos::memAvail();
        ViewerState v;
        v.ArticleNumber = 3;
        EXPECT_FALSE(LoadArticle(v));
        EXPECT_EQ(v.LineCount, 0);
        EXPECT_EQ(dos::memAvail(), before);
        EXPECT_EQ(vga::adapter().displayStart(), 0);
        EXPECT_EQ(shell::TextWindow.WindowStrip[1], nullptr);
    });
    EXPECT_EQ(r.status, 0) << r.err;
}

// A missing article leaves the scratch file as the last article left it: empty.
TEST(LoadArticle, MissingArticleAfterAnotherReadsAsEmpty) {
    Drive drive;
    drive.put("Zwischli.dat", {});
    auto r = RunOnMachine(drive, [] {
        SetUpScreen();
        ViewerState v;
        v.ArticleNumber = 12;
        ASSERT_TRUE(LoadArticle(v));
        EXPECT_EQ(v.LineCount, 0);
        EXPECT_EQ(v.MarkupCount, 0);
        shell::CloseTextWindow();
    });
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(LoadArticle, WindowLabels) {
    LoadAndCheck(DosText(Concat({"EOC"}, NumberedLines(40))), [](ViewerState& v) {
        // Title in colour 1, the counter frame, the total, and the status symbols.
        EXPECT_EQ(GlyphColours(25, 333, 'T'), std::set<int>{1});
        EXPECT_EQ(GlyphColours(469 + 5 * 8, 333, '-'), std::set<int>{4});
        EXPECT_EQ(GlyphColours(469 + 12 * 8, 333, '/'), std::set<int>{4});
        EXPECT_EQ(GlyphColours(582 + 16, 333, '4'), std::set<int>{4});
        EXPECT_EQ(GlyphColours(15, 380, 24), std::set<int>{8}) << "27 lines: cannot grow";
        EXPECT_EQ(GlyphColours(15, 400, 25), std::set<int>{15});
        EXPECT_EQ(GlyphColours(15, 440, 'F'), std::set<int>{15});
        EXPECT_EQ(GlyphColours(30, 440, 'Z'), std::set<int>{15});
        EXPECT_TRUE(TextShows(40, 390, "28", 15, 0));
        // Frames in the colour the slide left: 15.
        EXPECT_EQ(Pixel(10, 370), 15);
        EXPECT_EQ(Pixel(28, 424), 15);
        EXPECT_EQ(Pixel(42, 435), 15);
        EXPECT_EQ(Pixel(10, 459), 15);
        EXPECT_EQ(v.WindowLines, 27);
    });
}

TEST(LoadArticle, ShortArticleCannotResizeAndFastWindowFramesInColour8) {
    LoadAndCheck(
        DosText(Concat({"EOC"}, NumberedLines(3))),
        [](ViewerState&) {
            EXPECT_EQ(GlyphColours(15, 380, 24), std::set<int>{8});
            EXPECT_EQ(GlyphColours(15, 400, 25), std::set<int>{8});
            EXPECT_EQ(GlyphColours(15, 440, 'F'), std::set<int>{8});
            EXPECT_EQ(GlyphColours(30, 440, 'Z'), std::set<int>{8});
            EXPECT_EQ(Pixel(10, 370), 8);
            EXPECT_EQ(Pixel(42, 459), 8);
        },
        [] {
            shell::FastWindow = 1;
            shell::ColourMarkup = 0;
            shell::SmoothScroll = 0;
        });
}

}  // namespace
}  // namespace nk96::viewer
