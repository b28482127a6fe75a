// The four menu panels on their fixed geometry: frames, letters, titles, arrows, the buttons of a
// list, the mouse ranges, and the clearing of a panel back to its start-up look.
#include <string>
#include <vector>

#include "reader/menu/tests/menu_fixture.h"

namespace nk96::menu::test {
namespace {

using Panels = MenuScreen;

// Geometry as the panels are laid out on screen, written out rather than derived.
constexpr int kTitleX[5] = {0, 15, 24, 239, 454};
constexpr int kTitleY[5] = {0, 10, 105, 105, 105};
constexpr int kLetterX[5] = {0, 85, 11, 226, 441};  // panel 1: first letter, then + 154
constexpr int kArrowX[5] = {0, 0, 193, 408, 623};
constexpr int kUpArrowY = 121;
constexpr int kDownArrowY = 401;
constexpr int kSlotX[5] = {0, 17, 24, 239, 454};

struct Slot {
    int left, top, right, bottom;
};
Slot SlotAt(int panel, int k) {
    if (panel == 1) return {17 + 154 * k, 35, 17 + 154 * k + 144, 59};
    return {kSlotX[panel], 133 + 31 * k, kSlotX[panel] + 162, 133 + 31 * k + 22};
}
int LetterY(int panel, int k) {
    return panel == 1 ? 68 : 137 + 31 * k;
}
int LetterXAt(int panel, int k) {
    return panel == 1 ? kLetterX[1] + 154 * k : kLetterX[panel];
}

// A list of n entries at `level` from entry 2 on; odd entries carry an article number.
std::vector<Record> ListOf(uint8_t level, int n) {
    std::vector<Record> r{{1, "X", 0}};
    for (int i = 1; i <= n; ++i)
        r.push_back({level, "Eintrag " + std::to_string(i), static_cast<uint16_t>(i % 2 ? i : 0)});
    return r;
}

class PanelPixels : public Panels {
  protected:
    // Slot k of the panel shows entry e as a button over `before`: white outline, band of
    // 13 rows (blue left half, red right half), the centred name in 13 or 15.
    void expectButton(int panel, int k, uint16_t e, const Planes& before) {
        Slot s = SlotAt(panel, k);
        int width = s.right - s.left, height = s.bottom - s.top;
        std::string name(EntryName(Entry(e)).view());
        int ink = Entry(e).ArticleNumber != 0 ? 13 : 15;
        int nameX = s.left + (width - 8 * static_cast<int>(name.size())) / 2;
        int nameY = s.top + (height - 14) / 2;
        int bandTop = s.top + height / 2 - 6, bandBottom = bandTop + 12;
        for (int y = s.top; y <= s.bottom; ++y) {
            for (int x = s.left; x <= s.right; ++x) {
                int want;
                if (y >= bandTop && y <= bandBottom) {
                    want = x <= s.left + width / 2 ? 1 : 4;
                } else if (y == s.top || y == s.bottom || x == s.left || x == s.right) {
                    want = 15;
                } else {
                    want = pixelOf(before, x, y);
                }
                int cx = x - nameX, cy = y - nameY;
                if (cx >= 0 && cx < 8 * static_cast<int>(name.size()) && cy >= 0 && cy < 14 &&
                    ((glyphRow(static_cast<uint8_t>(name[cx / 8]), cy) >> (7 - cx % 8)) & 1))
                    want = ink;
                ASSERT_EQ(colour(x, y), want)
                    << "panel " << panel << " slot " << k << " at " << x << "," << y;
            }
        }
    }
    void expectSlotUntouched(int panel, int k, const Planes& before) {
        Slot s = SlotAt(panel, k);
        for (int y = s.top; y <= s.bottom; ++y)
            for (int x = s.left; x <= s.right; ++x)
                ASSERT_EQ(colour(x, y), pixelOf(before, x, y)) << panel << "/" << k;
    }
    static int pixelOf(const Planes& p, int x, int y) { return qt_test::pixel(p, x, y); }
};

TEST_F(PanelPixels, StartUpShowsFramesTheRootLettersAndEmptyPanels) {
    Planes before = planes();
    size_t freeBefore = dos::memAvail();
    StartUpPanels();

    for (int k = 0; k < 4; ++k) expectText(LetterXAt(1, k), 68, std::string(1, 'A' + k), 1, 7);
    for (int panel = 2; panel <= 4; ++panel) {
        for (int k = 0; k < 9; ++k) {
            expectPlain(LetterXAt(panel, k), LetterY(panel, k), 7);
            expectSlotUntouched(panel, k, before);
            ASSERT_NE(ButtonImages[panel][k], nullptr);
        }
        expectPlain(kArrowX[panel], kUpArrowY, 7);
        expectPlain(kArrowX[panel], kDownArrowY, 7);
        for (int c = 0; c < 20; ++c) expectPlain(kTitleX[panel] + 8 * c, kTitleY[panel], 7);
    }
    for (int k = 0; k < 4; ++k) expectSlotUntouched(1, k, before);

    // 27 images of 163 x 23 pixels: 4 bytes of header and 23 rows of 4 planes x 21 bytes.
    EXPECT_EQ(freeBefore - dos::memAvail(), 27u * (4 + 23 * 4 * 21));
    FreeButtonImages();
    EXPECT_EQ(dos::memAvail(), freeBefore);
}

TEST_F(PanelPixels, ListsFillTheSlotsWithButtonsLettersAndArrows) {
    struct Case {
        int panel, count;
        const char* title;
    };
    StartUpPanels();
    const Planes before = planes();
    for (Case c : {Case{2, 0, "Leer"}, Case{2, 9, "Neun"}, Case{2, 12, "Zwölf Einträge"},
                   Case{3, 5, "Mitte"}, Case{4, 10, "Rechts"}, Case{1, 4, "Quelltakt 96"}}) {
        SCOPED_TRACE(std::to_string(c.panel) + "/" + std::to_string(c.count));
        restore(before);
        PanelState = {};
        if (c.count == 0) {
            // No menu file gives an empty list (a list holds at least its first entry); this is
            // the window such a list would have.
            PanelState[c.panel] = {1, 0, 0};
            DrawButtons(platform::cp437::P(c.title), static_cast<uint8_t>(c.panel));
        } else {
            SetMenu(ListOf(static_cast<uint8_t>(c.panel), c.count));
            BuildPanelList(2, platform::cp437::P(c.title));
        }
        if (c.panel >= 2) DrawScrollMarks(static_cast<uint8_t>(c.panel));

        const int slots = c.panel == 1 ? 4 : 9;
        const int shown = std::min(c.count, slots);
        const PanelWindow& w = PanelState[c.panel];
        EXPECT_EQ(w.Count, c.count);
        EXPECT_EQ(w.First, 1);
        EXPECT_EQ(w.Last, shown);
        for (int k = 0; k < c.count; ++k) EXPECT_EQ(PanelLists[c.panel][k + 1], k + 2);

        expectText(kTitleX[c.panel], kTitleY[c.panel], platform::cp437::text(c.title), 1, 7);
        for (int k = 0; k < slots; ++k) {
            if (k < shown) {
                expectButton(c.panel, k, static_cast<uint16_t>(k + 2), before);
            } else {
                expectSlotUntouched(c.panel, k, before);
            }
        }
        if (c.panel >= 2) {
            for (int k = 0; k < 9; ++k) {
                if (k < shown) {
                    expectText(LetterXAt(c.panel, k), LetterY(c.panel, k), std::string(1, 'A' + k),
                               1, 7);
                } else {
                    expectPlain(LetterXAt(c.panel, k), LetterY(c.panel, k), 7);
                }
            }
            expectPlain(kArrowX[c.panel], kUpArrowY, 7);  // First = 1: nothing above
            if (c.count > 9) {
                expectText(kArrowX[c.panel], kDownArrowY, "\x19", 0, 7);
            } else {
                expectPlain(kArrowX[c.panel], kDownArrowY, 7);
            }
        }
    }
}

TEST_F(PanelPixels, ScrolledWindowShowsTheUpArrow) {
    StartUpPanels();
    SetMenu(ListOf(3, 12));
    BuildPanelList(2, "");
    PanelState[3].First = 4;
    PanelState[3].Last = 12;
    DrawScrollMarks(3);
    expectText(kArrowX[3], kUpArrowY, "\x18", 0, 7);
    expectPlain(kArrowX[3], kDownArrowY, 7);
    // Black up arrow back to the band colour when the window is at the top again.
    PanelState[3].First = 1;
    PanelState[3].Last = 9;
    DrawScrollMarks(3);
    expectPlain(kArrowX[3], kUpArrowY, 7);
    expectText(kArrowX[3], kDownArrowY, "\x19", 0, 7);
}

TEST_F(PanelPixels, LongNamesStayInsideTheirSlot) {
    StartUpPanels();
    // Twenty full blocks in panel 2 fill columns left + 1 .. left + 160, inside the outline
    // columns left and left + 162; in panel 1 the name is cut to the 18 characters it has room for.
    const std::string blocks = "████████████████████";
    SetMenu({{1, "X", 0}, {1, blocks, 4}, {2, blocks, 5}});
    BuildPanelList(3, "");
    Slot s = SlotAt(2, 0);
    const int row = s.top + 4;  // the name cell's top row, above the band
    EXPECT_EQ(colour(s.left, row), 15);
    for (int x = s.left + 1; x <= s.left + 160; ++x) ASSERT_EQ(colour(x, row), 13) << x;
    EXPECT_EQ(colour(s.left + 162, row), 15);

    Planes before = planes();
    BuildPanelList(2, "");
    Slot r = SlotAt(1, 0);
    for (int x = r.left; x <= r.left + 143; ++x) ASSERT_EQ(colour(x, r.top + 5), 13) << x;
    EXPECT_EQ(colour(r.left + 144, r.top + 5), 15);  // the outline
    for (int x = r.right + 1; x < SlotAt(1, 1).left; ++x)
        ASSERT_EQ(colour(x, r.top + 5), pixelOf(before, x, r.top + 5)) << x;
}

TEST_F(PanelPixels, ClearPanelLeavesThePanelAsAfterStartUp) {
    SetUpMouse(true);
    StartUpPanels();
    for (uint8_t panel = 2; panel <= 4; ++panel) {
        SCOPED_TRACE(panel);
        Planes startUp = planes();
        SetMenu(ListOf(panel, 12));
        const platform::PString title = platform::cp437::P("Übersicht der Kurse");
        BuildPanelList(2, title);
        SetMouseLimits(panel);
        DrawScrollMarks(panel);  // shows the cursor on the first button
        PanelState[panel].First = 3;
        PanelState[panel].Last = 11;
        screen::CursorOff();
        DrawButtons(platform::PString(), panel);
        DrawScrollMarks(panel);
        ASSERT_EQ(screen::CursorVisible, 1);

        ClearPanel(panel, title);
        EXPECT_EQ(screen::CursorVisible, 1);
        EXPECT_EQ(screen::CursorEnabled, 1);
        screen::CursorOff();
        EXPECT_TRUE(planes() == startUp);
    }
}

TEST_F(Panels, MouseLimitsConfineToThePanelAndStartOnItsFirstButton) {
    SetUpMouse(true);
    struct Case {
        uint8_t panel;
        int xmin, xmax, ymin, ymax, x, y;
    };
    for (Case c : {Case{1, 15, 625, 29, 63, 32, 50}, Case{2, 24, 205, 124, 412, 39, 148},
                   Case{3, 239, 420, 124, 412, 254, 148}, Case{4, 454, 635, 124, 412, 469, 148}}) {
        SetMouseLimits(c.panel);
        EXPECT_EQ(driver.minX(), c.xmin) << int(c.panel);
        EXPECT_EQ(driver.maxX(), c.xmax) << int(c.panel);
        EXPECT_EQ(driver.minY(), c.ymin) << int(c.panel);
        EXPECT_EQ(driver.maxY(), c.ymax) << int(c.panel);
        EXPECT_EQ(driver.x(), c.x) << int(c.panel);
        EXPECT_EQ(driver.y(), c.y) << int(c.panel);
        EXPECT_EQ(screen::MouseX, c.x);
        EXPECT_EQ(screen::MouseY, c.y);
    }
}

TEST_F(Panels, WithoutAMouseTheLimitsAreLeftAlone) {
    SetUpMouse(false);
    screen::MouseX = 7;
    SetMouseLimits(2);
    EXPECT_EQ(screen::MouseX, 7);
    EXPECT_EQ(driver.maxX(), 639);
}

TEST_F(Panels, ListsFollowTheDepthFirstTreeRule) {
    // The example tree: root 2, 7; under 2: 3, 4, 6; under 4: 5; under 7: 8.
    SetMenu({{1, "X", 0},
             {1, "A", 0},
             {2, "A1", 7},
             {2, "A2", 0},
             {3, "A2a", 8},
             {2, "A3", 9},
             {1, "B", 0},
             {2, "B1", 10}});
    struct Case {
        uint16_t start;
        uint8_t panel;
        std::vector<int> list;
    };
    for (const Case& c :
         {Case{2, 1, {2, 7}}, Case{3, 2, {3, 4, 6}}, Case{5, 3, {5}}, Case{8, 2, {8}}}) {
        BuildPanelList(c.start, "");
        const PanelWindow& w = PanelState[c.panel];
        ASSERT_EQ(w.Count, c.list.size()) << c.start;
        for (size_t i = 0; i < c.list.size(); ++i)
            EXPECT_EQ(PanelLists[c.panel][i + 1], c.list[i]) << c.start;
    }

    // A full table: the list of entries 2..150 ends after entry 150.
    std::vector<Record> full = ListOf(2, 149);
    SetMenu(full);
    BuildPanelList(2, "");
    EXPECT_EQ(PanelState[2].Count, 149);
    EXPECT_EQ(PanelLists[2][149], 150);
    EXPECT_EQ(PanelState[2].Last, 9);
}

TEST_F(PanelPixels, ListsWithoutAPanelOrBeyondItsSlotsStayInside) {
    StartUpPanels();
    // Levels 0 and 5 have no panel: nothing is built or drawn.
    Planes before = planes();
    SetMenu({{1, "X", 0}, {0, "Null", 0}, {5, "Fünf", 0}});
    BuildPanelList(2, "Titel");
    BuildPanelList(3, "Titel");
    EXPECT_TRUE(planes() == before);
    for (const PanelWindow& w : PanelState) EXPECT_EQ(w.Count, 0);

    // Six root entries: panel 1 has four slots, so the window is four wide.
    SetMenu(ListOf(1, 6));
    BuildPanelList(2, "");
    EXPECT_EQ(PanelState[1].Count, 6);
    EXPECT_EQ(PanelState[1].Last, 4);
    for (int k = 0; k < 4; ++k) expectButton(1, k, static_cast<uint16_t>(k + 2), before);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            bool inSlot = false;
            for (int k = 0; k < 4; ++k) {
                Slot s = SlotAt(1, k);
                inSlot |= x >= s.left && x <= s.right && y >= s.top && y <= s.bottom;
            }
            if (inSlot) continue;
            ASSERT_EQ(colour(x, y), pixelOf(before, x, y)) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace nk96::menu::test
