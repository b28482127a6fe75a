// Plays a script's input events into the keyboard and the mouse as program time passes. After
// each input event it waits until the program has noticed it and waits for input again.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/machine/script.h"

namespace keyboard {
class Buffer;
}
namespace mouse {
class Driver;
}

namespace platform {

class ScriptPlayer {
  public:
    // Where a script's snapshot goes: returns an error text or empty.
    using TakeSnapshot = std::function<std::string(const std::string& name)>;

    void load(std::vector<script::Step> steps);
    bool loaded() const { return loaded_; }
    // True when there is nothing left to play (also without a script).
    bool done() const { return !loaded_ || (pos_ >= steps_.size() && !settling_); }

    // The program polls for input (or stopped doing so): the player goes on when it idles.
    void setInputIdle(bool idle) { inputIdle_ = idle; }

    // Plays every step that is due at `now`; throws PowerOff for `quit`.
    void run(Micros now, keyboard::Buffer& keys, mouse::Driver& mouse, const TakeSnapshot& snap,
             const std::string& scriptName);
    // When the player wants to run next, if it waits for time to pass.
    std::optional<Micros> nextDeadline(Micros now) const;

  private:
    std::vector<script::Step> steps_;
    size_t pos_ = 0;
    bool loaded_ = false;
    Micros due_ = 0;         // time-based wait
    bool settling_ = false;  // an input event waits to be noticed
    Micros settleStart_ = 0;
    std::optional<Micros> observedAt_;
    bool inputIdle_ = false;
};

}  // namespace platform
