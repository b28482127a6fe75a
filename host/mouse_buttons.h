// The mouse buttons as a host hands them to the PC. The programs poll the button state, so a
// click shorter than kMinPress (a touchpad's tap) is held down that long for them to see it;
// whatever comes after a release held back waits behind it, so the PC gets every event in order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

#include "host/host_interface.h"

namespace host {

class MouseButtons {
  public:
    static constexpr Micros kMinPress = 40'000;

    // Any event for the PC: passed on now, or behind a release held back.
    void emit(const Event& e, std::vector<Event>& out) {
        if (held_.empty())
            out.push_back(e);
        else
            held_.push_back({held_.back().due, e});
    }
    // Button 0 (left) or 1 (right) went down or up at time `t`; the state it is in already is
    // no change.
    void button(uint8_t b, bool down, Micros t, std::vector<Event>& out) {
        auto bit = static_cast<uint8_t>(1u << b);
        if (down == ((down_ & bit) != 0)) return;
        down_ = static_cast<uint8_t>(down ? down_ | bit : down_ & ~bit);
        Event ev{Event::Type::MouseButton};
        ev.button = b;
        ev.down = down;
        if (down) pressedAt_[b] = t;
        if (Micros due = pressedAt_[b] + kMinPress; !down && due > t)
            held_.push_back({held_.empty() ? due : std::max(due, held_.back().due), ev});
        else
            emit(ev, out);
    }
    // Lets go of the buttons held down: the host lost the focus, and their releases would never
    // come.
    void releaseAll(std::vector<Event>& out) {
        for (uint8_t b = 0; b < 2; ++b) {
            if (!(down_ & (1u << b))) continue;
            Event ev{Event::Type::MouseButton};
            ev.button = b;
            emit(ev, out);
        }
        down_ = 0;
    }
    // Hands over what was held back and is due at time `t`.
    void due(Micros t, std::vector<Event>& out) {
        while (!held_.empty() && held_.front().due <= t) {
            out.push_back(held_.front().event);
            held_.pop_front();
        }
    }
    // A wait of `timeout` from time `t`, cut short where something held back falls due.
    Micros wait(Micros t, Micros timeout) const {
        return held_.empty() ? timeout : std::min(timeout, held_.front().due - t);
    }

  private:
    struct Held {
        Micros due;
        Event event;
    };
    std::deque<Held> held_;
    uint8_t down_ = 0;
    Micros pressedAt_[2] = {};
};

}  // namespace host
