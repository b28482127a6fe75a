// The viewer's commands: paging and scrolling to both ends in both modes, resizing with its
// indicator and arrows, the toggles, printing, the keys and mouse fields, and ShowArticle's
// way in and out.
#include "reader/viewer/viewer_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/cp437.h"
#include "platform/core/runtime.h"
#include "platform/dos/dos_system.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "reader/viewer/article_window.h"
#include "reader/viewer/tests/viewer_fixture.h"
#include "testing/files.h"
#include "testing/snapshot_files.h"
#include "testing/temp_dir.h"

namespace nk96::viewer {
namespace {

using namespace nk96::testing;

// Element 0 is "EOC" and the count numbered lines follow it, so Lines(100) holds 101 strings; the
// paging tests treat the article as having count lines, since LastLine reaches 100.
std::vector<std::string> Lines(int count) {
    std::vector<std::string> lines{"EOC"};
    for (int i = 1; i <= count; ++i) lines.push_back("Zeile " + std::to_string(i));
    return lines;
}

// Loads article 1 (from `lines`), shows the first view, runs `check`, and leaves the window.
void WithView(const std::vector<std::string>& lines, uint8_t smooth,
              std::function<void(ViewerState&)> check, std::vector<std::string> options = {}) {
    Drive drive;
    drive.putArticle(1, DosText(lines));
    // The body runs as the program on the headless machine; options such as --printer are added
    // after the drive arguments.
    auto r = RunOnMachine(
        drive,
        [&] {
            SetUpScreen();
            // SetUpScreen has just set SmoothScroll to 1, so the mode has to be chosen after it
            // and before the first view is drawn.
            shell::SmoothScroll = smooth;
            ViewerState v;
            v.ArticleNumber = 1;
            // A failed ASSERT returns only from this lambda, so check and the clean-up below are
            // skipped.
            ASSERT_TRUE(LoadArticle(v));
            ShowFirstView(v);
            check(v);
            shell::CloseTextWindow();
            // Lines are indexed from 1 to LineCount, and each one is freed with the block size it
            // was taken with.
            for (int i = 1; i <= v.LineCount; ++i) dos::free(v.Lines[i], kLineBlockSize);
        },
        options);
    EXPECT_EQ(r.status, 0) << r.err;
}

// Records the view expected after one command and how long the command may take: either a fixed
// pause or a count of display frames.
struct Step {
    uint8_t command;
    uint16_t first, last;
    uint8_t pixelOffset;
    int pauseMs;     // program time the command takes
    int frames = 0;  // or: it waits for the start of this many display frames
};

constexpr int kSmoothFrames = 1;  // a line step waits for the next frame in smooth mode
constexpr int kStepFrames = 4;    // and for the fourth in step mode
// One frame at 60 Hz in microseconds, rounded.
constexpr platform::Micros kFrame = 16667;

// Runs each step's command through CarryOutCommand, timing it on the platform clock, then checks
// FirstLine, LastLine and PixelOffset; the step index in each message identifies the failing step.
void Walk(ViewerState& v, const std::vector<Step>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        platform::Micros before = platform::runtime().now();
        v.Command = s.command;
        CarryOutCommand(v);
        platform::Micros took = platform::runtime().now() - before;
        EXPECT_EQ(v.FirstLine, s.first) << "step " << i;
        EXPECT_EQ(v.LastLine, s.last) << "step " << i;
        EXPECT_EQ(v.PixelOffset, s.pixelOffset) << "step " << i;
        if (s.frames > 0) {
            // The command must end in the frames-th frame: with kStepFrames (4) the time must be
            // above 50001 and at most 67668 microseconds.
            EXPECT_GT(took, (s.frames - 1) * kFrame) << "step " << i;
            EXPECT_LE(took, s.frames * kFrame + 1000) << "step " << i;
        } else {
            // A pause of 50 ms must take between 50000 and 54999 microseconds; a pause of 0 with
            // no frames means the command returned within 5 ms.
            EXPECT_GE(took, s.pauseMs * 1000) << "step " << i;
            EXPECT_LT(took, s.pauseMs * 1000 + 5000) << "step " << i;
        }
    }
}

TEST(Paging, SmoothModeToBothEnds) {
    WithView(Lines(100), 1, [](ViewerState& v) {
        EXPECT_EQ(v.FirstLine, 1);
        EXPECT_EQ(v.LastLine, 28);
        EXPECT_EQ(v.PixelOffset, 1);
        // The window shows 27 lines, and with a partial line the view spans 28. Paging moves 27
        // lines (1→28→55→82) until it is clamped at 100-27=73, and PixelOffset runs from 1 at the
        // top to 14, the full height of a line.
        Walk(v, {
                    {CmdLineUp, 1, 28, 1, 0},      // at the top already
                    {CmdPageDown, 28, 55, 1, 50},  // a page is W lines
                    {CmdPageDown, 55, 82, 1, 50},
                    {CmdPageDown, 73, 100, 1, 50},   // the rest: to the end
                    {CmdPageDown, 73, 100, 14, 50},  // then the last line whole
                    {CmdPageDown, 73, 100, 14, 50},  // nothing, but the pause
                    {CmdLineDown, 73, 100, 14, 0},
                    {CmdLineUp, 73, 100, 13, 0, kSmoothFrames},
                    {CmdLineDown, 73, 100, 14, 0, kSmoothFrames},
                    {CmdPageUp, 46, 73, 14, 50},
                    {CmdPageUp, 19, 46, 14, 50},
                    {CmdPageUp, 1, 28, 14, 50},  // to the first line, keeping the offset
                    {CmdPageUp, 1, 28, 1, 50},   // then scrolled to its top
                    {CmdPageUp, 1, 28, 1, 50},
                    {CmdLineDown, 1, 28, 2, 0, kSmoothFrames},
                    {CmdLineUp, 1, 28, 1, 0, kSmoothFrames},
                    {CmdLineUp, 1, 28, 1, 0},  // nothing to do: no pause
                });
        for (int i = 0; i < 13; ++i)
            Walk(v, {{CmdLineDown, 1, 28, static_cast<uint8_t>(i + 2), 0, kSmoothFrames}});
        Walk(v,
             {{CmdLineDown, 2, 29, 1, 0, kSmoothFrames}, {CmdLineUp, 1, 28, 14, 0, kSmoothFrames}});
    });
}

TEST(Paging, StepModeToBothEnds) {
    // In step mode the offset stays 14 and each line step moves a whole line.
    WithView(Lines(100), 0, [](ViewerState& v) {
        EXPECT_EQ(v.FirstLine, 1);
        EXPECT_EQ(v.LastLine, 28);
        Walk(v, {
                    {CmdLineUp, 1, 28, 14, 0},
                    {CmdLineDown, 2, 29, 14, 0, kStepFrames},
                    {CmdPageDown, 29, 56, 14, 50},
                    {CmdPageDown, 56, 83, 14, 50},
                    {CmdPageDown, 73, 100, 14, 50},
                    {CmdPageDown, 73, 100, 14, 50},
                    {CmdLineDown, 73, 100, 14, 0},
                    {CmdLineUp, 72, 99, 14, 0, kStepFrames},
                    {CmdPageUp, 45, 72, 14, 50},
                    {CmdPageUp, 18, 45, 14, 50},
                    {CmdPageUp, 1, 28, 14, 50},
                    {CmdPageUp, 1, 28, 14, 50},
                });
    });
}

// Shrinking to one line and growing back to 27: the indicator and the arrows as resizing
// leaves them; nothing happens, without a pause, beyond either end.
TEST(Resize, ShrinkToOneAndGrowToTwentySeven) {
    WithView(Lines(40), 1, [](ViewerState& v) {
        for (int i = 0; i < 26; ++i)
            Walk(v, {{CmdShrink, 1, static_cast<uint16_t>(27 - i), 1, 50}});
        EXPECT_EQ(v.WindowLines, 1);
        // The expected edges follow 7 rows per step from 381..759 at 27 lines: 381+26*7=563 and
        // 759-26*7=577, which is one 14-row line.
        EXPECT_EQ(v.WindowTop, 563);
        EXPECT_EQ(v.WindowBottom, 577);
        // The indicator reads "02", the same as LastLine here, just as it reads "28" at full size
        // below.
        EXPECT_TRUE(TextShows(40, 390, "02", 15, 0));
        // At one line the arrow in the shrink field (glyph 25 at y 400) is colour 8, while the
        // arrow in the grow field (glyph 24 at y 380) is 15.
        EXPECT_EQ(GlyphColours(15, 400, 25), std::set<int>{8});
        EXPECT_EQ(GlyphColours(15, 380, 24), std::set<int>{15});
        // A shrink at the minimum changes nothing and takes no pause.
        Walk(v, {{CmdShrink, 1, 2, 1, 0}});

        for (int i = 0; i < 26; ++i) Walk(v, {{CmdGrow, 1, static_cast<uint16_t>(3 + i), 1, 50}});
        EXPECT_EQ(v.WindowLines, 27);
        EXPECT_EQ(v.WindowTop, 381);
        EXPECT_TRUE(TextShows(40, 390, "28", 15, 0));
        // At 27 lines the grow arrow turns colour 12 and the shrink arrow returns to 15.
        EXPECT_EQ(GlyphColours(15, 380, 24), std::set<int>{12});
        EXPECT_EQ(GlyphColours(15, 400, 25), std::set<int>{15});
        Walk(v, {{CmdGrow, 1, 28, 1, 0}});
    });
}

TEST(Resize, GrowingAtTheEndTakesTheLineAbove) {
    WithView(Lines(40), 0, [](ViewerState& v) {
        Walk(v, {
                    {CmdShrink, 1, 27, 14, 50},
                    {CmdPageDown, 14, 40, 14, 50},
                    {CmdGrow, 13, 40, 14, 50},
                });
        EXPECT_EQ(v.WindowLines, 27);
    });
}

TEST(Resize, ShortArticleNeitherGrowsNorShrinks) {
    // Ten lines fit in the window already, so both resize commands return at once and both arrows
    // are drawn in colour 8.
    WithView(Lines(10), 1, [](ViewerState& v) {
        Walk(v, {{CmdGrow, 1, 10, 1, 0}, {CmdShrink, 1, 10, 1, 0}});
        EXPECT_EQ(v.WindowLines, 10);
        EXPECT_EQ(GlyphColours(15, 380, 24), std::set<int>{8});
        EXPECT_EQ(GlyphColours(15, 400, 25), std::set<int>{8});
    });
}

TEST(Toggles, SmoothTwiceBringsTheBandBack) {
    // One smooth step first, so that PixelOffset is 2 when the mode is switched.
    WithView(Lines(40), 1, [](ViewerState& v) {
        Walk(v, {{CmdLineDown, 1, 28, 2, 0, kSmoothFrames}});
        uint16_t top = v.WindowTop;
        Walk(v, {{CmdToggleSmooth, 1, 28, 1, 0}});
        EXPECT_EQ(shell::SmoothScroll, 0);
        // Switching to step mode puts the offset back to 1 and starts the window 7 rows higher.
        // The label glyph 'Z' at (30,440) turns colour 8.
        EXPECT_EQ(v.WindowTop, top - 7);
        EXPECT_EQ(GlyphColours(30, 440, 'Z'), std::set<int>{8});
        Walk(v, {{CmdToggleSmooth, 1, 28, 1, 0}});
        EXPECT_EQ(shell::SmoothScroll, 1);
        EXPECT_EQ(v.WindowTop, top);
        // Switching back restores the old top and a 27-line window: bottom = top + 378.
        EXPECT_EQ(v.WindowBottom, top + 14 * 27);
        EXPECT_EQ(GlyphColours(30, 440, 'Z'), std::set<int>{15});
    });
}

TEST(Toggles, ColourMarkupSwitchesAndShowsF) {
    // The header line "1/1/2" comes before "EOC", and the one text line follows it. The marker F
    // is drawn in the row of cells just above the window, at x 88.
    WithView({"1/1/2", "EOC", "Farbig"}, 0, [](ViewerState& v) {
        int y = v.WindowTop - 14;
        EXPECT_EQ(GlyphColours(88, y, 'F'), std::set<int>{2});
        // The toggle does not move the view: the one-line article stays at 1..1 with offset 14 in
        // step mode.
        Walk(v, {{CmdToggleColour, 1, 1, 14, 0}});
        EXPECT_EQ(shell::ColourMarkup, 0);
        EXPECT_EQ(GlyphColours(15, 440, 'F'), std::set<int>{8});
        EXPECT_EQ(GlyphColours(88, y, 'F'), std::set<int>{4});
        Walk(v, {{CmdToggleColour, 1, 1, 14, 0}});
        EXPECT_EQ(shell::ColourMarkup, 1);
        EXPECT_EQ(GlyphColours(15, 440, 'F'), std::set<int>{15});
        EXPECT_EQ(GlyphColours(88, y, 'F'), std::set<int>{2});
    });
}

TEST(Printing, EveryLineIndentedWithCrLf) {
    // The printer output goes to a file in a temporary folder, passed as --printer through the
    // options of WithView.
    qt_test::TempDir folder("lpt1");
    fs::path printer = folder / "lpt1.out";
    std::string seventy(70, 'x');
    WithView({"2/1/3", "EOC", "Erste Zeile", "", seventy, "\xE4\xF6\xFC"}, 1,
             [](ViewerState& v) {
                 // OpenPrinter has to come before CmdPrint. Printing twice appends the article
                 // twice, so the file holds `once` two times.
                 OpenPrinter();
                 v.Command = CmdPrint;
                 CarryOutCommand(v);
                 CarryOutCommand(v);
             },
             {"--printer", printer.string()});
    auto pad = [](std::string s) {
        // Each printed line is 7 spaces, the text padded to 65 columns, then CR LF: 74 bytes. The
        // size arithmetic needs at most 65 characters.
        return "       " + s + std::string(65 - s.size(), ' ') + "\r\n";
    };
    // The 70-character line is cut to 65, the empty line becomes a blank padded line, and the
    // three high bytes pass through unchanged.
    std::string once =
        pad("Erste Zeile") + pad("") + pad(std::string(65, 'x')) + pad("\xE4\xF6\xFC");
    EXPECT_EQ(qt_test::readText(printer), once + once);
}

TEST(Printing, WithoutAPrinterNothingHappens) {
    // OpenPrinter is not called here, and the command must still leave the DOS I/O result at 0.
    WithView(Lines(3), 1, [](ViewerState& v) {
        v.Command = CmdPrint;
        CarryOutCommand(v);  // the printer was never opened: the errors are dropped
        EXPECT_EQ(dos::ioResult(), 0);
    });
}

// ---- GetViewerCommand ----

struct KeyCase {
    // Keystrokes as {character, scan code} pairs, all queued before one call.
    std::vector<keyboard::Keystroke> keys;
    uint8_t command;
};

// Letters are matched in both cases, and extended keys arrive with character 0 and a scan code.
TEST(ViewerKeys, KeysAndTheirCommands) {
    const std::vector<KeyCase> cases = {
        {{{27, 1}}, CmdQuit},
        {{{'d', 0}}, CmdPrint},
        {{{'D', 0}}, CmdPrint},
        {{{'+', 0}}, CmdGrow},
        {{{'-', 0}}, CmdShrink},
        {{{'z', 0}}, CmdToggleSmooth},
        {{{'Z', 0}}, CmdToggleSmooth},
        {{{'f', 0}}, CmdToggleColour},
        {{{'F', 0}}, CmdToggleColour},
        {{{0, 73}}, CmdPageUp},
        {{{0, 72}}, CmdLineUp},
        {{{0, 80}}, CmdLineDown},
        {{{0, 81}}, CmdPageDown},
        {{{'i', 0}}, CmdPageUp},
        {{{'h', 0}}, CmdLineUp},
        {{{'p', 0}}, CmdLineDown},
        {{{'q', 0}}, CmdPageDown},
        {{{'I', 0}}, CmdPageUp},
        {{{'Q', 0}}, CmdPageDown},
        // Keys without a command are passed over; the keys after a command are dropped.
        {{{'x', 0}, {0, 59}, {'h', 0}, {'q', 0}, {'q', 0}}, CmdLineUp},
    };
    Drive drive;
    auto r = RunOnMachine(drive, [&] {
        for (const auto& c : cases) {
            for (auto k : c.keys) keyboard::buffer().push(k);
            // The buffer must be empty after every call, including the last case, where the keys
            // after the recognised one are discarded.
            EXPECT_EQ(GetViewerCommand(), c.command)
                << int(c.keys[0].ch) << "/" << int(c.keys[0].scan);
            EXPECT_TRUE(keyboard::buffer().empty());
        }
    });
    EXPECT_EQ(r.status, 0) << r.err;
}

// A click position in the command column and the command it should give.
struct FieldCase {
    uint16_t x, y;
    uint8_t command;  // CmdQuit: no field (the Esc that arrives later ends the wait)
};

TEST(ViewerMouse, FieldsOfTheCommandColumn) {
    // Reading the cases: the fields run down the column at y 482..538, 544..598, 604..658,
    // 664..718 and 724 onward, with gaps at 539 and 600. The grow, shrink, smooth and colour boxes
    // lie above y 460.
    const std::vector<FieldCase> cases = {
        {30, 481, CmdQuit},         {30, 482, CmdPageUp},       {0, 538, CmdPageUp},
        {59, 539, CmdQuit},         {59, 544, CmdLineUp},       {30, 598, CmdLineUp},
        {20, 600, CmdQuit},         {30, 604, CmdLineDown},     {30, 658, CmdLineDown},
        {30, 664, CmdPageDown},     {30, 718, CmdPageDown},     {30, 724, CmdPrint},
        {30, 800, CmdPrint},        {11, 371, CmdGrow},         {27, 396, CmdGrow},
        {10, 380, CmdQuit},         {28, 380, CmdQuit},         {20, 397, CmdQuit},
        {11, 398, CmdShrink},       {27, 423, CmdShrink},       {20, 424, CmdQuit},
        {27, 436, CmdToggleSmooth}, {41, 458, CmdToggleSmooth}, {26, 440, CmdQuit},
        {11, 436, CmdToggleColour}, {25, 458, CmdToggleColour}, {20, 435, CmdQuit},
        {20, 459, CmdQuit},         {42, 440, CmdQuit},
    };
    Drive drive;
    auto r = RunOnMachine(drive, [&] {
        screen::MousePresent = 1;
        // The counter is static so that the captureless hook lambda can reach it; it is reset at
        // the start of each case.
        static int polls = 0;
        platform::runtime().addServiceHook([] {
            // On the 20th service call an Esc is queued. A position outside every field then ends
            // in CmdQuit instead of waiting forever.
            if (++polls == 20) keyboard::buffer().push({27, 1});
        });
        // The left button stays down for every case, so only the position decides the command.
        mouse::driver().setButton(0, true);
        for (const auto& c : cases) {
            polls = 0;
            screen::MouseX = c.x;
            screen::MouseY = c.y;
            EXPECT_EQ(GetViewerCommand(), c.command) << c.x << "," << c.y;
        }
        // A key in the same pass replaces the field's command.
        screen::MouseX = 30;
        screen::MouseY = 500;
        // The mouse is on the page-up field, but the queued key wins: CmdLineUp.
        keyboard::buffer().push({'h', 0});
        EXPECT_EQ(GetViewerCommand(), CmdLineUp);
        // The right button leaves.
        mouse::driver().setButton(0, false);
        mouse::driver().setButton(1, true);
        EXPECT_EQ(GetViewerCommand(), CmdQuit);
        // Without a mouse the buttons are not looked at.
        screen::MousePresent = 0;
        keyboard::buffer().push({'f', 0});
        EXPECT_EQ(GetViewerCommand(), CmdToggleColour);
    });
    EXPECT_EQ(r.status, 0) << r.err;
}

// ---- The pace of line scrolling ----

struct PaceCase {
    // Each case is a script for the headless machine's input, plus the pace it should produce.
    const char* name;
    uint8_t smooth;
    std::string script;  // holds something for two seconds, then Esc
    int perSecond;       // line steps a second while it is held
};

TEST(LinePace, AHeldFieldOrKeyStepsOncePerFrameSmoothAndEveryFourthFrameByLines) {
    // The field script presses the left button at (20,620), inside the line-down field. The other
    // two hold a key for 2000 ms.
    const std::string field = "idle\nmouse 20 620\nidle\ndown left\nwait 2000\nup left\n";
    const std::string key = "idle\nhold Down\nwait 2000\nrelease Down\n";
    const std::string letter = "idle\nhold h\nwait 2000\nrelease h\n";
    // 60 steps a second is one per 16667 µs frame; 15 is one every fourth frame, matching
    // kSmoothFrames and kStepFrames.
    const std::vector<PaceCase> cases = {
        {"field, smooth", 1, field, 60},     {"field, by lines", 0, field, 15},
        {"cursor key, smooth", 1, key, 60},  {"cursor key, by lines", 0, key, 15},
        {"letter h, smooth", 1, letter, 60},
    };
    for (const PaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        Drive drive;
        drive.putArticle(1, DosText(Lines(200)));
        // A trailing Esc ends the command loop after the held input is released.
        qt_test::writeText(drive.root / "s.txt", c.script + "idle\nkey Esc\n");
        // These are static because the program lambda captures nothing. They are reset for each
        // case before the run.
        static std::vector<platform::Micros> steps;
        static uint8_t smooth = 0;
        static bool back = false;
        steps.clear();
        smooth = c.smooth;
        // Only the letter h scrolls up, so that case starts one page down.
        back = c.script == letter;
        auto r =
            RunOnMachine(drive,
                         [] {
                             SetUpScreen();
                             shell::SmoothScroll = smooth;
                             screen::MousePresent = screen::ResetMouse() ? 1 : 0;
                             screen::InstallMouseHandler();
                             // The mouse is confined to the command column: x 0..59, y 361..800.
                             screen::SetMouseRange(0, 59, 361, 800);
                             screen::CursorEnabled = 1;
                             screen::CursorOn(20, 600);
                             ViewerState v;
                             v.ArticleNumber = 1;
                             ASSERT_TRUE(LoadArticle(v));
                             ShowFirstView(v);
                             if (back) {  // from the middle, so that there is room to scroll back
                                 v.Command = CmdPageDown;
                                 CarryOutCommand(v);
                             }
                             for (;;) {
                                 v.Command = GetViewerCommand();
                                 if (v.Command == CmdQuit) break;
                                 // The scroll position in pixel rows. A time is recorded only when
                                 // a command actually moved the view, so pauses and no-ops do not
                                 // count.
                                 int before = v.FirstLine * 14 + v.PixelOffset;
                                 CarryOutCommand(v);
                                 if (v.FirstLine * 14 + v.PixelOffset != before)
                                     steps.push_back(platform::runtime().now());
                             }
                             shell::CloseTextWindow();
                             for (int i = 1; i <= v.LineCount; ++i)
                                 dos::free(v.Lines[i], kLineBlockSize);
                         },
                         {"--script", (drive.root / "s.txt").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_FALSE(steps.empty());
        // Held for two seconds: the pace in the second after the first half second.
        auto within = [&](platform::Micros from, platform::Micros to) {
            return std::count_if(steps.begin(), steps.end(), [&](platform::Micros t) {
                return t >= steps.front() + from && t < steps.front() + to;
            });
        };
        // The window from 0.5 s to 1.5 s after the first step lies past the point where a held key
        // starts repeating. ±1 allows for the window's edges.
        EXPECT_NEAR(within(500'000, 1'500'000), c.perSecond, 1);
        if (c.script == field) {  // a field counts from the moment it is pressed
            EXPECT_NEAR(within(0, 1'000'000), c.perSecond, 1);
        }
        // Nothing moves once it is let go.
        EXPECT_LT(steps.back() - steps.front(), 2'200'000);
    }
}

// A quick tap of a line key is one step, in both modes: the key repeats only once it has been
// held longer than a keyboard's typematic delay.
TEST(LinePace, ATapIsOneStepAndTheWheelGivesThreeLineCommandsANotch) {
    struct Case {
        const char* name;
        uint8_t smooth;
        std::string script;
        // For step mode the difference is divided by 14 to get lines.
        int moved;  // pixel rows (smooth) or lines
    };
    // One notch gives three line commands. By lines, 3 notches give 9 lines. Smooth: 2-1+4 = 5 net
    // notches, giving 15 pixel rows, so positive notches scroll down.
    const std::vector<Case> cases = {
        {"tap, smooth", 1, "hold Down\nwait 100\nrelease Down\n", 1},
        {"tap, by lines", 0, "hold Down\nwait 100\nrelease Down\n", 1},
        {"wheel, smooth", 1, "wheel 2\nidle\nwheel -1\nidle\nwheel 4\n", 15},
        {"wheel, by lines", 0, "wheel 3\n", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drive drive;
        drive.putArticle(1, DosText(Lines(200)));
        qt_test::writeText(drive.root / "s.txt", "idle\n" + c.script + "idle\nkey Esc\n");
        static uint8_t smooth = 0;
        static int moved = 0;
        smooth = c.smooth;
        auto r = RunOnMachine(drive,
                              [] {
                                  SetUpScreen();
                                  shell::SmoothScroll = smooth;
                                  screen::MousePresent = screen::ResetMouse() ? 1 : 0;
                                  ViewerState v;
                                  v.ArticleNumber = 1;
                                  ASSERT_TRUE(LoadArticle(v));
                                  ShowFirstView(v);
                                  // The position in pixel rows, as in the pace test: FirstLine*14
                                  // + PixelOffset.
                                  int start = v.FirstLine * 14 + v.PixelOffset;
                                  // The loop stops only once CmdQuit has come back and been passed
                                  // to CarryOutCommand.
                                  do {
                                      v.Command = GetViewerCommand();
                                      CarryOutCommand(v);
                                  } while (v.Command != CmdQuit);
                                  int end = v.FirstLine * 14 + v.PixelOffset;
                                  moved = smooth ? end - start : (end - start) / 14;
                                  shell::CloseTextWindow();
                                  for (int i = 1; i <= v.LineCount; ++i)
                                      dos::free(v.Lines[i], kLineBlockSize);
                              },
                              {"--script", (drive.root / "s.txt").string()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(moved, c.moved);
    }
}

// ---- ShowArticle ----

// The menu screen stand-in: a pattern in the rows the window uses, the mouse set up as the
// start-up leaves it, and the menu tree of one root entry.
void MenuScreen() {
    SetUpScreen();
    // Seed 0x21 fills every video row with a row- and plane-dependent pattern, so that any row the
    // viewer fails to restore shows up in the comparison.
    FillRows(0, 799, 0x21);
    menu::MenuEntries[2].Level = 1;
    menu::MenuEntries[3].Level = 2;
    screen::InitCursorShape();
    screen::MousePresent = screen::ResetMouse() ? 1 : 0;
    screen::CursorEnabled = 1;
    screen::InstallMouseHandler();
    // Confines the mouse to panel 2, whose first button position the exit checks expect again.
    menu::SetMouseLimits(2);
    screen::CursorOn(screen::MouseX, screen::MouseY);
}

TEST(ShowArticle, LeavesTheScreenAndMouseAsTheMenuHadThem) {
    struct Exit {
        const char* name;
        std::string script;
        uint8_t smoothAfter;  // the toggles outlive the article
    };
    // The Esc exit toggles smooth scrolling on the way, so the mode is 0 afterwards. The
    // right-button exit leaves it at 1.
    for (const Exit& e : {Exit{"esc", "idle\nkey PgDn Down Down\nkey z\nkey Esc\n", 0},
                          Exit{"right", "idle\nkey Down\ndown right\nwait 300\nup right\n", 1}}) {
        SCOPED_TRACE(e.name);
        Drive drive;
        drive.putArticle(9, DosText(Lines(60)));
        qt_test::writeText(drive.root / "s.txt", e.script);
        // Static for the captureless program lambda; before is filled inside the run and compared
        // there.
        static std::vector<uint8_t> before;
        static uint8_t smoothAfter = 0;
        smoothAfter = e.smoothAfter;
        auto r = RunOnMachine(
            drive,
            [] {
                MenuScreen();
                // The cursor is hidden while the rows are copied, so its sprite is not part of the
                // saved picture.
                screen::CursorOff();
                before = Rows(0, 799);
                screen::CursorOn(screen::MouseX, screen::MouseY);
                // The last argument is the article number, 9, which matches putArticle above.
                ShowArticle(0, 3, 0, platform::PString("Titel"), 9);
                EXPECT_FALSE(screen::RightButtonDown());
                EXPECT_EQ(screen::CursorEnabled, 1);
                EXPECT_EQ(screen::CursorVisible, 1);
                // Confined to panel 2 again, on its first button.
                EXPECT_EQ(screen::MouseX, 39);
                EXPECT_EQ(screen::MouseY, 148);
                EXPECT_EQ(mouse::driver().minX(), 24);
                EXPECT_EQ(mouse::driver().maxY(), 412);
                screen::CursorOff();
                // Scrolling moved the display start, and leaving the article must reset it to 0.
                EXPECT_EQ(vga::adapter().displayStart(), 0);
                const auto after = Rows(0, 799);
                // Rows 0..481 as before, except the visible rows of the two edge rectangles,
                // now colour 8.
                for (int y = 0; y <= 481; ++y)
                    for (int x = 0; x < 640; ++x) {
                        // Rows 478..479 at x 63..69 and 625..631 are the only pixels that must
                        // differ: they must be colour 8.
                        bool patch = y >= 478 && y <= 479 &&
                                     ((x >= 63 && x <= 69) || (x >= 625 && x <= 631));
                        if (patch) {
                            ASSERT_EQ(Pixel(x, y), 8) << x << "," << y;
                            continue;
                        }
                        // Plane bytes hold 8 pixels with the leftmost in the top bit: x 63 gives
                        // 0x80>>7 = 0x01.
                        uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
                        for (int k = 0; k < 4; ++k) {
                            // Matches the layout of Rows(0, 799): each plane is 800 rows of 80
                            // bytes, one after the other.
                            size_t i = static_cast<size_t>(k) * 800 * 80 + y * 80 + x / 8;
                            ASSERT_EQ(after[i] & bit, before[i] & bit)
                                << x << "," << y << " plane " << k;
                        }
                    }
                // The smooth-scroll switch keeps the value the article left it with.
                EXPECT_EQ(shell::SmoothScroll, smoothAfter);
            },
            {"--script", (drive.root / "s.txt").string()});
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

// The scratch file cannot be opened: a note over the menu until a key, then the menu as it was.
TEST(ShowArticle, UnreadableArticleIsReportedAndTheScreenRestored) {
    // Nothing is put on the drive, so article 5 cannot be read. The script saves a snapshot named
    // "note" and then presses x to close it.
    Drive drive;
    qt_test::writeText(drive.root / "s.txt", "idle\nsnapshot note\nkey x\n");
    auto r = RunOnMachine(drive,
                          [] {
                              MenuScreen();
                              screen::CursorOff();
                              // Only rows 0..477 are compared here.
                              auto before = Rows(0, 477);
                              screen::CursorOn(screen::MouseX, screen::MouseY);
                              ShowArticle(0, 0, 0, platform::PString("Titel"), 5);
                              screen::CursorOff();
                              EXPECT_EQ(Rows(0, 477), before);
                              EXPECT_EQ(screen::CursorEnabled, 1);
                              // The x that closed the note must have been consumed.
                              EXPECT_TRUE(keyboard::buffer().empty());
                          },
                          {"--script", (drive.root / "s.txt").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // A planar snapshot of the right size.
    qt_test::VgaSnapshot note = qt_test::VgaSnapshot::load(drive.root / "note.vga");
    ASSERT_TRUE(note.valid);
    // Colour 15 at (142,230) and 0 at (300,205) show that the note was on screen when the snapshot
    // was taken.
    EXPECT_EQ(note.colour(142, 230), 15) << "frame of the note";
    EXPECT_EQ(note.colour(300, 205), 0) << "inside the note";
}

}  // namespace
}  // namespace nk96::viewer
