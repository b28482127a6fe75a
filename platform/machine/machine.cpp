#include "platform/machine/machine.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "host/headless/headless_host.h"
#include "platform/console/console.h"
#include "platform/dos/dos_system.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/machine/snapshot.h"
#include "platform/vga/vga_adapter.h"

namespace platform {
namespace {

Machine* g_machine = nullptr;
HostFactory g_windowFactory = nullptr;
HostFactory g_terminalFactory = nullptr;

// Polls in a row without work before the program counts as idle.
constexpr uint32_t kIdlePolls = 48;
// Program time one poll costs on the virtual clock.
constexpr Micros kPollStep = 2;
// After an input event the script goes on once the program has noticed it and is idle again,
// or this long after it noticed it (a program that keeps busy), or, if it never looks, after
// the last limit.
constexpr Micros kSettleAfterNotice = 100'000;
constexpr Micros kSettleUnnoticed = 5'000'000;
// A recording keeps one mouse position per this much time of continuous movement.
constexpr Micros kMoveRecordInterval = 50'000;
constexpr Micros kBusyAfterScript = 60'000'000;

// Ends a run that cannot go on: a headless script used up (or, with `stdinEnded`, the input of
// a pipe at its end) while the program waits for input.
struct ScriptEnded {
    bool stdinEnded = false;
};
// The window was closed or the script said quit: the PC is switched off.
struct PowerOff {};

}  // namespace

void setWindowHostFactory(HostFactory f) {
    g_windowFactory = f;
}
void setTerminalHostFactory(HostFactory f) {
    g_terminalFactory = f;
}

Machine& machine() {
    return *g_machine;
}

Machine::Machine(const Options& options, std::unique_ptr<host::Host> host)
    : options_(options),
      host_(std::move(host)),
      virtualClock_(!host_->realTime()),
      adapter_(std::make_unique<vga::Adapter>()),
      keys_(std::make_unique<keyboard::Buffer>()),
      mouse_(std::make_unique<mouse::Driver>()),
      dos_(std::make_unique<dos::System>(dos::SystemOptions{options.driveC, options.printer})) {
    realStart_ = host_->clock();
    mouse_->installed = !options.noMouse;
    vga::setAdapter(adapter_.get());
    keyboard::setBuffer(keys_.get());
    mouse::setDriver(mouse_.get());
    dos::setSystem(dos_.get());
    console::reset();
    adapter_->setMode(vga::Mode::Text80x25);
    if (!options.record.empty()) {
        recordFile_.reset(std::fopen(options.record.c_str(), "w"));
        if (recordFile_) std::fputs("# recorded input\n", recordFile_.get());
    }
    g_machine = this;
    setRuntime(this);
}

Machine::~Machine() {
    if (recordFile_) flushMove();
    setRuntime(nullptr);
    g_machine = nullptr;
    vga::setAdapter(nullptr);
    keyboard::setBuffer(nullptr);
    mouse::setDriver(nullptr);
    dos::setSystem(nullptr);
}

Micros Machine::now() const {
    return virtualClock_ ? virtualNow_ : host_->clock() - realStart_;
}

void Machine::addDeadlineSource(std::function<std::optional<Micros>()> next) {
    deadlineSources_.push_back(std::move(next));
}
void Machine::addServiceHook(std::function<void()> hook) {
    serviceHooks_.push_back(std::move(hook));
}

void Machine::loadScript(std::vector<script::Step> steps) {
    script_ = std::move(steps);
    scriptPos_ = 0;
    hasScript_ = true;
    scriptDue_ = 0;
}

std::string Machine::snapshot(const std::string& name) {
    return writeSnapshot(options_.snapshots, name, *adapter_, now());
}

void Machine::record(const std::string& line) {
    if (!recordFile_) return;
    Micros t = now();
    if (line.rfind("mouse ", 0) == 0) {
        // A moving mouse reports many positions a second: the recording keeps the last one of
        // every short stretch, and the one before any other event.
        if (!pendingMove_.empty() && t - pendingSince_ >= kMoveRecordInterval) flushMove();
        if (pendingMove_.empty()) pendingSince_ = t;
        pendingMove_ = line;
        pendingMoveAt_ = t;
        return;
    }
    flushMove();
    writeRecord(line, t);
}

void Machine::flushMove() {
    if (pendingMove_.empty()) return;
    writeRecord(pendingMove_, pendingMoveAt_);
    pendingMove_.clear();
}

void Machine::writeRecord(const std::string& line, Micros t) {
    // A script's wait is at most a day long.
    constexpr Micros kMaxWaitMs = 86'400'000;
    for (Micros ms = (t - lastRecorded_) / 1000; ms > 0;) {
        Micros chunk = std::min(ms, kMaxWaitMs);
        std::fprintf(recordFile_.get(), "wait %lld\n", static_cast<long long>(chunk));
        ms -= chunk;
        lastRecorded_ += chunk * 1000;
    }
    std::fprintf(recordFile_.get(), "%s\n", line.c_str());
    std::fflush(recordFile_.get());
}

void Machine::pumpHostEvents() {
    events_.clear();
    host_->pollEvents(events_);
    for (const host::Event& e : events_) {
        switch (e.type) {
            case host::Event::Type::Key:
                // A key the full buffer refuses (the PC beeps) never reached the program.
                if (keys_->push({e.ch, e.scan})) record(script::describe({e.ch, e.scan}));
                if (e.down) keys_->hold({e.ch, e.scan}, now());
                break;
            case host::Event::Type::KeyRelease:
                keys_->release({e.ch, e.scan});
                break;
            case host::Event::Type::Wheel:
                mouse_->turnWheel(e.wheel);
                if (mouse_->wheelOn()) record("wheel " + std::to_string(e.wheel));
                break;
            case host::Event::Type::MouseMove: {
                // The monitor shows video memory from the display start on: the driver works in
                // video rows.
                int row0 = pointerRow0();
                int y = e.y + row0;
                uint16_t oldX = mouse_->x(), oldY = mouse_->y();
                mouse_->moveTo(e.x, y);
                // A move that leaves the driver where it was (at the edge of its range) is none.
                if (mouse_->x() != oldX || mouse_->y() != oldY)
                    record("mouse " + std::to_string(mouse_->x()) + " " +
                           std::to_string(mouse_->y()));
                // Held back by the range: the host's pointer goes where the cursor stays.
                if (mouse_->installed && (mouse_->x() != e.x || mouse_->y() != y))
                    host_->movePointer(mouse_->x(), mouse_->y() - row0, true);
                break;
            }
            case host::Event::Type::MouseButton:
                mouse_->setButton(e.button, e.down);
                record(std::string(e.down ? "down " : "up ") + (e.button ? "right" : "left"));
                break;
            case host::Event::Type::Quit:
                record("quit");
                throw PowerOff{};
        }
        work();
    }
}

int Machine::pointerRow0() const {
    return adapter_->mode() == vga::Mode::Planar16 ? adapter_->displayStart() / 80 : 0;
}

void Machine::followProgramMouse() {
    if (!mouse_->movedByProgram) return;
    mouse_->movedByProgram = false;
    if (mouse_->installed) host_->movePointer(mouse_->x(), mouse_->y() - pointerRow0(), false);
}

void Machine::runScript() {
    while (hasScript_) {
        Micros t = now();
        if (settling_) {
            bool noticed = keys_->observed || mouse_->observed;
            if (noticed && !observedAt_) observedAt_ = t;
            bool done = noticed ? (inputIdle_ || t - *observedAt_ >= kSettleAfterNotice)
                                : t - settleStart_ >= kSettleUnnoticed;
            if (!done) return;
            settling_ = false;
        }
        if (scriptPos_ >= script_.size() || t < scriptDue_) return;
        const script::Step& step = script_[scriptPos_];
        bool input = false;
        if (auto* k = std::get_if<script::KeyPress>(&step.action)) {
            keys_->push(k->key);
            input = true;
        } else if (auto* m = std::get_if<script::MouseMove>(&step.action)) {
            mouse_->moveTo(m->x, m->y);
            input = mouse_->installed;
        } else if (auto* b = std::get_if<script::Button>(&step.action)) {
            mouse_->setButton(b->button, b->down);
            input = mouse_->installed;
        } else if (auto* h = std::get_if<script::KeyHold>(&step.action)) {
            if (h->down) {
                keys_->push(h->key);
                keys_->hold(h->key, t);
            } else {
                keys_->release(h->key);
            }
            input = h->down;
        } else if (auto* wh = std::get_if<script::Wheel>(&step.action)) {
            mouse_->turnWheel(wh->notches);
            input = mouse_->wheelOn();
        } else if (auto* w = std::get_if<script::Wait>(&step.action)) {
            scriptDue_ = t + w->ms * 1000;
        } else if (std::holds_alternative<script::Idle>(step.action)) {
            if (!inputIdle_) return;  // runs again once the program waits for input
        } else if (auto* s = std::get_if<script::Snapshot>(&step.action)) {
            std::string err = snapshot(s->name);
            if (!err.empty())
                std::cerr << options_.script << ":" << step.line << ": " << err << "\n";
        } else if (std::holds_alternative<script::Quit>(step.action)) {
            ++scriptPos_;
            throw PowerOff{};
        }
        ++scriptPos_;
        if (input) {
            work();
            keys_->observed = false;
            mouse_->observed = false;
            observedAt_.reset();
            settling_ = true;
            settleStart_ = t;
            inputIdle_ = false;
        }
    }
}

void Machine::consoleOutput(std::string_view bytes) {
    if (host_->takesTeletype()) host_->teletype(bytes);
}

void Machine::presentIfDue() {
    if (virtualClock_) return;  // headless: snapshots render on demand
    Micros t = now();
    if (t < nextFrame_) return;
    if (host_->showsText()) {
        if (adapter_->mode() != vga::Mode::Text80x25 || adapter_->generation() == frameGeneration_)
            return;
        frameGeneration_ = adapter_->generation();
        host_->presentText(adapter_->text(), adapter_->cursorRow(), adapter_->cursorCol());
        nextFrame_ = t + host_->refreshPeriod();
        return;
    }
    if (!adapter_->needsFrame(frameGeneration_, lastFrameTime_, t)) return;
    adapter_->renderSince(frame_, t, frameGeneration_, lastFrameTime_);
    frameGeneration_ = adapter_->generation();
    lastFrameTime_ = t;
    host_->present(frame_);
    // A host that takes long to show a frame (a busy machine, a large window without a
    // graphics card) gets it less often: the program keeps at least half a frame's time of
    // its own between two, and its waits keep their deadlines; frames are dropped, time is not
    // stretched.
    Micros period = std::min(adapter_->refreshPeriod(), host_->refreshPeriod());
    nextFrame_ = std::max(t + period, now() + period / 2);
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
    mouse_->deliver();
    for (auto& hook : serviceHooks_) hook();
    host_->audio().advance(now());
    presentIfDue();
}

std::optional<Micros> Machine::nextDeadline(PollKind kind) const {
    std::optional<Micros> best;
    auto consider = [&](Micros t) {
        if (!best || t < *best) best = t;
    };
    Micros t = now();
    if (hasScript_ && scriptPos_ < script_.size()) {
        if (settling_) {
            consider(observedAt_ ? *observedAt_ + kSettleAfterNotice
                                 : settleStart_ + kSettleUnnoticed);
        } else if (scriptDue_ > t) {
            consider(scriptDue_);
        }
    }
    if (kind == PollKind::Retrace) {
        // The next change of the retrace bit: its start, or (inside the short pulse) a little
        // later, until it has ended.
        consider(adapter_->inRetrace(t) ? t + 100 : adapter_->nextRetrace(t));
    }
    // A key held down starts repeating after the typematic delay.
    if (keys_->holding() && keys_->heldSince() + keyboard::kTypematicDelay > t)
        consider(keys_->heldSince() + keyboard::kTypematicDelay);
    for (auto& src : deadlineSources_)
        if (auto d = src()) consider(*d);
    if (!virtualClock_) {
        // A host that shows the text screen itself is given it only when it changed (see
        // presentIfDue); the cursor's blinking must not keep the machine from idling.
        bool due = host_->showsText() ? adapter_->mode() == vga::Mode::Text80x25 &&
                                            adapter_->generation() != frameGeneration_
                                      : adapter_->needsFrame(frameGeneration_, lastFrameTime_, t);
        if (due) consider(std::max(nextFrame_, t));
    }
    return best;
}

void Machine::idle(PollKind kind) {
    inputIdle_ = kind == PollKind::Input;
    runScript();
    if (g_idlePolls == 0) return;  // the script gave the program something to do
    bool scriptDone = !hasScript_ || (scriptPos_ >= script_.size() && !settling_);
    if (inputIdle_ && scriptDone && virtualClock_) throw ScriptEnded{};
    if (inputIdle_ && scriptDone && host_->inputEnded()) throw ScriptEnded{true};
    auto deadline = nextDeadline(kind);
    Micros t = now();
    if (virtualClock_) {
        // Nothing will change before the next deadline: jump there.
        virtualNow_ = std::max(t + kPollStep, deadline.value_or(t + 1000));
        service();
    } else {
        // Events wake the host at once; the cap only bounds how stale a missed deadline gets.
        Micros wait = deadline ? std::clamp<Micros>(*deadline - t, 0, 100'000) : 100'000;
        if (wait > 0) host_->waitEvent(wait);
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
        bool scriptDone = !hasScript_ || (scriptPos_ >= script_.size() && !settling_);
        if (!scriptDone) {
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
    if (virtualClock_ || host_->showsText() || host_->takesTeletype()) return;
    keys_->clear();
    keys_->takePendingScan();
    try {
        while (keys_->empty() && mouse_->buttons() == 0) {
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
            if (left > 0) host_->waitEvent(std::min<Micros>(left, 10'000));
        }
    }
    service();
    work();
    delayReturned_ = now();
}

namespace {

void reportRunError(const ProgramInfo& info, const RunError& e) {
    char buf[96];
    if (info.errorReport == ErrorReport::Basic) {
        std::snprintf(buf, sizeof buf, "Error %u at pgm-ctr: %u", e.code, e.position & 0xFFFF);
        console::writeLn();
        console::writeLn(buf);
    } else {
        std::snprintf(buf, sizeof buf, "Runtime error %u at %04X:%04X.", e.code,
                      (e.position >> 16) & 0xFFFF, e.position & 0xFFFF);
        console::writeLn(buf);
    }
}

int runWith(const std::vector<std::string>& args, const ProgramInfo& info, std::ostream& out,
            std::ostream& err, bool holdWindow) {
    ParsedOptions parsed = parseOptions(args, info.name);
    if (parsed.exitStatus) {
        (*parsed.exitStatus == 0 ? out : err) << parsed.message;
        return *parsed.exitStatus;
    }
    Options& o = parsed.options;
    std::vector<script::Step> steps;
    bool hasScript = false;
    if (!o.script.empty()) {
        std::ifstream f(o.script, std::ios::binary);
        if (!f) {
            err << info.name << ": cannot read script " << o.script << "\n";
            return 1;
        }
        std::stringstream ss;
        ss << f.rdbuf();
        auto parsedScript = script::parse(ss.str(), o.script);
        if (!parsedScript.error.empty()) {
            err << parsedScript.error << "\n";
            return 1;
        }
        steps = std::move(parsedScript.steps);
        hasScript = true;
    }
    if (!std::filesystem::is_directory(o.driveC)) {
        err << info.name << ": --drive-c " << o.driveC << " is not a folder\n";
        return 1;
    }
    if (!o.record.empty()) {
        std::FILE* f = std::fopen(o.record.c_str(), "w");
        if (!f) {
            err << info.name << ": cannot write " << o.record << ": " << std::strerror(errno)
                << "\n";
            return 1;
        }
        std::fclose(f);
    }
    std::unique_ptr<host::Host> h;
    bool wantWindow = o.window || (!o.headless && !info.console);
    if (wantWindow && g_windowFactory) h = g_windowFactory(o, info);
    if (!h && !o.headless && !o.window && info.console && g_terminalFactory)
        h = g_terminalFactory(o, info);
    if (!h) {
        if (wantWindow && !o.headless)
            err << info.name << ": no window available; running headless\n";
        o.headless = true;
        h = std::make_unique<host::HeadlessHost>(o.wav);
    }

    Machine m(o, std::move(h));
    if (hasScript) m.loadScript(std::move(steps));
    int status = 0;
    bool poweredOff = false;
    try {
        try {
            info.main();
        } catch (const RunError& e) {
            reportRunError(info, e);
            status = e.code;
        }
    } catch (const ProgramExit& e) {
        status = e.status;
    } catch (const PowerOff&) {
        status = 0;
        poweredOff = true;
    } catch (const ScriptEnded& e) {
        const char* why = e.stdinEnded ? "standard input has ended" : "the script is used up";
        err << info.name << ": " << why << " and the program waits for input; ending it\n";
        status = 3;
    }
    m.host().audio().close();
    if (!poweredOff && holdWindow) m.holdFinalScreen();
    // A terminal shows the screen as the program left it: its last frame may not have been due.
    if (m.host().showsText() && m.adapter().mode() == vga::Mode::Text80x25)
        m.host().presentText(m.adapter().text(), m.adapter().cursorRow(), m.adapter().cursorCol());
    if (o.headless) {
        std::string e = m.snapshot("exit");
        if (!e.empty()) err << info.name << ": " << e << "\n";
    }
    if (info.screenToStdout && m.adapter().mode() == vga::Mode::Text80x25) {
        auto lines = console::screenLines();
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        for (auto& l : lines) out << l << "\n";
    }
    out.flush();
    return status;
}

}  // namespace

int runProgram(int argc, char** argv, const ProgramInfo& info) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return runWith(args, info, std::cout, std::cerr, true);
}

RunResult runProgramForTest(const std::vector<std::string>& args, const ProgramInfo& info) {
    std::ostringstream out, err;
    RunResult r;
    // Tests and benchmarks never wait for a user to close the window.
    r.status = runWith(args, info, out, err, false);
    r.out = out.str();
    r.err = err.str();
    return r;
}

}  // namespace platform
