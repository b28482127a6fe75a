#include "reader/menu/menu_navigation.h"

#include "platform/console/console.h"
#include "platform/core/cp437.h"
#include "reader/menu/menu_file.h"
#include "reader/menu/menu_panels.h"
#include "reader/screen/mouse_cursor.h"
#include "reader/viewer/viewer_commands.h"

namespace nk96::menu {

using platform::PString;
using namespace nk96::screen;

namespace {

constexpr uint8_t kEsc = 27;
constexpr uint8_t kCursorUp = 72;
constexpr uint8_t kCursorDown = 80;

// The panel shows its window one list position further up or down. The cursor is hidden for
// the redraw of the buttons, so the callback cannot draw it into the half-drawn buttons (and
// save them as its background); DrawScrollMarks shows it again where it was.
void ScrollUp(uint8_t panel) {
    PanelWindow& w = PanelState[panel];
    if (w.First <= 1) return;
    --w.First;
    --w.Last;
    CursorOff();
    DrawButtons(PString(), panel);
    DrawScrollMarks(panel);
}

void ScrollDown(uint8_t panel) {
    PanelWindow& w = PanelState[panel];
    if (w.Last >= w.Count) return;
    ++w.First;
    ++w.Last;
    CursorOff();
    DrawButtons(PString(), panel);
    DrawScrollMarks(panel);
}

// The mouse wheel, a modern mouse's extra: each notch scrolls the list by one position, as a
// click on an arrow zone does.
void WheelScroll(uint8_t panel) {
    for (int16_t n = TakeWheelMotion(); n != 0; n = static_cast<int16_t>(n > 0 ? n - 1 : n + 1)) {
        if (n > 0)
            ScrollDown(panel);
        else
            ScrollUp(panel);
    }
}

}  // namespace

void RunMenu(uint16_t a, uint16_t b, uint16_t c, const PString& title) {
    const PString ownTitle = title;
    CursorOff();
    uint16_t start = c != 0 ? c : b != 0 ? b : a != 0 ? a : 2;
    uint8_t level = Entry(start).Level;
    // A menu file whose root entry has no panel level has nothing to show.
    if (level < 1 || level > 4) {
        CursorOn(MouseX, MouseY);
        return;
    }
    BuildPanelList(start, ownTitle);
    if (MousePresent) SetMouseLimits(level);
    if (level >= 2) DrawScrollMarks(level);
    CursorOn(MouseX, MouseY);

    int16_t sel = kNoSelection;
    do {
        sel = WaitSelection(level);
        if (sel == kNoSelection || sel == kLeaveLevel) continue;
        uint16_t chosen = static_cast<uint16_t>(sel);
        const MenuEntry& entry = Entry(chosen);
        uint8_t subLevel = Entry(chosen + 1).Level;
        if (entry.ArticleNumber != 0) {
            PString articleTitle = ownTitle;
            articleTitle += platform::cp437::P(" - ");
            articleTitle += EntryName(entry);
            viewer::ShowArticle(a, b, c, articleTitle, entry.ArticleNumber);
        } else if (subLevel > entry.Level && subLevel <= 4) {
            // A sub-menu whose level has no panel (beyond 4) is not entered.
            uint16_t first = chosen + 1;
            if (a == 0) {
                a = first;
            } else if (b == 0) {
                b = first;
            } else {
                c = first;
            }
            RunMenu(a, b, c, EntryName(entry));
            if (c != 0) {
                c = 0;
            } else if (b != 0) {
                b = 0;
            } else if (a != 0) {
                a = 0;
            }
        }
        // An entry with neither article nor sub-menu does nothing.
    } while (!RightButtonDown() && sel != kLeaveLevel);

    if (MousePresent) {
        WaitRightRelease();
        CursorOff();
        if (level >= 2) SetMouseLimits(level - 1);
    }
    if (level != 1) ClearPanel(level, ownTitle);
}

int16_t WaitSelection(uint8_t panel) {
    int16_t r = kNoSelection;
    do {
        r = MouseSelect(panel);
        if (r == kNoSelection) r = KeySelect(panel);
        if (r == kNoSelection && MousePresent) WheelScroll(panel);
    } while (r == kNoSelection);
    return r;
}

int16_t MouseSelect(uint8_t panel) {
    if (RightButtonDown()) return kLeaveLevel;
    if (!LeftButtonDown()) return kNoSelection;
    WaitLeftRelease();
    // The click counts where the button was released.
    const PanelRect& p = PanelRects[panel];
    const PanelBorder& border = PanelBorders[panel];
    const PanelWindow& w = PanelState[panel];
    uint16_t x = MouseX;
    uint16_t y = MouseY;
    if (p.x + p.width - 3 - border.right <= x && x <= p.x + p.width) {
        if (y <= p.y + border.top + 18 && w.First > 1) {
            ScrollUp(panel);
            return kNoSelection;
        }
        if (y >= p.y + p.height - border.bottom - 18 && w.Last < w.Count) {
            ScrollDown(panel);
            return kNoSelection;
        }
    }
    for (int k = 0; k <= w.Last - w.First; ++k) {
        SlotRect r = SlotRectangle(panel, static_cast<uint8_t>(k));
        if (r.left <= x && x <= r.right && r.top <= y && y <= r.bottom) {
            return PanelLists[panel][w.First + k];
        }
    }
    return kNoSelection;
}

int16_t KeySelect(uint8_t panel) {
    if (!console::keyPressed()) return kNoSelection;
    uint8_t ch = console::readKey();
    if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 'a' + 'A');
    if (ch == kEsc) return kLeaveLevel;
    const PanelWindow& w = PanelState[panel];
    if (ch == 0) {
        uint8_t code = console::readKey();
        if (code == kCursorUp) {
            ScrollUp(panel);
        } else if (code == kCursorDown) {
            ScrollDown(panel);
        }
        return kNoSelection;
    }
    // Letters label the slots, not list positions: A is always the first visible button.
    uint8_t d = static_cast<uint8_t>(ch - 64);
    if (d >= 1 && d <= w.Last - w.First + 1) return PanelLists[panel][w.First + d - 1];
    return kNoSelection;
}

}  // namespace nk96::menu
