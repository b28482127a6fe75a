// Whole runs of the reader with articles: opened from the menu, paged and scrolled to both ends
// in both modes, resized, toggled, printed, left with Esc and with the right button; the menu
// is as it was afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/graph.h"
#include "platform/gfx/user_driver.h"
#include "reader/menu/menu_file.h"
#include "reader/menu/menu_panels.h"
#include "reader/screen/mouse_cursor.h"
#include "reader/screen/text_drawing.h"
#include "reader/shell/program_flow.h"
#include "reader/shell/screen_effects.h"
#include "reader/shell/tests/shell_bench.h"
#include "reader/viewer/viewer_commands.h"
#include "testing/files.h"
#include "testing/headless.h"

namespace nk96::viewer {
namespace {

using namespace nk96::shell::test;

void ResetAll() {
    shell::ResetShellState();
    shell::ResetTextWindow();
    screen::ResetTextState();
    screen::ResetMouseCursorState();
    menu::ResetMenuFileState();
    menu::ResetPanelData();
    ResetViewer();
}

Bytes Text(const std::vector<std::string>& lines) {
    Bytes out;
    for (const auto& l : lines) {
        out.insert(out.end(), l.begin(), l.end());
        out.push_back('\r');
        out.push_back('\n');
    }
    return out;
}

std::vector<std::string> LongArticle() {
    std::vector<std::string> lines{"1/1/5", "10/2/2", "EOC"};
    for (int i = 1; i <= 60; ++i) lines.push_back("Zeile " + std::to_string(i) + " des Artikels");
    return lines;
}

// The start up to the root menu, then article "Lang" (60 lines) of sub-menu
// "Artikel", which also holds the short article "Kurz".
constexpr const char* kToPanel2 =
    "idle\nkey Enter\nidle\nkey Enter\nidle\n"
    "key a\nidle\nsnapshot panel2\n"
    "key a\nidle\nsnapshot open\n";
constexpr const char* kLeave = "key Esc\nidle\nkey Esc\nidle\nkey Esc\n";

class Reading : public ::testing::Test {
  protected:
    Drive drive;
    fs::path printer;

    void SetUp() override {
        drive.put("nk96menu.___", menuFile({{1, "unsichtbar", 0},
                                            {1, "Artikel", 0},
                                            {2, "Lang", 1},
                                            {2, "Kurz", 2},
                                            {1, "Kurs", 0}}));
        setFast(0);
        drive.putScrambled("main96.nkg", pcxFile(bandPicture()));
        drive.putScrambled("NK.NKG", gfx::buildDriverFile(gfx::svga256DriverInfo()));
        drive.putScrambled("NK96_1.NKT", Text(LongArticle()));
        drive.putScrambled("NK96_2.NKT", Text({"EOC", "Eins", "Zwei", "Drei"}));
        printer = drive.root / "printer.out";
    }
    void TearDown() override { ResetAll(); }

    void setFast(uint16_t fast) {
        drive.put("setup.nkm", setupFile({7, 0, 0, 0, 0, 0, 1, fast, 0}));
    }

    platform::RunResult run(const std::string& script, std::vector<std::string> extra = {}) {
        ResetAll();
        extra.insert(extra.begin(), {"--printer", printer.string()});
        auto r = qt_test::runHeadless(
            platform::ProgramInfo{"nk96", &shell::Main, platform::ErrorReport::TurboPascal, true},
            script, drive.root, extra);
        ResetAll();
        return r;
    }
    VgaSnapshot shot(const std::string& name) const {
        return loadSnapshot(drive.root / (name + ".vga"));
    }
};

// The text at (x, y) drawn in colour fg over a surface of colour bg.
::testing::AssertionResult Shows(const VgaSnapshot& s, int x, int y, const std::string& text,
                                 int fg, int bg) {
    for (size_t i = 0; i < text.size(); ++i)
        for (int r = 0; r < 14; ++r)
            for (int b = 0; b < 8; ++b) {
                int px = x + 8 * static_cast<int>(i) + b;
                bool set = (romGlyphRow(static_cast<uint8_t>(text[i]), r) >> (7 - b)) & 1;
                if (s.colour(px, y + r) != (set ? fg : bg))
                    return ::testing::AssertionFailure()
                           << "\"" << text << "\": pixel " << px << "," << y + r << " is "
                           << s.colour(px, y + r);
            }
    return ::testing::AssertionSuccess();
}

// The glyph of c at (x, y) has the colour `colour` in all its set pixels.
::testing::AssertionResult GlyphIn(const VgaSnapshot& s, int x, int y, uint8_t c, int colour) {
    for (int r = 0; r < 14; ++r)
        for (int b = 0; b < 8; ++b)
            if (((romGlyphRow(c, r) >> (7 - b)) & 1) && s.colour(x + b, y + r) != colour)
                return ::testing::AssertionFailure()
                       << "glyph " << int(c) << " pixel " << x + b << "," << y + r << " is "
                       << s.colour(x + b, y + r);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Counters(const VgaSnapshot& s, int first, int last) {
    auto pad = [](int n) {
        std::string t = std::to_string(n);
        return std::string(4 - t.size(), ' ') + t;
    };
    auto a = Shows(s, 469, 333, pad(first), 4, 7);
    if (!a) return a;
    return Shows(s, 518, 333, pad(last), 4, 7);
}

// The visible screen of two snapshots, pixel for pixel.
::testing::AssertionResult SameScreen(const VgaSnapshot& a, const VgaSnapshot& b) {
    if (a.displayStart != b.displayStart)
        return ::testing::AssertionFailure()
               << "display start " << a.displayStart << " vs " << b.displayStart;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            int ya = y + a.displayStart / 80;
            if (a.colour(x, ya) != b.colour(x, ya))
                return ::testing::AssertionFailure() << "pixel " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}

// Both ends in both modes, with the cursor keys and with the plain letters.
TEST_F(Reading, PageAndScrollToBothEndsInBothModes) {
    auto r = run(std::string(kToPanel2) +
                 "key PgDn\nkey PgDn\nidle\nsnapshot end1\n"
                 "key PgDn\nidle\nsnapshot end2\n"
                 "key Up\nkey h\nidle\nsnapshot up2\n"
                 "key i\nkey i\nkey i\nidle\nsnapshot top1\n"
                 "key i\nidle\nsnapshot top2\n"
                 "key z\nidle\n"
                 "key q\nkey q\nkey q\nidle\nsnapshot stepend\n"
                 "key p\nidle\nsnapshot stepend2\n"
                 "key h\nidle\nsnapshot stepup\n"
                 "key PgUp\nkey PgUp\nkey PgUp\nidle\nsnapshot steptop\n"
                 "key Down\nidle\nsnapshot stepdown\n" +
                 kLeave);
    ASSERT_EQ(r.status, 0) << r.err << r.out;

    VgaSnapshot open = shot("open");
    EXPECT_EQ(open.displayStart, 25520);
    EXPECT_TRUE(Counters(open, 1, 28));
    EXPECT_TRUE(GlyphIn(open, 25, 333, 'A', 1)) << "title: panel title, dash, entry name";
    EXPECT_TRUE(GlyphIn(open, 25 + 8 * 10, 333, 'L', 1));
    EXPECT_TRUE(GlyphIn(open, 582 + 16, 333, '6', 4)) << "total";
    // Line 1 from column 1 in colour 14, line 2 from column 10 in colour 2 (smooth, offset 1).
    EXPECT_TRUE(GlyphIn(open, 88, 381 - 1, 'Z', 14));
    EXPECT_TRUE(GlyphIn(open, 88, 381 - 1 + 14, 'Z', 4));
    EXPECT_TRUE(GlyphIn(open, 88 + 8 * 8, 381 - 1 + 14, 'd', 4));
    EXPECT_TRUE(GlyphIn(open, 88 + 9 * 8, 381 - 1 + 14, 'e', 2));

    EXPECT_TRUE(Counters(shot("end1"), 33, 60));
    // Offset 14 at the end: the last line whole at the bottom of the band.
    VgaSnapshot end2 = shot("end2");
    EXPECT_TRUE(Counters(end2, 33, 60));
    EXPECT_TRUE(Shows(end2, 88, 759 - 14, "Zeile 60", 4, 0));
    EXPECT_TRUE(Counters(shot("up2"), 33, 60)) << "two pixel rows up from offset 14";
    EXPECT_TRUE(Counters(shot("top1"), 1, 28));
    EXPECT_TRUE(Counters(shot("top2"), 1, 28));
    // Offset 1 again at the top: the first page looks as it did when the article opened.
    EXPECT_TRUE(SameScreen(shot("top2"), open));

    VgaSnapshot stepEnd = shot("stepend");
    EXPECT_TRUE(Counters(stepEnd, 33, 60));
    EXPECT_TRUE(GlyphIn(stepEnd, 30, 440, 'Z', 8));
    EXPECT_TRUE(Counters(shot("stepend2"), 33, 60)) << "no step past the end";
    EXPECT_TRUE(Counters(shot("stepup"), 32, 59));
    EXPECT_TRUE(Counters(shot("steptop"), 1, 28));
    VgaSnapshot stepDown = shot("stepdown");
    EXPECT_TRUE(Counters(stepDown, 2, 29));
    // Step mode: whole lines from WindowTop - 7 - offset 1.
    EXPECT_TRUE(Shows(stepDown, 88 + 8, 381 - 8, "eile 2 ", 4, 0));
}

TEST_F(Reading, GrowShrinkToggleAndPrint) {
    std::string script = kToPanel2;
    for (int i = 0; i < 26; ++i) script += "key -\nidle\n";
    script += "snapshot one\n";
    for (int i = 0; i < 26; ++i) script += "key +\nidle\n";
    script +=
        "snapshot full\n"
        "key z\nidle\nsnapshot z1\nkey z\nidle\nsnapshot z2\n"
        "key f\nidle\nsnapshot f1\nkey F\nidle\nsnapshot f2\n"
        "key d\nidle\n";
    auto r = run(script + kLeave);
    ASSERT_EQ(r.status, 0) << r.err << r.out;

    VgaSnapshot one = shot("one");
    EXPECT_TRUE(Shows(one, 40, 390, "02", 15, 0));
    EXPECT_TRUE(GlyphIn(one, 15, 400, 25, 8));
    EXPECT_TRUE(GlyphIn(one, 15, 380, 24, 15));
    VgaSnapshot full = shot("full");
    EXPECT_TRUE(Shows(full, 40, 390, "28", 15, 0));
    EXPECT_TRUE(GlyphIn(full, 15, 380, 24, 12));
    EXPECT_TRUE(GlyphIn(full, 15, 400, 25, 15));

    VgaSnapshot z1 = shot("z1");
    EXPECT_TRUE(GlyphIn(z1, 30, 440, 'Z', 8));
    // Toggled twice: band and text where they were with offset 1 (the first view).
    VgaSnapshot z2 = shot("z2");
    EXPECT_TRUE(GlyphIn(z2, 30, 440, 'Z', 15));
    VgaSnapshot open = shot("open");
    for (int y = 380; y < 772; ++y)
        for (int x = 88; x < 608; ++x)
            ASSERT_EQ(z2.colour(x, y), open.colour(x, y)) << x << "," << y;

    EXPECT_TRUE(GlyphIn(shot("f1"), 15, 440, 'F', 8));
    EXPECT_TRUE(GlyphIn(shot("f1"), 88 + 9 * 8, 394, 'e', 4)) << "markup off";
    EXPECT_TRUE(GlyphIn(shot("f2"), 15, 440, 'F', 15));
    EXPECT_TRUE(GlyphIn(shot("f2"), 88 + 9 * 8, 394, 'e', 2));

    std::string expected;
    for (int i = 1; i <= 60; ++i) {
        std::string line = "Zeile " + std::to_string(i) + " des Artikels";
        expected += "       " + line + std::string(65 - line.size(), ' ') + "\r\n";
    }
    EXPECT_EQ(qt_test::readText(printer), expected);
}

// Leaving with Esc and with the right button, slide and instant window: the menu panel is as
// it was before the article opened.
TEST_F(Reading, LeavingGivesTheMenuBackAsItWas) {
    for (uint16_t fast : {0, 1}) {
        SCOPED_TRACE(fast ? "instant window" : "slide");
        setFast(fast);
        auto r = run(std::string(kToPanel2) +
                     "key PgDn\nkey z\nidle\nkey Esc\nidle\nsnapshot back1\n"
                     "key b\nidle\nsnapshot short\nkey Down\nidle\n"
                     "down right\nwait 200\nsnapshot held\nup right\nidle\nsnapshot back2\n"
                     "key Esc\nidle\nkey Esc\n");
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        VgaSnapshot panel2 = shot("panel2");
        EXPECT_EQ(shot("open").displayStart, fast ? 25600 : 25520);
        EXPECT_TRUE(SameScreen(shot("back1"), panel2));
        EXPECT_TRUE(SameScreen(shot("back2"), panel2));
        EXPECT_EQ(shot("held").displayStart, fast ? 25600 : 25520)
            << "the viewer waits for the right button's release";
        // The short article: all three lines whole, in step mode (toggled in the first one).
        VgaSnapshot s = shot("short");
        EXPECT_TRUE(Counters(s, 1, 3));
        int top = 570 - 7 * 3 - 14;
        EXPECT_TRUE(Shows(s, 88, top, "Eins", 4, 0));
        EXPECT_TRUE(Shows(s, 88, top + 28, "Drei", 4, 0));
        EXPECT_TRUE(GlyphIn(s, 15, 380, 24, 8));
        EXPECT_TRUE(GlyphIn(s, 15, 400, 25, 8));
    }
}

}  // namespace
}  // namespace nk96::viewer
