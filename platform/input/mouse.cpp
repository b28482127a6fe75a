/*
 * Interrupt 33h mouse driver state, held in one global Driver that setDriver installs. int33 polls
 * input and then dispatches on AX to the Driver's methods; the convenience functions fill
 * Registers and go through int33. Host events arrive through moveTo, setButton and turnWheel.
 * moveTo queues a movement only when the clamped position changes and a handler with mask bit 0 is
 * set, and deliver drains that queue at poll points while interrupts are enabled. Wheel notches
 * count only after enableWheel, and function 3 takes them.
 */
#include "platform/input/mouse.h"

#include <algorithm>

#include "platform/core/runtime.h"

namespace mouse {
namespace {
Driver* g_driver = nullptr;
}

uint16_t Driver::reset() {
    // 0 in AX tells the program no driver is there.
    if (!installed) return 0;
    // The reset puts the pointer in the middle of the screen, opens the whole range, removes
    // the callback and forgets queued movements.
    minX_ = 0;
    maxX_ = 639;
    minY_ = 0;
    maxY_ = 479;
    x_ = 320;
    y_ = 240;
    handler_ = nullptr;
    mask_ = 0;
    pending_.clear();
    wheelOn_ = false;
    wheel_ = 0;
    return 0xFFFF;
}

void Driver::setPosition(int x, int y) {
    // x outside the range lands on its edge: 700 with the range 0..639 gives 639.
    x_ = static_cast<uint16_t>(std::clamp(x, minX_, maxX_));
    y_ = static_cast<uint16_t>(std::clamp(y, minY_, maxY_));
}

void Driver::setHorizontalRange(int min, int max) {
    // Bounds given in either order are swapped, so clamp always gets min <= max; the current
    // position is then re-clamped into the new range.
    if (min > max) std::swap(min, max);
    minX_ = min;
    maxX_ = max;
    setPosition(x_, y_);
}

void Driver::setVerticalRange(int min, int max) {
    if (min > max) std::swap(min, max);
    minY_ = min;
    maxY_ = max;
    setPosition(x_, y_);
}

void Driver::setHandler(uint16_t mask, Handler h) {
    mask_ = mask;
    handler_ = h;
    // Movements queued for the old handler are dropped, not passed to the new one.
    pending_.clear();
}

void Driver::moveTo(int x, int y) {
    uint16_t ox = x_, oy = y_;
    setPosition(x, y);
    // A move that clamping cancels, such as pushing past 639 at the right edge, queues nothing.
    if (x_ == ox && y_ == oy) return;
    // The buttons are recorded as they are at the moment of the move.
    if (hasHandler()) pending_.push_back({x_, y_, buttons_});
}

void Driver::setButton(int button, bool down) {
    // Button 0 is bit value 1 and button 1 is bit value 2, as function 3 reports them.
    uint16_t bit = static_cast<uint16_t>(1u << button);
    buttons_ = down ? (buttons_ | bit) : (buttons_ & ~bit);
}

void Driver::turnWheel(int notches) {
    // Turned before the program asked for the wheel, it is not counted.
    if (wheelOn_) wheel_ = std::clamp(wheel_ + notches, -128, 127);
}

int8_t Driver::takeWheel() {
    auto n = static_cast<int8_t>(wheel_);
    wheel_ = 0;
    return n;
}

void Driver::enableWheel() {
    wheelOn_ = true;
    wheel_ = 0;
}

void Driver::deliver() {
    // A handler that reaches deliver again returns at once, and with interrupts disabled the
    // movements stay queued for a later poll point.
    if (inHandler_ || !platform::interruptsEnabled()) return;
    inHandler_ = true;
    // hasHandler is checked again before each movement because a handler may replace or remove
    // itself.
    while (!pending_.empty() && hasHandler()) {
        Move m = pending_.front();
        pending_.pop_front();
        observed = true;
        // Mask 1 reports a movement event.
        handler_(1, m.buttons, m.x, m.y);
    }
    inHandler_ = false;
}

Driver& driver() {
    if (!g_driver) [[unlikely]]
        platform::noDevice("mouse driver");
    return *g_driver;
}
void setDriver(Driver* d) {
    g_driver = d;
}

void int33(Registers& r) {
    Driver& d = driver();
    platform::runtime().poll(platform::PollKind::Input);
    if (!d.installed) {
        // Without a driver, reset answers 0 in AX and every other function leaves the registers as
        // they were.
        if (r.ax == 0) r.ax = 0;
        return;
    }
    switch (r.ax) {
        case 0x0000:
            r.ax = d.reset();
            // BX reports two buttons.
            r.bx = 2;
            platform::work();
            break;
        case 0x0003: {
            d.observed = true;
            r.bx = d.buttons();
            r.cx = d.x();
            r.dx = d.y();
            if (d.wheelOn()) {
                int8_t n = d.takeWheel();
                // BL keeps the buttons and BH gets the notches: n = -2 puts 0xFE in BH.
                r.bx = static_cast<uint16_t>((r.bx & 0x00FF) | static_cast<uint8_t>(n) << 8);
                if (n != 0) platform::work();
            }
            break;
        }
        case 0x0004:
            // The int16_t casts read CX and DX as signed, so 0xFFFF means -1 and clamps to the
            // range's low edge.
            d.setPosition(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx));
            d.movedByProgram = true;
            platform::work();
            break;
        case 0x0007:
            d.setHorizontalRange(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx));
            d.movedByProgram = true;
            platform::work();
            break;
        case 0x0008:
            d.setVerticalRange(static_cast<int16_t>(r.cx), static_cast<int16_t>(r.dx));
            d.movedByProgram = true;
            platform::work();
            break;
        case 0x0011:
            d.enableWheel();
            r.ax = 0x574D;  // "WM"
            r.cx = 1;       // a wheel is there
            platform::work();
            break;
        default:
            break;
    }
}

uint16_t reset() {
    Registers r{0x0000};
    int33(r);
    return r.ax;
}

uint16_t buttonState() {
    Registers r{0x0003};
    int33(r);
    // Only BL is returned, so wheel notches in BH never show up as buttons.
    return driver().installed ? r.bx & 0x00FF : 0;
}

bool enableWheel() {
    Registers r{0x0011};
    int33(r);
    return driver().installed && r.ax == 0x574D;
}

int8_t wheelState(uint16_t& buttons) {
    Registers r{0x0003};
    int33(r);
    if (!driver().installed) {
        buttons = 0;
        return 0;
    }
    buttons = r.bx & 0x00FF;
    return static_cast<int8_t>(r.bx >> 8);
}

void position(uint16_t& x, uint16_t& y) {
    Registers r{0x0003};
    int33(r);
    x = r.cx;
    y = r.dx;
}

void setPosition(uint16_t x, uint16_t y) {
    Registers r{0x0004, 0, x, y};
    int33(r);
}

void setRange(uint16_t xmin, uint16_t xmax, uint16_t ymin, uint16_t ymax) {
    Registers r{0x0007, 0, xmin, xmax};
    int33(r);
    // The horizontal range is set first, then the vertical one, each a separate poll point.
    r = {0x0008, 0, ymin, ymax};
    int33(r);
}

void setHandler(uint16_t mask, Handler h) {
    // Function 0x0C takes the handler in ES:DX; here it is a plain function pointer.
    Driver& d = driver();
    // The poll here is of kind Other, not Input.
    platform::runtime().poll(platform::PollKind::Other);
    if (!d.installed) return;
    d.setHandler(mask, h);
    platform::work();
}

}  // namespace mouse
