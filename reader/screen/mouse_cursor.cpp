#include "reader/screen/mouse_cursor.h"

#include <algorithm>

#include "platform/input/mouse.h"
#include "reader/screen/text_drawing.h"

namespace nk96::screen {

void ResetMouseCursorState() {
    g_mouseCursor = MouseCursorState{};
}

// --- Driver wrappers ---

bool ResetMouse() {
    if (mouse::reset() != 0xFFFF) return false;
    mouse::enableWheel();
    return true;
}

void SetMousePosition(uint16_t x, uint16_t y) {
    mouse::setPosition(x, y);
}

void SetMouseRange(uint16_t xmin, uint16_t xmax, uint16_t ymin, uint16_t ymax) {
    mouse::setRange(xmin, xmax, ymin, ymax);
}

namespace {

// Function 3. Its wheel count is kept: every call reads and clears it in the driver.
uint16_t ButtonState() {
    uint16_t buttons = 0;
    int8_t notches = mouse::wheelState(buttons);
    WheelMotion = static_cast<int16_t>(std::clamp(WheelMotion + notches, -1000, 1000));
    return buttons;
}

}  // namespace

bool LeftButtonDown() {
    return (ButtonState() & 1) != 0;
}

bool RightButtonDown() {
    return (ButtonState() & 2) != 0;
}

int16_t TakeWheelMotion() {
    ButtonState();
    int16_t n = WheelMotion;
    WheelMotion = 0;
    return n;
}

void WaitLeftRelease() {
    while (LeftButtonDown()) {
    }
}

void WaitRightRelease() {
    while (RightButtonDown()) {
    }
}

void InstallMouseHandler() {
    mouse::setHandler(0x0001, &MouseEventHandler);  // movement events only
}

void RemoveMouseHandler() {
    mouse::setHandler(0x0000, nullptr);
}

// --- The software cursor ---

namespace {

// Keeps the callback out while the main program shows, hides or moves the arrow: the callback
// returns at once while InMouseHandler is set, so it can never restore or save a block that
// the main program is halfway through. A movement arriving meanwhile is dropped; the next one
// brings the arrow to the driver's position.
class HandlerHeldOff {
  public:
    HandlerHeldOff() : previous_(InMouseHandler) { InMouseHandler = 1; }
    ~HandlerHeldOff() { InMouseHandler = previous_; }
    HandlerHeldOff(const HandlerHeldOff&) = delete;
    HandlerHeldOff& operator=(const HandlerHeldOff&) = delete;

  private:
    uint8_t previous_;
};

// Video offset of the saved block's top-left byte, in 16-bit arithmetic like every offset into
// the 64 KB window.
uint16_t BlockOffset() {
    return static_cast<uint16_t>((MouseY + 1) * 80 + (MouseX + 1) / 8);
}

void DrawShape() {
    for (uint16_t i = 1; i <= 12; ++i) {
        for (uint16_t j = 1; j <= 12; ++j) {
            uint8_t colour = CursorShape[i - 1][j - 1];
            if (colour != 0) {
                PutPlanarPixel(static_cast<uint16_t>(MouseX + i), static_cast<uint16_t>(MouseY + j),
                               colour);
            }
        }
    }
}

// The arrow, row by row from the top, columns 1..12 from the left; '#' is colour 10.
// clang-format off
constexpr const char* kArrow[12] = {
    "##..........",
    "####........",
    ".#####......",
    ".#######....",
    "..#######...",
    "..########..",
    "...###.###..",
    "...####..##.",
    "....###...#.",
    ".....###...#",
    ".......##...",
    ".........#..",
};
// clang-format on
constexpr uint8_t kArrowColour = 10;

void MoveCursorHeld(uint16_t x, uint16_t y) {
    if (!MousePresent || !CursorVisible) return;
    RestoreCursorBlock(CursorBackground, BlockOffset());
    MouseX = x;
    MouseY = y;
    SaveCursorBlock(CursorBackground, BlockOffset());
    DrawShape();
}

}  // namespace

void InitCursorShape() {
    for (auto& column : CursorShape) {
        for (uint8_t& pixel : column) pixel = 0;
    }
    for (uint8_t j = 1; j <= 12; ++j) {
        for (uint8_t i = 1; i <= 12; ++i) {
            if (kArrow[j - 1][i - 1] == '#') CursorShape[i - 1][j - 1] = kArrowColour;
        }
    }
}

void CursorOn(uint16_t x, uint16_t y) {
    if (!MousePresent || CursorVisible) return;
    HandlerHeldOff held;
    MouseX = x;
    MouseY = y;
    SaveCursorBlock(CursorBackground, BlockOffset());
    DrawShape();
    CursorVisible = 1;
}

void CursorOff() {
    if (!MousePresent || !CursorVisible) return;
    HandlerHeldOff held;
    RestoreCursorBlock(CursorBackground, BlockOffset());
    CursorVisible = 0;
}

void MoveCursor(uint16_t x, uint16_t y) {
    HandlerHeldOff held;
    MoveCursorHeld(x, y);
}

void MouseEventHandler(uint16_t mask, uint16_t buttons, uint16_t x, uint16_t y) {
    (void)mask;
    (void)buttons;
    if (InMouseHandler) return;  // the movement is dropped
    InMouseHandler = 1;
    if (CursorEnabled) MoveCursorHeld(x, y);
    InMouseHandler = 0;
}

}  // namespace nk96::screen
