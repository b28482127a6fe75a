// The menu loop walked by headless scripts through the whole reader: a fixture issue with a
// small menu tree (no pictures, so the panels lie on a black screen), keys, clicks and the right
// button, checked on the planes of the snapshots.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/cp437.h"
#include "platform/core/data_scramble.h"
#include "platform/gfx/graph.h"
#include "platform/vga/vga_bios.h"
#include "reader/menu/menu_file.h"
#include "reader/menu/menu_navigation.h"
#include "reader/menu/menu_panels.h"
#include "reader/menu/tests/menu_fixture.h"
#include "reader/screen/mouse_cursor.h"
#include "reader/screen/text_drawing.h"
#include "reader/shell/program_flow.h"
#include "reader/shell/shell_state.h"
#include "testing/files.h"
#include "testing/headless.h"
#include "testing/snapshot_files.h"
#include "testing/temp_dir.h"

namespace nk96::menu {
namespace {

namespace fs = std::filesystem;

struct Record {
    uint8_t level;
    std::string name;
    uint16_t article;
};

// The fixture tree. Entry numbers in the comments.
std::vector<Record> FixtureTree() {
    std::vector<Record> r = {
        {1, "X", 0},           // 1, never shown
        {1, "Kurse", 0},       // 2, root A
        {2, "Pascal", 0},      // 3, level 2 A
        {3, "Grundlagen", 0},  // 4, level 3 A
        {4, "Schleifen", 11},  // 5, level 4 A
        {4, "Leer", 0},        // 6, level 4 B: neither article nor sub-menu
        {3, "Zeiger", 12},     // 7, level 3 B
        {2, "Basic", 13},      // 8, level 2 B: an article with deeper entries after it
        {3, "Versteckt", 0},   // 9, never shown
        {2, "Liste", 0},       // 10, level 2 C: twelve entries 11..22
    };
    for (int i = 1; i <= 12; ++i)
        r.push_back({3, "Punkt " + std::to_string(i), static_cast<uint16_t>(i == 4 ? 24 : 0)});
    r.push_back({1, "Info", 0});   // 23, root B: nothing
    r.push_back({1, "Ende", 14});  // 24, root C
    return r;
}

using qt_test::Planes;

class MenuWalk : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir / "data");
        fs::create_directories(dir / "snap");
        std::string menu;
        for (const Record& r : FixtureTree()) {
            std::string name = platform::cp437::text(r.name);
            std::string rec(24, '\0');
            rec[0] = static_cast<char>(r.level);
            rec[1] = static_cast<char>(name.size());
            name.copy(&rec[2], name.size());
            rec[22] = static_cast<char>(r.article & 0xFF);
            rec[23] = static_cast<char>(r.article >> 8);
            menu += rec;
        }
        write("data/nk96menu.___", menu);
        // No sound (device 7), module 1, the window without animation.
        write("data/setup.nkm", std::string("\x07\0\0\0\0\0\0\0\0\0\0\0\x01\0\x01\0\0\0", 18));
        // The title step renames the scratch file; without pictures it starts out empty.
        write("data/Zwischli.dat", "");
        writeArticle(13, "EOC\r\nVon Basic.\r\n");
        writeArticle(24, "EOC\r\nDer vierte Punkt.\r\n");
    }
    void write(const std::string& name, const std::string& bytes) const {
        qt_test::writeText(dir / name, bytes);
    }
    void writeArticle(int n, std::string text) const {
        std::vector<uint8_t> bytes(text.begin(), text.end());
        platform::scrambleBytes(bytes, platform::dataKey());
        write("data/NK96_" + std::to_string(n) + ".NKT", std::string(bytes.begin(), bytes.end()));
    }

    // Runs the reader with the script after the two key presses that dismiss the title and the
    // imprint box; the snapshot "start" shows the main screen with the root menu.
    platform::RunResult run(const std::string& script, bool mouse = true) {
        screen::ResetMouseCursorState();
        screen::ResetTextState();
        ResetPanelData();
        ResetMenuFileState();
        shell::ResetShellState();
        std::string full = "idle\nkey Space\nidle\nkey Space\nidle\nsnapshot start\n" + script;
        write("script.txt", full);
        std::vector<std::string> args = {
            "--headless", "--snapshots", (dir / "snap").string(),
            "--drive-c",  dir.string(),  "--drive-c-writes",
            dir.string(), "--script",    (dir / "script.txt").string()};
        if (!mouse) args.push_back("--no-mouse");
        auto r = qt_test::runProgram(
            args,
            platform::ProgramInfo{"nk96", &shell::Main, platform::ErrorReport::TurboPascal, true});
        // What the program left on the heap goes with its machine; the pointers must not stay.
        ResetPanelData();
        return r;
    }

    Planes snap(const std::string& name) const {
        qt_test::VgaSnapshot shot = qt_test::VgaSnapshot::load(dir / "snap" / (name + ".vga"));
        EXPECT_TRUE(shot.valid) << "snapshot " << name;
        if (!shot.valid)
            for (auto& plane : shot.planes) plane.assign(65536, 0);
        return shot.planes;
    }

    static int colour(const Planes& p, int x, int y) { return qt_test::pixel(p, x, y); }
    static uint8_t glyphRow(uint8_t c, int r) { return shell::test::romGlyphRow(c, r); }
    // The glyph pixels of a text (UTF-8) at (x, y) all have colour `ink`.
    static bool shows(const Planes& p, int x, int y, const std::string& utf8, int ink) {
        std::string text = platform::cp437::text(utf8);
        for (size_t i = 0; i < text.size(); ++i)
            for (int r = 0; r < 14; ++r)
                for (int b = 0; b < 8; ++b)
                    if (((glyphRow(static_cast<uint8_t>(text[i]), r) >> (7 - b)) & 1) &&
                        colour(p, x + 8 * static_cast<int>(i) + b, y + r) != ink)
                        return false;
        return true;
    }
    // Slot k of panel 2..4 shows a button with this name (white or magenta).
    static bool button(const Planes& p, int panel, int k, const std::string& name, int ink) {
        int left = ButtonLayouts[panel].x0, top = 133 + 31 * k;
        int x = left + (162 - 8 * static_cast<int>(name.size())) / 2;
        return colour(p, left, top) == 15 && shows(p, x, top + 4, name, ink);
    }
    static bool title(const Planes& p, int panel, const std::string& name) {
        return shows(p, panel == 1 ? 15 : ButtonLayouts[panel].x0, panel == 1 ? 10 : 105, name, 1);
    }
    // The panel's whole rectangle is as in `start`, the look after start-up.
    static bool empty(const Planes& p, const Planes& start, int panel) {
        const PanelRect& r = PanelRects[panel];
        for (int y = r.y; y <= r.y + r.height; ++y)
            for (int x = r.x; x <= r.x + r.width; ++x)
                if (colour(p, x, y) != colour(start, x, y)) return false;
        return true;
    }
    static int count(const Planes& p, int c) {
        int n = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) n += colour(p, x, y) == c;
        return n;
    }
    static bool arrow(const Planes& p, int panel, bool up, int ink) {
        return shows(p, PanelRects[panel].x + 188, up ? 121 : 401, up ? "\x18" : "\x19", ink);
    }
    // The "Liste" panel's nine buttons show "Punkt <first>" on, the cursor on button `marked`.
    static void expectListFrom(const Planes& p, int first, int marked) {
        for (int k = 0; k < 9; ++k)
            EXPECT_TRUE(
                button(p, 3, k, "Punkt " + std::to_string(k + first), k == marked ? 13 : 15))
                << k;
    }

    qt_test::TempDir folder{"walk"};
    fs::path dir = folder.path;
};

TEST_F(MenuWalk, DescendsToLevelFourAndLeavesOneLevelPerPress) {
    auto r =
        run("key a\nidle\nkey a\nidle\nkey a\nidle\nsnapshot level4\n"
            "key b\nidle\nsnapshot nothing\n"
            "key Esc\nidle\nsnapshot level3\n"
            // The right button held for a while leaves one level only.
            "down right\nwait 300\nup right\nidle\nsnapshot level2\n"
            "click right\nidle\nsnapshot root\n"
            "key b\nidle\nsnapshot stillroot\n"
            "key Esc\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // Esc at the root ends the menu; the reader shuts down to its closing text.
    EXPECT_NE(r.out.find("Quelltakt 96 - Februar 96"), std::string::npos) << r.out;

    Planes start = snap("start");
    EXPECT_TRUE(title(start, 1, "Quelltakt 96 - Februar 1996"));
    for (int panel = 2; panel <= 4; ++panel) EXPECT_FALSE(title(start, panel, "Kurse"));

    Planes l4 = snap("level4");
    EXPECT_TRUE(title(l4, 2, "Kurse"));
    EXPECT_TRUE(button(l4, 2, 0, "Pascal", 15));
    EXPECT_TRUE(button(l4, 2, 1, "Basic", 13));
    EXPECT_TRUE(button(l4, 2, 2, "Liste", 15));
    EXPECT_TRUE(title(l4, 3, "Pascal"));
    EXPECT_TRUE(button(l4, 3, 0, "Grundlagen", 15));
    EXPECT_TRUE(button(l4, 3, 1, "Zeiger", 13));
    EXPECT_TRUE(title(l4, 4, "Grundlagen"));
    EXPECT_TRUE(button(l4, 4, 0, "Schleifen", 13));
    EXPECT_TRUE(button(l4, 4, 1, "Leer", 15));
    EXPECT_GT(count(l4, 10), 0);  // the cursor

    // "Leer" has neither article nor sub-menu: nothing at all is drawn.
    EXPECT_TRUE(snap("nothing") == l4);

    Planes l3 = snap("level3");
    EXPECT_TRUE(empty(l3, start, 4));
    EXPECT_TRUE(title(l3, 3, "Pascal"));

    Planes l2 = snap("level2");
    EXPECT_TRUE(empty(l2, start, 4));
    EXPECT_TRUE(empty(l2, start, 3));
    EXPECT_TRUE(title(l2, 2, "Kurse"));
    EXPECT_TRUE(button(l2, 2, 0, "Pascal", 15));

    Planes root = snap("root");
    for (int panel = 2; panel <= 4; ++panel) EXPECT_TRUE(empty(root, start, panel)) << panel;
    EXPECT_TRUE(snap("stillroot") == root);  // "Info" does nothing
}

class MenuScroll : public MenuWalk, public ::testing::WithParamInterface<bool> {};

TEST_P(MenuScroll, CursorKeysScrollTwelveEntriesAndLettersLabelSlots) {
    const bool mouse = GetParam();
    auto r =
        run("key a\nidle\nkey c\nidle\nsnapshot list\n"
            "key Down\nidle\nkey Down\nidle\nkey Down\nidle\nsnapshot down3\n"
            "key Down\nidle\nsnapshot down4\n"
            "key a\nidle\nsnapshot viewer\n"
            "key Esc\nidle\nsnapshot back\n"
            "key Esc\nidle\nkey Esc\nidle\nkey Esc\n",
            mouse);
    EXPECT_EQ(r.status, 0) << r.err;

    Planes list = snap("list");
    EXPECT_TRUE(title(list, 3, "Liste"));
    expectListFrom(list, 1, 3);
    EXPECT_TRUE(arrow(list, 3, false, 0));
    EXPECT_TRUE(arrow(list, 3, true, 7));
    for (int k = 0; k < 9; ++k)
        EXPECT_TRUE(shows(list, 226, 137 + 31 * k, std::string(1, 'A' + k), 1));

    Planes down3 = snap("down3");
    expectListFrom(down3, 4, 0);
    EXPECT_TRUE(arrow(down3, 3, true, 0));
    EXPECT_TRUE(arrow(down3, 3, false, 7));
    EXPECT_TRUE(snap("down4") == down3);  // at the end of the list a fourth step does nothing

    // A chooses the first visible slot, list position 4: its article opens with the panel title.
    Planes viewer = snap("viewer");
    EXPECT_TRUE(shows(viewer, 25, 333, "Liste - Punkt 4", 1));
    Planes back = snap("back");
    EXPECT_TRUE(button(back, 3, 0, "Punkt 4", 13));

    // Without a driver no cursor is ever drawn (colour 10 is the cursor's alone here).
    if (mouse) {
        EXPECT_GT(count(down3, 10), 0);
    } else {
        EXPECT_EQ(count(down3, 10), 0);
        EXPECT_EQ(count(back, 10), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutMouse, MenuScroll, ::testing::Bool());

TEST_F(MenuWalk, ArrowZonesScrollWithTheMouse) {
    auto r =
        run("key a\nidle\nkey c\nidle\n"
            "click left 410 405\nidle\nclick left 410 405\nidle\nclick left 410 405\nidle\n"
            "snapshot down3\n"
            "click left 410 405\nidle\nsnapshot down4\n"
            "click left 410 130\nidle\nmouse 300 410\nidle\nsnapshot up1\n"
            "key Esc\nidle\nkey Esc\nidle\nkey Esc\n");
    EXPECT_EQ(r.status, 0) << r.err;
    Planes down3 = snap("down3");
    expectListFrom(down3, 4, 0);
    EXPECT_TRUE(snap("down4") == down3);  // the down zone with nothing below falls through
    Planes up1 = snap("up1");
    expectListFrom(up1, 3, 1);
    EXPECT_TRUE(arrow(up1, 3, true, 0));
    EXPECT_TRUE(arrow(up1, 3, false, 0));
}

// The wheel scrolls the panel's list as the arrow zones do, a position per notch.
TEST_F(MenuWalk, TheWheelScrollsLikeTheArrowZones) {
    auto r =
        run("key a\nidle\nkey c\nidle\n"
            "wheel 2\nidle\nwheel 1\nidle\nsnapshot down3\n"
            "wheel 5\nidle\nsnapshot down4\n"
            "wheel -1\nidle\nsnapshot up1\n"
            "key Esc\nidle\nkey Esc\nidle\nkey Esc\n");
    EXPECT_EQ(r.status, 0) << r.err;
    Planes down3 = snap("down3");
    expectListFrom(down3, 4, 0);
    EXPECT_TRUE(snap("down4") == down3);  // nothing below: the notches change nothing
    Planes up1 = snap("up1");
    expectListFrom(up1, 3, 1);
    EXPECT_TRUE(arrow(up1, 3, true, 0));
    EXPECT_TRUE(arrow(up1, 3, false, 0));
}

TEST_F(MenuWalk, AClickCountsWhereTheButtonIsReleased) {
    auto r =
        run("key a\nidle\n"
            // Pressed on "Pascal", released on "Basic": the article of Basic opens.
            "mouse 50 140\ndown left\nidle\nmouse 50 175\nidle\nup left\nidle\nsnapshot viewer\n"
            "key Esc\nidle\nsnapshot back\n"
            // Released between two slots: nothing.
            "click left 50 160\nidle\nsnapshot between\n"
            // Pressed on "Pascal", released on "Liste": its sub-menu opens.
            "mouse 50 140\ndown left\nidle\nmouse 50 205\nidle\nup left\nidle\nsnapshot liste\n"
            "key Esc\nidle\nkey Esc\nidle\nkey Esc\n");
    EXPECT_EQ(r.status, 0) << r.err;
    Planes start = snap("start");
    Planes viewer = snap("viewer");
    EXPECT_TRUE(shows(viewer, 25, 333, "Kurse - Basic", 1));
    EXPECT_TRUE(empty(snap("back"), start, 3));  // Basic's deeper entry never shows
    Planes between = snap("between");
    EXPECT_TRUE(empty(between, start, 3));
    Planes liste = snap("liste");
    EXPECT_TRUE(title(liste, 3, "Liste"));
    EXPECT_TRUE(button(liste, 3, 0, "Punkt 1", 15));
}

// Keys typed while the menu is busy drawing wait in the keyboard buffer for it; only the
// viewer drops what piled up during its own commands. The drawing of a panel takes no program
// time, so the keys come in just before it: typed while the click that opens the panel is still
// held, or while the article window slides away and the menu's screen comes back.
TEST_F(MenuWalk, KeysTypedWhileAPanelIsDrawnReachTheMenu) {
    auto r =
        run("key a\nidle\n"
            // "Liste" held down, two cursor keys typed, then let go: its panel opens and the
            // keys scroll it.
            "mouse 50 205\ndown left\nidle\nkey Down Down\nup left\nidle\nsnapshot typed\n"
            "key Esc\nidle\nkey Esc\nidle\nkey Esc\n");
    EXPECT_EQ(r.status, 0) << r.err;
    Planes typed = snap("typed");
    EXPECT_TRUE(title(typed, 3, "Liste"));
    expectListFrom(typed, 3, 1);
}

TEST_F(MenuWalk, AKeyTypedWhileTheArticleWindowSlidesAwayReachesTheMenu) {
    // The article window with its slide (the fixture's set-up has none).
    write("data/setup.nkm", std::string("\x07\0\0\0\0\0\0\0\0\0\0\0\x01\0\0\0\0\0", 18));
    auto r =
        run("key a\nidle\nkey b\nidle\n"
            // Esc closes the article; C comes while the window is still on its way down.
            "key Esc\nsnapshot sliding\nkey c\nidle\nsnapshot liste\n"
            "key Esc\nidle\nkey Esc\nidle\nkey Esc\n");
    EXPECT_EQ(r.status, 0) << r.err;
    qt_test::VgaSnapshot sliding = qt_test::VgaSnapshot::load(dir / "snap" / "sliding.vga");
    ASSERT_TRUE(sliding.valid);
    EXPECT_GT(sliding.displayStart, 0) << "the key came after the slide";
    Planes liste = snap("liste");
    EXPECT_TRUE(title(liste, 3, "Liste"));
    EXPECT_TRUE(button(liste, 3, 0, "Punkt 1", 15));
}

// --- The selection functions on their own, on a main screen without the machine ---

// A user who lets go of the mouse buttons once the program has looked at them twice (the
// right and the left button test).
class LettingGo {
  public:
    explicit LettingGo(qt_test::TestPc& pc) : clock_(pc.clock), driver_(pc.mouse()) {
        clock_.onPoll = [this](platform::PollKind) {
            if (driver_.buttons() != 0 && ++polls_ > 2) {
                driver_.setButton(0, false);
                driver_.setButton(1, false);
            }
        };
    }
    ~LettingGo() { clock_.onPoll = nullptr; }
    LettingGo(const LettingGo&) = delete;
    LettingGo& operator=(const LettingGo&) = delete;
    void press(int button) {
        polls_ = 0;
        driver_.setButton(button, true);
    }

  private:
    qt_test::CaptureRuntime& clock_;
    mouse::Driver& driver_;
    int polls_ = 0;
};

class Selection : public test::MenuScreen {
  protected:
    void SetUp() override {
        MenuScreen::SetUp();
        std::vector<test::Record> tree = {{1, "X", 0}, {1, "Kurse", 0}};
        for (int i = 1; i <= 12; ++i) tree.push_back({2, "Punkt " + std::to_string(i), 0});
        SetMenu(tree);
        StartUpPanels();
        BuildPanelList(3, "Kurse");  // panel 2: entries 3..14
    }
    void press(uint8_t ch, uint8_t scan = 0) { keys.push({ch, scan}); }

    LettingGo user{pc};
};

TEST_F(Selection, KeysChooseVisibleSlotsScrollOrLeave) {
    struct Case {
        uint8_t ch, scan;
        int16_t result;
        uint8_t first;  // the window afterwards
    };
    const Case cases[] = {
        {'a', 0, 3, 1},  {'I', 0, 11, 1}, {'j', 0, 0, 1},   // J: no tenth slot
        {'@', 0, 0, 1},  {'[', 0, 0, 1},  {27, 1, -1, 1},   // Esc leaves
        {0, 75, 0, 1},                                      // cursor left: nothing
        {0, 72, 0, 1},                                      // up at the top: nothing
        {0, 80, 0, 2},   {'a', 0, 4, 2},  {'i', 0, 12, 2},  // the letters follow the slots
        {0, 80, 0, 3},   {0, 80, 0, 4},   {0, 80, 0, 4},    // the end of the list
        {'i', 0, 14, 4}, {0, 72, 0, 3},
    };
    EXPECT_EQ(KeySelect(2), 0);  // no key waiting
    for (const Case& c : cases) {
        press(c.ch, c.scan);
        EXPECT_EQ(KeySelect(2), c.result) << int(c.ch) << "/" << int(c.scan);
        EXPECT_EQ(PanelState[2].First, c.first) << int(c.ch) << "/" << int(c.scan);
        EXPECT_EQ(PanelState[2].Last, c.first + 8);
        EXPECT_TRUE(keys.empty());  // an extended key is read whole
    }
}

TEST_F(Selection, ClicksCountOnSlotEdgesAndInArrowZones) {
    SetUpMouse(true);
    SetMouseLimits(2);
    struct Case {
        uint16_t x, y;
        int16_t result;
        uint8_t first;
    };
    const Case cases[] = {
        {24, 133, 3, 1},  {186, 155, 3, 1},  // the first slot, corners included
        {24, 164, 4, 1},  {100, 160, 0, 1},  // the second slot; the gap between
        {23, 140, 0, 1},  {187, 140, 0, 1},  // just left and right of the slot
        {197, 130, 0, 1},                    // up zone at the top: no scroll, no slot
        {189, 400, 0, 2}, {205, 412, 0, 3},  // down zone: its edges
        {188, 405, 0, 3},                    // left of the arrow column
        {200, 136, 0, 2}, {200, 137, 0, 2},  // up zone ends at row 136
        {24, 133, 4, 2},                     // the first slot now shows position 2
    };
    for (const Case& c : cases) {
        screen::CursorOff();
        screen::MouseX = c.x;
        screen::MouseY = c.y;
        user.press(0);
        EXPECT_EQ(MouseSelect(2), c.result) << c.x << "," << c.y;
        EXPECT_EQ(PanelState[2].First, c.first) << c.x << "," << c.y;
        EXPECT_FALSE(screen::LeftButtonDown());
    }
    EXPECT_EQ(MouseSelect(2), 0);  // no button
    user.press(1);
    EXPECT_EQ(MouseSelect(2), -1);
}

// The cursor is hidden while a scroll redraws the buttons: the block it saves afterwards holds
// the new buttons, so taking it away again leaves them whole (a cursor left on during the
// redraw would put the old button's pixels back).
TEST_F(Selection, ScrollingUnderTheCursorLeavesNoOldPixels) {
    SetUpMouse(true);
    SetMouseLimits(2);
    screen::CursorOn(120, 138);  // over the digit of the first button's name
    press(0, 80);
    EXPECT_EQ(KeySelect(2), 0);
    ASSERT_EQ(PanelState[2].First, 2);
    EXPECT_EQ(screen::CursorVisible, 1);
    screen::CursorOff();
    Planes scrolled = planes();
    DrawButtons(platform::PString(), 2);  // the same buttons once more, without any cursor
    EXPECT_TRUE(planes() == scrolled);
}

TEST_F(Selection, MenuFilesBreakingTheTreeRulesCannotLeaveThePanels) {
    SetUpMouse(false);
    PanelState = {};
    // Entry 2 is not at a panel's level: the root menu has nothing to show and ends.
    SetMenu({{1, "X", 0}});
    Planes before = planes();
    RunMenu(0, 0, 0, "Quelltakt 96 - Februar 1996");
    EXPECT_TRUE(planes() == before);

    // A sub-menu five levels deep is not entered; Esc then leaves the root.
    SetMenu({{1, "X", 0}, {1, "A", 0}, {5, "Tief", 0}});
    press('a');
    press(27, 1);
    RunMenu(0, 0, 0, "Quelltakt 96 - Februar 1996");
    EXPECT_TRUE(keys.empty());
    for (uint8_t panel = 2; panel <= 4; ++panel) EXPECT_EQ(PanelState[panel].Count, 0);
}

}  // namespace
}  // namespace nk96::menu
