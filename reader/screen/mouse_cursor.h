// The mouse: thin wrappers around the driver (interrupt 33h), the movement callback, and the
// reader's own software cursor, a 12x12 arrow drawn into the planar screen.
//
// The driver's own pointer is never shown. The cursor's reference point (MouseX, MouseY) is the
// pixel just above and left of the arrow's tip; the arrow covers MouseX + 1 .. MouseX + 12 and
// MouseY + 1 .. MouseY + 12, and the screen block beneath it (3 bytes x 12 rows per plane) is
// kept in CursorBackground while it is shown.
//
// At the end of the program the callback must be withdrawn: ShutDown calls RemoveMouseHandler
// after the screen has faded, so that no handler stays registered with the driver.
#pragma once

#include <cstdint>

namespace nk96::screen {

// The program-wide mouse and cursor state. Flags are bytes holding 0 or 1.
struct MouseCursorState {
    uint8_t MousePresent = 0;   // the driver answered the reset call
    uint8_t CursorVisible = 0;  // the arrow is on screen, CursorBackground holds what it covers
    uint8_t CursorEnabled = 0;  // driver movements may move the arrow
    uint16_t MouseX = 0;        // the reference point all hit tests use
    uint16_t MouseY = 0;
    // Colour per arrow pixel, 0 = transparent: CursorShape[i - 1][j - 1] is column i, row j.
    uint8_t CursorShape[12][12] = {};
    uint8_t CursorBackground[144] = {};  // layout of SaveCursorBlock
    uint8_t InMouseHandler = 0;          // set while MouseEventHandler (or a cursor operation) runs
    // Wheel notches (positive towards the user) that the button tests have read from the
    // driver and nobody has taken yet.
    int16_t WheelMotion = 0;
};

// The one instance; constant-initialised, so the named references below are valid at any time.
inline MouseCursorState g_mouseCursor;
inline MouseCursorState& mouseCursorState() {
    return g_mouseCursor;
}
// Back to the state at program start (hidden cursor, no mouse); for tests.
void ResetMouseCursorState();

// The fields under their own names, so the program reads `if (MousePresent) CursorEnabled = 0;`.
inline uint8_t& MousePresent = g_mouseCursor.MousePresent;
inline uint8_t& CursorVisible = g_mouseCursor.CursorVisible;
inline uint8_t& CursorEnabled = g_mouseCursor.CursorEnabled;
inline uint16_t& MouseX = g_mouseCursor.MouseX;
inline uint16_t& MouseY = g_mouseCursor.MouseY;
inline uint8_t (&CursorShape)[12][12] = g_mouseCursor.CursorShape;
inline uint8_t (&CursorBackground)[144] = g_mouseCursor.CursorBackground;
inline uint8_t& InMouseHandler = g_mouseCursor.InMouseHandler;
inline int16_t& WheelMotion = g_mouseCursor.WheelMotion;

// Driver wrappers.
// Function 0: true when a driver answers; then function 0x11 switches on the wheel of a driver
// that has one (a wheel is a modern mouse's extra: nothing else changes when there is none).
bool ResetMouse();
void SetMousePosition(uint16_t x, uint16_t y);                                   // function 4
void SetMouseRange(uint16_t xmin, uint16_t xmax, uint16_t ymin, uint16_t ymax);  // 7 and 8
bool LeftButtonDown();   // function 3, bit 0; false without a driver
bool RightButtonDown();  // function 3, bit 1; false without a driver
// The notches of WheelMotion, which then starts again from 0.
int16_t TakeWheelMotion();
void WaitLeftRelease();
void WaitRightRelease();
void InstallMouseHandler();  // function 0x0C, movement events only, to MouseEventHandler
void RemoveMouseHandler();   // function 0x0C with mask 0: the driver calls nothing any more

// The software cursor.
void InitCursorShape();
void CursorOn(uint16_t x, uint16_t y);    // shows the arrow at (x, y) unless it is visible
void CursorOff();                         // removes the arrow unless it is hidden
void MoveCursor(uint16_t x, uint16_t y);  // moves a visible arrow; a hidden one stays put
// The driver's callback: mask, buttons, x, y as the driver passes them in AX, BX, CX, DX.
void MouseEventHandler(uint16_t mask, uint16_t buttons, uint16_t x, uint16_t y);

}  // namespace nk96::screen
