/*
 * Lays out, fills and empties the four menu panels from fixed geometry tables, with per-panel
 * lists, visible windows and saved slot images held in the shared panel data. Start-up draws the
 * frames first and then saves the empty slots of panels 2-4, so those images show an empty slot.
 * BuildPanelList fills a panel's list and window from the menu table and draws it. DrawButtons and
 * DrawScrollMarks redraw it after a scroll, and ClearPanel restores the saved slots when a level
 * is left. Drawing steps switch off the mouse callback's cursor moves while the graphics library
 * works.
 */
#include "reader/menu/menu_panels.h"

#include <algorithm>
#include <span>

#include "platform/dos/dos_system.h"
#include "platform/gfx/graph.h"
#include "reader/menu/menu_file.h"
#include "reader/screen/frames.h"
#include "reader/screen/mouse_cursor.h"
#include "reader/screen/text_drawing.h"

namespace nk96::menu {

using platform::PString;
using namespace nk96::screen;

void ResetPanelData() {
    g_panels = PanelData{};
}

uint8_t SlotCount(uint8_t panel) {
    return panel == 1 ? 4 : 9;
}

// Panel 1 slots run side by side, the others top to bottom. For example, panel 1 slot 2 has left =
// 17 + 2*(144+10) = 325 and spans 325..469 by 35..59. Panel 2 slot 8 has top = 133 + 8*(22+9) =
// 381 and spans 24..186 by 381..403.
SlotRect SlotRectangle(uint8_t panel, uint8_t k) {
    const ButtonLayout& b = ButtonLayouts[panel];
    SlotRect r{};
    if (panel == 1) {
        r.left = static_cast<uint16_t>(b.x0 + k * (b.width + b.horizontalGap));
        r.top = b.y0;
    } else {
        r.left = b.x0;
        r.top = static_cast<uint16_t>(b.y0 + k * (b.height + b.verticalGap));
    }
    r.right = static_cast<uint16_t>(r.left + b.width);
    r.bottom = static_cast<uint16_t>(r.top + b.height);
    return r;
}

namespace {

bool IsPanel(uint8_t panel) {
    return panel >= 1 && panel <= 4;
}

struct Point {
    uint16_t x, y;
};

// Example for panel 2: x = 5 + 13 + 6 = 24, y = 100 + 18/2 - 4 = 105.
Point TitlePosition(uint8_t panel) {
    const PanelRect& p = PanelRects[panel];
    const PanelBorder& b = PanelBorders[panel];
    return {static_cast<uint16_t>(p.x + b.left + 6), static_cast<uint16_t>(p.y + b.top / 2 - 4)};
}

// Panel 1 letters sit under each button's middle, at x = 85 + 154k, y = 68. Panels 2-4 put them in
// the left border beside each slot, at x = 11, y = 137 + 31k.
Point LetterPosition(uint8_t panel, uint8_t k) {
    const PanelRect& p = PanelRects[panel];
    const PanelBorder& b = PanelBorders[panel];
    const ButtonLayout& l = ButtonLayouts[panel];
    if (panel == 1) {
        return {static_cast<uint16_t>(l.x0 + l.width / 2 - 4 + k * (l.width + l.horizontalGap)),
                static_cast<uint16_t>(p.y + p.height - 3 - b.bottom / 2 - 7)};
    }
    return {static_cast<uint16_t>(p.x + b.left / 2),
            static_cast<uint16_t>(l.y0 + l.height / 2 - 7 + k * (l.height + l.verticalGap))};
}

// For panel 2 the arrows are at x = 193, with the up arrow at y = 121 and the down arrow at y =
// 401.
uint16_t ArrowX(uint8_t panel) {
    const PanelRect& p = PanelRects[panel];
    return static_cast<uint16_t>(p.x + p.width - 2 - PanelBorders[panel].right / 2 - 4);
}
uint16_t UpArrowY(uint8_t panel) {
    return static_cast<uint16_t>(PanelRects[panel].y + PanelBorders[panel].top + 3);
}
uint16_t DownArrowY(uint8_t panel) {
    const PanelRect& p = PanelRects[panel];
    return static_cast<uint16_t>(p.y + p.height - PanelBorders[panel].bottom - 3 - 14);
}

PString Character(uint8_t c) {
    PString s;
    s += static_cast<char>(c);
    return s;
}

constexpr uint8_t kUpArrow = 0x18;
constexpr uint8_t kDownArrow = 0x19;

void DrawArrows(uint8_t panel, uint16_t upColour, uint16_t downColour) {
    DrawText(ArrowX(panel), UpArrowY(panel), upColour, Character(kUpArrow));
    DrawText(ArrowX(panel), DownArrowY(panel), downColour, Character(kDownArrow));
}

// Every slot of a panel has the same size, so slot 0's image size serves for all nine.
uint16_t ImageBytes(uint8_t panel) {
    SlotRect r = SlotRectangle(panel, 0);
    return gfx::imageSize(r.left, r.top, r.right, r.bottom);
}

// Keeps the drawing of the graphics library away from the mouse callback.
void DisableCursorMoves() {
    if (MousePresent) CursorEnabled = 0;
}
void EnableCursorMoves() {
    if (MousePresent) CursorEnabled = 1;
}

}  // namespace

void DrawPanelFrames() {
    DisableCursorMoves();
    for (uint8_t panel = 1; panel <= 4; ++panel) {
        const PanelRect& p = PanelRects[panel];
        const PanelBorder& b = PanelBorders[panel];
        DrawFrame(p.x, p.y, p.width, p.height, b.top, b.bottom, b.left, b.right);
    }
    // Only panel 1 gets its letters here. Panels 2-4 get letters once a list is shown in them.
    DrawPanelLetters(1);
    EnableCursorMoves();
}

// This must run after DrawPanelFrames, because these images are what ClearPanel puts back to empty
// a slot.
void SaveButtonImages() {
    DisableCursorMoves();
    for (uint8_t panel = 2; panel <= 4; ++panel) {
        for (uint8_t k = 0; k < 9; ++k) {
            SlotRect r = SlotRectangle(panel, k);
            uint16_t size = gfx::imageSize(r.left, r.top, r.right, r.bottom);
            auto* image = static_cast<uint8_t*>(dos::allocate(size));
            ButtonImages[panel][k] = image;
            gfx::getImage(r.left, r.top, r.right, r.bottom, std::span<uint8_t>(image, size));
        }
    }
    EnableCursorMoves();
}

void FreeButtonImages() {
    for (uint8_t panel = 2; panel <= 4; ++panel) {
        // FreeButtonImages passes the same size SaveButtonImages allocated, since all slots of a
        // panel are equal.
        uint16_t size = ImageBytes(panel);
        for (uint8_t*& image : ButtonImages[panel]) {
            // Only what was taken: a start-up that ended early has nothing to give back.
            if (image != nullptr) dos::free(image, size);
            image = nullptr;
        }
    }
}

void BuildPanelList(uint16_t start, const PString& title) {
    uint8_t level = Entry(start).Level;
    // A list whose level has no panel (a menu file that breaks the tree's rules) is not shown.
    if (!IsPanel(level)) return;
    PanelWindow& w = PanelState[level];
    w.Count = 0;
    // This collects the entries of this level until one with a lower, zero or out-of-range level
    // ends the list. Deeper entries belong to sub-menus and are skipped. With levels 2:2, 3:3,
    // 4:2, 5:1 and start 2, the list is {2, 4} and Count is 2.
    for (uint16_t i = start; Entry(i).Level >= level && Entry(i).Level <= 4; ++i) {
        if (Entry(i).Level == level) {
            ++w.Count;
            // Entry numbers go up to 150, so they fit in a byte.
            PanelLists[level][w.Count] = static_cast<uint8_t>(i);
        }
    }
    w.First = 1;
    // The window is as wide as the panel has slots: nine, and four in panel 1, where a well-formed
    // menu file never has more than four entries.
    w.Last = std::min(w.Count, SlotCount(level));
    DrawButtons(title, level);
}

void DrawButtons(const PString& title, uint8_t panel) {
    if (!IsPanel(panel)) return;
    if (!title.empty()) {
        Point t = TitlePosition(panel);
        DrawText(t.x, t.y, 1, title);
    }
    const ButtonLayout& l = ButtonLayouts[panel];
    const PanelWindow& w = PanelState[panel];
    gfx::setLineStyle(gfx::SolidLn, 0, gfx::NormWidth);
    for (int k = w.First; k <= w.Last; ++k) {
        const MenuEntry& e = Entry(PanelLists[panel][k]);
        // List position k is drawn in slot k - First, so after one scroll down position 2 lands in
        // slot 0.
        SlotRect r = SlotRectangle(panel, static_cast<uint8_t>(k - w.First));
        // A 12-pixel band runs across the slot's middle, left half in colour 1 and right half in
        // colour 4.
        uint16_t bandTop = static_cast<uint16_t>(r.top + l.height / 2 - 6);
        uint16_t bandBottom = static_cast<uint16_t>(r.top + l.height / 2 + 6);
        gfx::setColor(15);
        gfx::rectangle(r.left, r.top, r.right, r.bottom);
        gfx::setFillStyle(gfx::SolidFill, 1);
        gfx::bar(r.left, bandTop, r.left + l.width / 2, bandBottom);
        gfx::setFillStyle(gfx::SolidFill, 4);
        gfx::bar(r.left + l.width / 2 + 1, bandTop, r.right, bandBottom);
        PString name = EntryName(e);
        // A name wider than the slot (over 18 characters in panel 1) is cut to the slot, so
        // that it neither spills into the next button nor survives the clearing of the panel.
        name.setSize(std::min<uint8_t>(name.size(), static_cast<uint8_t>(l.width / 8)));
        // Entries that open an article get colour 13, sub-menus get colour 15.
        uint16_t colour = e.ArticleNumber != 0 ? 13 : 15;
        // The name is centred in the slot. A 5-character name in panel 2 starts at left + (162 -
        // 40)/2 = left + 61, and 4 pixels below the slot's top.
        DrawText(static_cast<uint16_t>(r.left + (l.width - 8 * name.size()) / 2),
                 static_cast<uint16_t>(r.top + (l.height - 14) / 2), colour, name);
    }
}

void DrawPanelLetters(uint8_t panel) {
    uint8_t letters = 0;
    if (panel == 1) {
        letters = 4;  // whatever the list holds
    } else if (IsPanel(panel)) {
        // Only filled slots are labelled, so a 3-entry list shows the letters A-C.
        letters = std::min<uint8_t>(PanelState[panel].Count, 9);
    }
    for (uint8_t k = 0; k < letters; ++k) {
        Point p = LetterPosition(panel, k);
        DrawText(p.x, p.y, 1, Character(static_cast<uint8_t>('A' + k)));
    }
}

void DrawScrollMarks(uint8_t panel) {
    if (!IsPanel(panel)) return;
    CursorOff();
    DisableCursorMoves();
    const PanelWindow& w = PanelState[panel];
    // Each arrow is drawn in colour 0 while there is more list in its direction and in colour 7
    // when there is none.
    DrawArrows(panel, w.First > 1 ? 0 : 7, w.Last < w.Count ? 0 : 7);
    DrawPanelLetters(panel);
    EnableCursorMoves();
    CursorOn(MouseX, MouseY);
}

void ClearPanel(uint8_t panel, const PString& title) {
    // Panel 1 is never cleared, since it holds the root list for the whole run.
    if (panel < 2 || panel > 4) return;
    CursorOff();
    DisableCursorMoves();
    Point t = TitlePosition(panel);
    // This redraws the same title, letters and arrows in colour 7, covering the pixels that
    // drawing them in other colours set.
    DrawText(t.x, t.y, 7, title);
    for (uint8_t k = 0; k < 9; ++k) {
        Point p = LetterPosition(panel, k);
        DrawText(p.x, p.y, 7, Character(static_cast<uint8_t>('A' + k)));
    }
    DrawArrows(panel, 7, 7);
    uint16_t size = ImageBytes(panel);
    for (uint8_t k = 0; k < 9; ++k) {
        // A null image means start-up ended before that slot was saved, so the slot is left as it
        // is.
        if (ButtonImages[panel][k] == nullptr) continue;
        SlotRect r = SlotRectangle(panel, k);
        gfx::putImage(r.left, r.top, std::span<const uint8_t>(ButtonImages[panel][k], size),
                      gfx::CopyPut);
    }
    EnableCursorMoves();
    CursorOn(MouseX, MouseY);
}

void SetMouseLimits(uint8_t panel) {
    if (!MousePresent || !IsPanel(panel)) return;
    const PanelRect& p = PanelRects[panel];
    const PanelBorder& b = PanelBorders[panel];
    const ButtonLayout& l = ButtonLayouts[panel];
    // Panels 2-4 reach to their outer right edge, over the arrow zone in the right border.
    uint16_t extra = panel == 1 ? 0 : b.right + 6;
    // For panel 2 the range is x 24..205, reaching into the arrow zone, and y 124..412. For panel
    // 1 it is x 15..625 and y 29..63.
    SetMouseRange(static_cast<uint16_t>(p.x + b.left + 6),
                  static_cast<uint16_t>(p.x + p.width - b.right - 6 + extra),
                  static_cast<uint16_t>(p.y + b.top + 6),
                  static_cast<uint16_t>(p.y + p.height - b.bottom - 6));
    // The cursor starts 15 pixels inside the first slot, at (39, 148) in panel 2.
    MouseX = static_cast<uint16_t>(l.x0 + 15);
    MouseY = static_cast<uint16_t>(l.y0 + 15);
    SetMousePosition(MouseX, MouseY);
}

}  // namespace nk96::menu
