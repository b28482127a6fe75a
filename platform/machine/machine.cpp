#include "platform/machine/machine.h"

#include <algorithm>
#include <ctime>
#include <iostream>

#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/machine/printer_destination.h"
#include "platform/machine/run_end.h"
#include "platform/vga/vga_adapter.h"

namespace platform {
namespace {

// Polls in a row without work before the program counts as idle.
constexpr uint32_t kIdlePolls = 48;
// Program time one poll costs on the virtual clock.
constexpr Micros kPollStep = 2;
// A busy program that keeps asking for a key after its script is used up gets this much
// program time before a headless run ends.
constexpr Micros kBusyAfterScript = 60'000'000;

PcOptions pcOptions(const Options& o, Host& host) {
    PcOptions p;
    p.driveC = o.driveC;
    // A window or a terminal has someone watching, who gets the printout in their documents
    // folder when no printer is named.
    PrinterDestination printer = printerDestination(o, host.realTime(), std::time(nullptr));
    p.printer = printer.file;
    p.printerMakesFolder = printer.makeFolder;
    p.writeOverlay = true;  // programs never change their drive folder
    p.driveCWrites = o.driveCWrites;
    p.mouse = !o.noMouse;
    p.audio = &host.audio();  // the sound device plays through the host
    return p;
}

}  // namespace

Machine::Machine(const Options& options, Host& host)
    : options_(options),
      host_(host),
      errorStream_(&std::cerr),
      virtualClock_(!host.realTime()),
      realStart_(host.clock()),
      pc_(*this, pcOptions(options, host)) {
    if (!options.record.empty()) recorder_.open(options.record);
}

Machine::~Machine() {
    pc_.dos().finishPrinter();  // its last notices come while the machine still takes them
    recorder_.flush();
}

Micros Machine::now() const {
    return virtualClock_ ? virtualNow_ : host_.clock() - realStart_;
}

void Machine::addDeadlineSource(std::function<std::optional<Micros>()> next) {
    deadlineSources_.push_back(std::move(next));
}
void Machine::addServiceHook(std::function<void()> hook) {
    serviceHooks_.push_back(std::move(hook));
}

void Machine::loadScript(std::vector<script::Step> steps) {
    script_.load(std::move(steps));
}

void Machine::runScript() {
    script_.run(
        now(), pc_.keys(), pc_.mouse(), [this](const std::string& n) { return snapshot(n); },
        options_.script);
}

void Machine::service() {
    if (inService_) return;
    inService_ = true;
    struct Leave {
        bool& f;
        ~Leave() { f = false; }
    } leave{inService_};
    pumpHostEvents();
    runScript();
    followProgramMouse();
    pc_.mouse().deliver();
    for (auto& hook : serviceHooks_) hook();
    host_.audio().advance(now());
    presentIfDue();
}

std::optional<Micros> Machine::nextDeadline(PollKind kind) const {
    std::optional<Micros> best;
    auto consider = [&](Micros t) {
        if (!best || t < *best) best = t;
    };
    Micros t = now();
    if (auto d = script_.nextDeadline(t)) consider(*d);
    const vga::Adapter& a = const_cast<Pc&>(pc_).adapter();
    if (kind == PollKind::Retrace) {
        // The next change of the retrace bit: its start, or (inside the short pulse) a little
        // later, until it has ended.
        consider(a.inRetrace(t) ? t + 100 : a.nextRetrace(t));
    }
    // A key held down starts repeating after the typematic delay.
    const keyboard::Buffer& keys = const_cast<Pc&>(pc_).keys();
    if (keys.holding() && keys.heldSince() + keyboard::kTypematicDelay > t)
        consider(keys.heldSince() + keyboard::kTypematicDelay);
    for (auto& src : deadlineSources_)
        if (auto d = src()) consider(*d);
    if (!virtualClock_) {
        // A host that shows the text screen itself is given it only when it changed (see
        // presentIfDue); the cursor's blinking must not keep the machine from idling.
        bool due = host_.showsText()
                       ? a.mode() == vga::Mode::Text80x25 && a.generation() != frameGeneration_
                       : a.needsFrame(frameGeneration_, lastFrameTime_, t);
        if (due) consider(std::max(nextFrame_, t));
    }
    return best;
}

void Machine::idle(PollKind kind) {
    script_.setInputIdle(kind == PollKind::Input);
    runScript();
    if (g_idlePolls == 0) return;  // the script gave the program something to do
    bool waiting = kind == PollKind::Input && script_.done();
    if (waiting && virtualClock_) throw ScriptEnded{};
    // A terminal shows the latest screen before it may learn that no input will come (it then
    // leaves the screen for the note about the end of input).
    if (waiting && host_.showsText() && adapter().generation() != frameGeneration_) presentText();
    if (waiting && host_.inputEnded()) throw ScriptEnded{true};
    auto deadline = nextDeadline(kind);
    Micros t = now();
    if (virtualClock_) {
        // Nothing will change before the next deadline: jump there.
        virtualNow_ = std::max(t + kPollStep, deadline.value_or(t + 1000));
        service();
    } else {
        // Events wake the host at once; the cap only bounds how stale a missed deadline gets.
        Micros wait = deadline ? std::clamp<Micros>(*deadline - t, 0, 100'000) : 100'000;
        if (wait > 0) host_.waitEvent(wait);
        service();
    }
    // The program gets a round of polls to see what is new before it can idle again: a
    // deadline it polls for with several calls (a held key, say) is not passed over.
    g_idlePolls = 1;
    inputPolls_ = 0;
}

void Machine::poll(PollKind kind) {
    if (g_idlePolls == 0) inputPolls_ = 0;  // work since the last poll
    if (kind == PollKind::Input) ++inputPolls_;
    ++g_idlePolls;
    if (virtualClock_) virtualNow_ += kPollStep;
    service();
    if (virtualClock_ && kind == PollKind::Input) {
        // A busy program that keeps asking for a key (an animation) never idles; once its
        // script is used up it gets a minute of program time, then the run ends as for an
        // idle one, so that no headless run goes on for ever.
        if (!script_.done()) {
            scriptDoneAt_.reset();
        } else if (!scriptDoneAt_) {
            scriptDoneAt_ = now();
        } else if (now() - *scriptDoneAt_ > kBusyAfterScript) {
            throw ScriptEnded{};
        }
    }
    // Waiting for input means asking for it again and again: the polls of a retrace wait in a
    // paced loop do not make a program that then looks at the keyboard once an idle one.
    if (kind == PollKind::Input ? inputPolls_ >= kIdlePolls : g_idlePolls >= kIdlePolls) idle(kind);
}

void Machine::holdFinalScreen() {
    // At a DOS prompt the program's last screen stays on the monitor. A window therefore stays
    // open with it until the user presses a key, clicks or closes the window; terminals,
    // pipes and headless runs keep their output anyway.
    if (virtualClock_ || host_.showsText() || host_.takesTeletype()) return;
    host_.programEnded();
    keyboard::Buffer& keys = pc_.keys();
    keys.clear();
    keys.takePendingScan();
    try {
        while (keys.empty() && pc_.mouse().buttons() == 0) {
            g_idlePolls = kIdlePolls;
            poll(PollKind::Other);
        }
    } catch (const PowerOff&) {
    }
}

void Machine::waitForInput() {
    g_idlePolls = std::max(g_idlePolls, kIdlePolls - 1);
    inputPolls_ = std::max(inputPolls_, kIdlePolls);
    poll(PollKind::Input);
}

Micros Machine::delayTarget(Micros us) {
    Micros start = now();
    if (virtualClock_) return start + us;
    // A wait aims at a deadline on the program's clock. When the program asks for the next
    // wait soon after the last one ended (a paced loop), the time the host overslept the last
    // one is taken off this one: a busy machine shows fewer frames instead of stretching the
    // loop. A stall longer than the catch-up limit is lost rather than raced through.
    constexpr Micros kChainGap = 50'000;
    constexpr Micros kMaxCatchUp = 100'000;
    Micros late = 0;
    if (delayReturned_ && start - *delayReturned_ <= kChainGap)
        late = std::clamp<Micros>(*delayReturned_ - delayTarget_, 0, kMaxCatchUp);
    delayTarget_ = start + us - late;
    return delayTarget_;
}

void Machine::delay(Micros us) {
    work();
    Micros target = delayTarget(us);
    service();  // script commands due now may set the deadlines below
    while (now() < target) {
        if (virtualClock_) {
            auto d = nextDeadline(PollKind::Other);
            virtualNow_ = d && *d > virtualNow_ ? std::min(*d, target) : target;
            service();
        } else {
            service();
            Micros left = target - now();
            if (left > 0) host_.waitEvent(std::min<Micros>(left, 10'000));
        }
    }
    service();
    work();
    delayReturned_ = now();
}

}  // namespace platform
