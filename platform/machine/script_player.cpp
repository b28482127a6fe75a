/*
 * Plays a loaded list of script steps into the keyboard buffer and mouse driver as program time
 * advances. run plays steps in a loop until one must wait: a Wait sets a due time, an Idle step
 * holds until setInputIdle(true), and each input event starts a settling phase. Settling ends when
 * the program has noticed the event and is idle again, or after a timeout. nextDeadline gives the
 * time a wait or settling timeout ends, so the caller can wake the player then.
 */
#include "platform/machine/script_player.h"

#include <iostream>
#include <variant>

#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/machine/run_end.h"

namespace platform {
namespace {

// After an input event the script goes on once the program has noticed it and is idle again,
// or this long after it noticed it (a program that keeps busy), or, if it never looks, after
// the last limit.
constexpr Micros kSettleAfterNotice = 100'000;
constexpr Micros kSettleUnnoticed = 5'000'000;

}  // namespace

// Replaces any earlier script and starts again from its first step, with no time wait pending.
void ScriptPlayer::load(std::vector<script::Step> steps) {
    steps_ = std::move(steps);
    pos_ = 0;
    loaded_ = true;
    due_ = 0;
}

void ScriptPlayer::run(Micros t, keyboard::Buffer& keys, mouse::Driver& mouse,
                       const TakeSnapshot& snap, const std::string& scriptName) {
    while (loaded_) {
        if (settling_) {
            // The observed flags were cleared when the event was played, so only a notice after it
            // counts here.
            bool noticed = keys.observed || mouse.observed;
            if (noticed && !observedAt_) observedAt_ = t;
            // Example: an event played at t=0 and noticed at t=30'000 by a program that never
            // idles finishes at 130'000; if it is never noticed, it finishes at 5'000'000.
            bool finished = noticed ? (inputIdle_ || t - *observedAt_ >= kSettleAfterNotice)
                                    : t - settleStart_ >= kSettleUnnoticed;
            if (!finished) return;
            settling_ = false;
        }
        if (pos_ >= steps_.size() || t < due_) return;
        const script::Step& step = steps_[pos_];
        bool input = false;
        if (auto* k = std::get_if<script::KeyPress>(&step.action)) {
            keys.push(k->key);
            input = true;
        } else if (auto* m = std::get_if<script::MouseMove>(&step.action)) {
            mouse.moveTo(m->x, m->y);
            // A mouse event counts as input only while a mouse driver is installed; otherwise the
            // step is played without settling.
            input = mouse.installed;
        } else if (auto* b = std::get_if<script::Button>(&step.action)) {
            mouse.setButton(b->button, b->down);
            input = mouse.installed;
        } else if (auto* h = std::get_if<script::KeyHold>(&step.action)) {
            if (h->down) {
                keys.push(h->key);
                // Pushed once, then marked held from t; a release does not settle, because input
                // is only set for a press.
                keys.hold(h->key, t);
            } else {
                keys.release(h->key);
            }
            input = h->down;
        } else if (auto* wh = std::get_if<script::Wheel>(&step.action)) {
            mouse.turnWheel(wh->notches);
            input = mouse.wheelOn();
        } else if (auto* w = std::get_if<script::Wait>(&step.action)) {
            // Milliseconds become microseconds: Wait 250 at t=1'000'000 sets due_ to 1'250'000.
            // The step is consumed here, and the due check above returns until then.
            due_ = t + w->ms * 1000;
        } else if (std::holds_alternative<script::Idle>(step.action)) {
            // Returning before ++pos_ keeps this step current, so the next run tries it again.
            if (!inputIdle_) return;  // runs again once the program waits for input
        } else if (auto* s = std::get_if<script::Snapshot>(&step.action)) {
            std::string err = snap(s->name);
            if (!err.empty()) std::cerr << scriptName << ":" << step.line << ": " << err << "\n";
        } else if (std::holds_alternative<script::Quit>(step.action)) {
            // Advanced before the throw, so this step counts as played.
            ++pos_;
            throw PowerOff{};
        }
        ++pos_;
        if (input) {
            work();
            keys.observed = false;
            mouse.observed = false;
            // inputIdle_ is cleared so that an idle report from before this event cannot end its
            // settling.
            observedAt_.reset();
            settling_ = true;
            settleStart_ = t;
            inputIdle_ = false;
        }
    }
}

std::optional<Micros> ScriptPlayer::nextDeadline(Micros t) const {
    if (!loaded_ || pos_ >= steps_.size()) return std::nullopt;
    // While settling, only the timeout is a deadline; the idle case arrives through setInputIdle.
    // An Idle step waiting for that gives nullopt.
    if (settling_)
        return observedAt_ ? *observedAt_ + kSettleAfterNotice : settleStart_ + kSettleUnnoticed;
    if (due_ > t) return due_;
    return std::nullopt;
}

}  // namespace platform
