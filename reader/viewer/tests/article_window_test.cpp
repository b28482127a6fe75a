// Drawing the view: colour runs of the markup, smooth and step placement with the cut top and
// bottom lines, the rows cleared around the band, the short view, and the line counters.
#include "reader/viewer/article_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos_system.h"
#include "reader/shell/screen_effects.h"
#include "reader/viewer/tests/viewer_fixture.h"
#include "reader/viewer/viewer_commands.h"

namespace nk96::viewer {
namespace {

using namespace nk96::testing;

// Line i of a test article: 65 characters that differ from line to line and column to column.
std::string PatternLine(int i) {
    std::string s;
    for (int c = 1; c <= 65; ++c) s += static_cast<char>('!' + (i * 7 + c * 3) % 90);
    return s;
}

std::vector<std::string> Article(const std::vector<std::string>& markup, int lines) {
    std::vector<std::string> all = markup;
    all.push_back("EOC");
    for (int i = 1; i <= lines; ++i) all.push_back(PatternLine(i));
    return all;
}

// Loads article 1 from `lines` with the given switches, shows the first view and runs `check`.
void WithArticle(const std::vector<std::string>& lines, uint8_t smooth, uint8_t colour,
                 std::function<void(ViewerState&)> check) {
    Drive drive;
    drive.putArticle(1, DosText(lines));
    auto r = RunOnMachine(drive, [&] {
        SetUpScreen();
        shell::SmoothScroll = smooth;
        shell::ColourMarkup = colour;
        ViewerState v;
        v.ArticleNumber = 1;
        ASSERT_TRUE(LoadArticle(v));
        // Something other than colour 0 all around the band, to see what gets cleared.
        FillRows(361, 799, 0x5A);
        ShowFirstView(v);
        check(v);
        shell::CloseTextWindow();
        for (int i = 1; i <= v.LineCount; ++i) dos::free(v.Lines[i], kLineBlockSize);
    });
    EXPECT_EQ(r.status, 0) << r.err;
}

// Pixel row `row` of the text area shows glyph row `glyphRow` of line d (65 cells at byte
// columns 11..75) in colour `colour`, or colour 0 everywhere when d is 0.
::testing::AssertionResult RowShows(const ViewerState& v, int row, uint16_t d, int glyphRow,
                                    int colour) {
    std::string text = d == 0 ? std::string(65, ' ') : std::string(LineText(v, d).view());
    for (int c = 0; c < 65; ++c)
        for (int i = 0; i < 8; ++i) {
            bool set = d != 0 && (GlyphRow(static_cast<uint8_t>(text[c]), glyphRow) & (0x80 >> i));
            int x = 88 + 8 * c + i;
            int got = Pixel(x, row);
            if (got != (set ? colour : 0))
                return ::testing::AssertionFailure()
                       << "row " << row << " x " << x << ": " << got << " (line " << d
                       << ", glyph row " << glyphRow << ")";
        }
    return ::testing::AssertionSuccess();
}

// The smooth view: the band shows the text scrolled PixelOffset rows past FirstLine's top;
// the rows of the top line's band above it and of the bottom line's band below it are clear.
void ExpectSmoothBand(const ViewerState& v) {
    ASSERT_EQ(v.LastLine, v.FirstLine + v.WindowLines);
    for (int y = v.WindowTop; y < v.WindowBottom; ++y) {
        int t = y - v.WindowTop + v.PixelOffset;
        ASSERT_TRUE(RowShows(v, y, static_cast<uint16_t>(v.FirstLine + t / 14), t % 14, 4));
    }
    for (int y = v.WindowTop - v.PixelOffset; y < v.WindowTop; ++y)
        ASSERT_TRUE(RowShows(v, y, 0, 0, 0));
    for (int y = v.WindowBottom; y < v.WindowBottom + 14 - v.PixelOffset; ++y)
        ASSERT_TRUE(RowShows(v, y, 0, 0, 0));
}

// Every line of the view whole, from `top` down.
void ExpectWholeLines(const ViewerState& v, int top) {
    for (uint16_t d = v.FirstLine; d <= v.LastLine; ++d)
        for (int r = 0; r < 14; ++r)
            ASSERT_TRUE(RowShows(v, top + 14 * (d - v.FirstLine) + r, d, r, 4));
}

void Command(ViewerState& v, uint8_t command, int times = 1) {
    for (int i = 0; i < times; ++i) {
        v.Command = command;
        CarryOutCommand(v);
    }
}

TEST(SmoothDrawing, BandFollowsEveryPixelRowAndLineStep) {
    WithArticle(Article({}, 60), 1, 0, [](ViewerState& v) {
        EXPECT_EQ(v.FirstLine, 1);
        EXPECT_EQ(v.LastLine, 28);
        EXPECT_EQ(v.PixelOffset, 1);
        ExpectSmoothBand(v);
        Command(v, CmdLineDown, 13);  // PixelOffset 14: the top line gives no pixels
        EXPECT_EQ(v.PixelOffset, 14);
        ExpectSmoothBand(v);
        Command(v, CmdLineDown);  // on to the next line
        EXPECT_EQ(v.PixelOffset, 1);
        EXPECT_EQ(v.FirstLine, 2);
        EXPECT_EQ(v.LastLine, 29);
        ExpectSmoothBand(v);
        Command(v, CmdLineDown, 6);
        ExpectSmoothBand(v);
        Command(v, CmdLineUp, 7);  // back over the line step
        EXPECT_EQ(v.PixelOffset, 14);
        EXPECT_EQ(v.FirstLine, 1);
        ExpectSmoothBand(v);
    });
}

TEST(SmoothDrawing, OneLineBandJoinsTopAndBottomParts) {
    WithArticle(Article({}, 40), 1, 0, [](ViewerState& v) {
        Command(v, CmdShrink, 26);
        ASSERT_EQ(v.WindowLines, 1);
        ExpectSmoothBand(v);
        Command(v, CmdLineDown, 5);
        ExpectSmoothBand(v);
    });
}

TEST(StepDrawing, WholeLinesFromAboveTheBand) {
    WithArticle(Article({}, 60), 0, 0, [](ViewerState& v) {
        EXPECT_EQ(v.FirstLine, 1);
        EXPECT_EQ(v.LastLine, 28);
        EXPECT_EQ(v.PixelOffset, 14);
        ExpectWholeLines(v, v.WindowTop - 14);
        Command(v, CmdLineDown, 3);
        EXPECT_EQ(v.FirstLine, 4);
        EXPECT_EQ(v.LastLine, 31);
        ExpectWholeLines(v, v.WindowTop - 14);
        Command(v, CmdToggleSmooth, 2);  // back to step mode, PixelOffset now 1
        EXPECT_EQ(shell::SmoothScroll, 0);
        ExpectWholeLines(v, v.WindowTop - 1);
    });
}

// An article that fits the band is shown whole in smooth mode too, and stays put when the
// scroll commands change the pixel offset.
TEST(SmoothDrawing, ShortArticleSitsWholeInTheBand) {
    WithArticle(Article({}, 5), 1, 0, [](ViewerState& v) {
        EXPECT_EQ(v.FirstLine, 1);
        EXPECT_EQ(v.LastLine, 5);
        ExpectWholeLines(v, v.WindowTop);
        Command(v, CmdLineDown, 20);
        EXPECT_EQ(v.PixelOffset, 14);
        EXPECT_EQ(v.FirstLine, 1);
        ExpectWholeLines(v, v.WindowTop);
        Command(v, CmdPageUp);
        EXPECT_EQ(v.PixelOffset, 1);
        ExpectWholeLines(v, v.WindowTop);
    });
}

struct RunCase {
    const char* name;
    std::vector<std::string> markup;
    uint16_t line;
    // Colour of each text column 1..65 of that line, as (first column, colour) steps.
    std::vector<std::pair<int, int>> runs;
};

void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

class ColourRuns : public ::testing::TestWithParam<RunCase> {};

// Step mode, colour markup on: each column of the line in its run's colour on colour 0.
TEST_P(ColourRuns, ColumnsInTheirColours) {
    const RunCase c = GetParam();
    WithArticle(Article(c.markup, 6), 0, 1, [&](ViewerState& v) {
        std::string text(LineText(v, c.line).view());
        int y = v.WindowTop - 14 + 14 * (c.line - 1);
        for (int col = 1; col <= 65; ++col) {
            int colour = 4;
            for (auto [from, run] : c.runs)
                if (col >= from) colour = run;
            EXPECT_TRUE(
                CellShows(8 * (col + 10), y, static_cast<uint8_t>(text[col - 1]), colour, 0))
                << "column " << col;
        }
        // The cell left of the text area keeps what was there (a column 0 would draw there).
        for (int k = 0; k < 4; ++k)
            for (int r = 0; r < 14; ++r)
                EXPECT_EQ(vga::adapter().plane(k)[static_cast<size_t>((y + r) * 80 + 10)],
                          static_cast<uint8_t>((y + r) * 7 + 10 * 13 + k * 61 + 0x5A));
    });
}

INSTANTIATE_TEST_SUITE_P(
    Markup, ColourRuns,
    ::testing::Values(RunCase{"TwoRuns", {"10/3/2", "20/3/5"}, 3, {{10, 2}, {20, 14}}},
                      RunCase{"NextLinePlain", {"10/3/2", "20/3/5"}, 4, {}},
                      RunCase{"ReversedPair", {"20/3/5", "10/3/2"}, 3, {{10, 2}}},
                      RunCase{"EarlierLineAfterLater", {"10/5/2", "10/3/2"}, 3, {}},
                      RunCase{"LaterLineTakesEffect", {"10/5/2", "10/3/2"}, 5, {{10, 2}}},
                      RunCase{"FromColumnOne", {"1/2/3"}, 2, {{1, 3}}},
                      RunCase{"InvisibleColourZero", {"5/3/5 "}, 3, {{5, 0}}},
                      RunCase{
                          "ColumnsOutsideIgnored", {"0/3/2", "70/3/5", "30/3/7"}, 3, {{30, 15}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ColourDrawing, SwitchedOffDrawsEverythingInColour4) {
    WithArticle(Article({"1/1/2", "10/2/5"}, 6), 0, 0,
                [](ViewerState& v) { ExpectWholeLines(v, v.WindowTop - 14); });
}

// Smooth mode with colour: the cut top and bottom lines keep their runs.
TEST(ColourDrawing, PartialLinesKeepTheirRuns) {
    WithArticle(Article({"10/1/2", "20/28/5"}, 40), 1, 1, [](ViewerState& v) {
        Command(v, CmdLineDown, 5);  // PixelOffset 6
        ASSERT_EQ(v.PixelOffset, 6);
        std::string top(LineText(v, 1).view());
        std::string bottom(LineText(v, 28).view());
        for (int col : {9, 10, 40}) {
            int want = col >= 10 ? 2 : 4;
            for (int r = 6; r < 14; ++r) {
                uint8_t g = GlyphRow(static_cast<uint8_t>(top[col - 1]), r);
                for (int i = 0; i < 8; ++i)
                    EXPECT_EQ(Pixel(8 * (col + 10) + i, v.WindowTop - 6 + r),
                              (g & (0x80 >> i)) ? want : 0);
            }
        }
        for (int col : {19, 20}) {
            int want = col >= 20 ? 14 : 4;
            for (int r = 0; r < 6; ++r) {
                uint8_t g = GlyphRow(static_cast<uint8_t>(bottom[col - 1]), r);
                for (int i = 0; i < 8; ++i)
                    EXPECT_EQ(Pixel(8 * (col + 10) + i, v.WindowBottom - 6 + r),
                              (g & (0x80 >> i)) ? want : 0);
            }
        }
    });
}

TEST(LineCounters, ShowFirstAndLastLineOverBlocks) {
    WithArticle(Article({}, 60), 1, 0, [](ViewerState& v) {
        EXPECT_TRUE(TextShows(469, 333, "   1", 4, 7));
        EXPECT_TRUE(TextShows(518, 333, "  28", 4, 7));
        Command(v, CmdPageDown);
        EXPECT_TRUE(TextShows(469, 333, "  28", 4, 7));
        EXPECT_TRUE(TextShows(518, 333, "  55", 4, 7));
    });
}

TEST(LineCounters, EmptyArticleShowsOneAndZero) {
    for (uint8_t smooth : {1, 0}) {
        WithArticle(Article({}, 0), smooth, 1, [](ViewerState& v) {
            EXPECT_EQ(v.FirstLine, 1);
            EXPECT_EQ(v.LastLine, 0);
            EXPECT_TRUE(TextShows(469, 333, "   1", 4, 7));
            EXPECT_TRUE(TextShows(518, 333, "   0", 4, 7));
            EXPECT_EQ(GlyphColours(582 + 24, 333, '0'), std::set<int>{4});
            auto band = Rows(361, 799);
            Command(v, CmdPageDown);
            Command(v, CmdLineDown, 3);
            Command(v, CmdLineUp, 3);
            Command(v, CmdPageUp);
            EXPECT_EQ(v.FirstLine, 1);
            EXPECT_EQ(v.LastLine, 0);
            EXPECT_EQ(Rows(361, 799), band) << "nothing drawn";
        });
    }
}

}  // namespace
}  // namespace nk96::viewer
