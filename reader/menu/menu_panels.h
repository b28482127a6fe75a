// The four menu panels of the main screen: panel 1, the strip at the top with the root list in
// up to four buttons side by side; panels 2-4, three columns below it with up to nine buttons
// each and scroll arrows. Their fixed geometry, the list each one shows and its visible window,
// every drawing on a panel, and the confinement of the mouse to the active panel.
//
// Tables and per-panel state are indexed by panel number 1..4 (index 0 unused).
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/pstring.h"

namespace nk96::menu {

// Outer rectangle of a panel's frame.
struct PanelRect {
    uint16_t x, y, width, height;
};
// Widths of a panel's border band.
struct PanelBorder {
    uint8_t top, bottom, left, right;
};
// Button slots: the first slot's top-left corner, the slot's size (the slot spans
// x0..x0 + width, y0..y0 + height), the gap between slots below each other and side by side.
struct ButtonLayout {
    uint16_t x0, y0, width, height, verticalGap, horizontalGap;
};

inline constexpr std::array<PanelRect, 5> PanelRects = {{
    {0, 0, 0, 0},
    {5, 5, 630, 82},
    {5, 100, 200, 322},
    {220, 100, 200, 322},
    {435, 100, 200, 322},
}};
inline constexpr std::array<PanelBorder, 5> PanelBorders = {{
    {0, 0, 0, 0},
    {18, 18, 4, 4},
    {18, 4, 13, 13},
    {18, 4, 13, 13},
    {18, 4, 13, 13},
}};
inline constexpr std::array<ButtonLayout, 5> ButtonLayouts = {{
    {0, 0, 0, 0, 0, 0},
    {17, 35, 144, 24, 0, 10},
    {24, 133, 162, 22, 9, 0},
    {239, 133, 162, 22, 9, 0},
    {454, 133, 162, 22, 9, 0},
}};

// Slots per panel: 4 in panel 1, 9 in panels 2-4.
uint8_t SlotCount(uint8_t panel);
// Inclusive rectangle of slot k (0 = the first) of a panel.
struct SlotRect {
    uint16_t left, top, right, bottom;
};
SlotRect SlotRectangle(uint8_t panel, uint8_t k);

// The visible window of a panel's list: list positions First..Last are in the slots; Count is
// the list's length. After a list is built First = 1 and Last = min(Count, 9).
struct PanelWindow {
    uint8_t First = 0;
    uint8_t Last = 0;
    uint8_t Count = 0;
};

struct PanelData {
    // Entry numbers at list positions 1..150 (index 0 unused).
    std::array<std::array<uint8_t, 151>, 5> PanelLists{};
    std::array<PanelWindow, 5> PanelState{};
    // Images of the empty slots of panels 2-4, on the DOS heap from start-up to shutdown.
    std::array<std::array<uint8_t*, 9>, 5> ButtonImages{};
};
inline PanelData g_panels;
inline PanelData& panelData() {
    return g_panels;
}
// Forgets lists and windows and drops the image pointers (does not free them); for tests.
void ResetPanelData();

inline std::array<std::array<uint8_t, 151>, 5>& PanelLists = g_panels.PanelLists;
inline std::array<PanelWindow, 5>& PanelState = g_panels.PanelState;
inline std::array<std::array<uint8_t*, 9>, 5>& ButtonImages = g_panels.ButtonImages;

void DrawPanelFrames();
void SaveButtonImages();
void FreeButtonImages();
// Builds the list that starts at entry `start` in the panel of that entry's level and draws its
// title and buttons. The cursor must be hidden by the caller.
void BuildPanelList(uint16_t start, const platform::PString& title);
// Title (none when empty) and the buttons of list positions First..Last.
void DrawButtons(const platform::PString& title, uint8_t panel);
void DrawPanelLetters(uint8_t panel);
void DrawScrollMarks(uint8_t panel);
// Empties panel 2..4 again: title, letters and arrows erased, the empty slots put back.
void ClearPanel(uint8_t panel, const platform::PString& title);
// Confines the mouse to a panel and puts it on the panel's first slot (nothing without a mouse).
void SetMouseLimits(uint8_t panel);

}  // namespace nk96::menu
