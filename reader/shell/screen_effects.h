// The article viewer's text window: it lives in the video memory below the visible screen and
// is brought into view by moving the display start address, sliding or at once (FastWindow).
// The shutdown fades are in screen_fades.h.
#pragma once

#include <array>
#include <cstdint>

namespace nk96::shell {

constexpr uint16_t kWindowStripSize = 3360;       // video rows 440..481 of one plane
constexpr uint16_t kWindowBackgroundSize = 9680;  // video rows 319..439 of one plane
// What OpenTextWindow takes from the heap.
constexpr uint32_t kTextWindowMemory = 4 * (kWindowStripSize + kWindowBackgroundSize);

// The save buffers of an open text window, index 1..4 = plane 0..3 (index 0 unused). They are
// heap blocks, held from OpenTextWindow to CloseTextWindow.
struct TextWindowBuffers {
    std::array<uint8_t*, 5> WindowStrip{};
    std::array<uint8_t*, 5> WindowBackground{};
};
extern TextWindowBuffers TextWindow;

// Forgets the buffers without releasing them (each test starts with a fresh heap).
void ResetTextWindow();

// Saves video rows 319..481 and brings the window area into view. The caller has removed the
// mouse cursor and cleared CursorEnabled. Leaves the drawing colour at 15 (slide) or 8
// (FastWindow).
void OpenTextWindow();
// Takes the window away, restores video rows 319..481 and display start 0, releases the buffers.
// Must follow an OpenTextWindow.
void CloseTextWindow();

}  // namespace nk96::shell
