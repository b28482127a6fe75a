// The mouse driver (interrupt 33h): functions 0 reset, 3 buttons and position, 4 set position,
// 7 and 8 ranges, 0x0C event callback, and the wheel extension of later DOS drivers: function
// 0x11 answers "WM" and switches the wheel on, after which function 3 returns in BH the
// notches turned since its last call (signed, positive towards the user). The callback runs at poll
// points only, outside the interrupt bracket, once per movement, never re-entered.
#pragma once

#include <cstdint>
#include <deque>

namespace mouse {

// AX = event mask, BX = buttons, CX = x, DX = y, as the driver passes them.
using Handler = void (*)(uint16_t mask, uint16_t buttons, uint16_t x, uint16_t y);

class Driver {
  public:
    // Present means a mouse driver is installed (--no-mouse starts without one).
    bool installed = true;

    // Driver functions.
    uint16_t reset();  // function 0: 0xFFFF when present, else 0
    uint16_t buttons() const { return buttons_; }
    uint16_t x() const { return x_; }
    uint16_t y() const { return y_; }
    void setPosition(int x, int y);             // function 4, clamped to the range
    void setHorizontalRange(int min, int max);  // function 7
    void setVerticalRange(int min, int max);    // function 8
    void setHandler(uint16_t mask, Handler h);  // function 0x0C

    // What the hardware reports (host events, scripts): a new position, already in the
    // driver's coordinates, and button changes.
    void moveTo(int x, int y);
    void setButton(int button, bool down);
    void turnWheel(int notches);
    bool wheelOn() const { return wheelOn_; }
    // Function 3's BH: the notches since the last call, at most one signed byte's worth.
    int8_t takeWheel();
    void enableWheel();  // function 0x11

    // Runs the callback for the movements that happened since the last poll point.
    void deliver();

    int minX() const { return minX_; }
    int maxX() const { return maxX_; }
    int minY() const { return minY_; }
    int maxY() const { return maxY_; }
    bool hasHandler() const { return handler_ != nullptr && (mask_ & 1); }

    // Set when the program looked at the mouse (function 3 or a callback run).
    bool observed = false;
    // Set when the program moved the mouse (function 4) or changed its range (7, 8): the
    // host's pointer is to follow. The machine clears it.
    bool movedByProgram = false;

  private:
    struct Move {
        uint16_t x, y, buttons;
    };
    uint16_t buttons_ = 0;
    uint16_t x_ = 0, y_ = 0;
    int minX_ = 0, maxX_ = 639, minY_ = 0, maxY_ = 479;
    uint16_t mask_ = 0;
    Handler handler_ = nullptr;
    std::deque<Move> pending_;
    bool inHandler_ = false;
    bool wheelOn_ = false;
    int wheel_ = 0;
};

Driver& driver();
void setDriver(Driver* d);

// The interrupt 33h calls, as a program makes them. Each is a poll point where it reads state.
struct Registers {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
};
void int33(Registers& r);
// Convenience for the usual calls.
uint16_t reset();        // AX after function 0
uint16_t buttonState();  // BX after function 3
void position(uint16_t& x, uint16_t& y);
void setPosition(uint16_t x, uint16_t y);
void setRange(uint16_t xmin, uint16_t xmax, uint16_t ymin, uint16_t ymax);
void setHandler(uint16_t mask, Handler h);
// Function 0x11: true when the driver has a wheel, which it reports from now on.
bool enableWheel();
// BH after function 3 (0 until the wheel is switched on); its BX is returned in `buttons`.
int8_t wheelState(uint16_t& buttons);

}  // namespace mouse
