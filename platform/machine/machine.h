// The emulated PC at work: the PC's devices on a host, the clock (real time in a window,
// virtual and deterministic headless) and the poll points where host events are pumped, the
// script plays, the mouse callback runs and frames are shown.
#pragma once

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/machine/host.h"
#include "platform/machine/input_recorder.h"
#include "platform/machine/options.h"
#include "platform/machine/pc.h"
#include "platform/machine/script.h"
#include "platform/machine/script_player.h"

namespace platform {

class Machine final : public Runtime {
  public:
    // The host must outlive the machine.
    Machine(const Options& options, Host& host);
    ~Machine() override;

    Micros now() const override;
    void poll(PollKind kind) override;
    void delay(Micros us) override;
    void waitForInput() override;
    void consoleOutput(std::string_view bytes) override;
    void addDeadlineSource(std::function<std::optional<Micros>()> next) override;
    void addServiceHook(std::function<void()> hook) override;
    void notice(std::string_view utf8) override { host_.notice(utf8); }
    void printed(const std::filesystem::path& file) override { host_.printed(file); }
    void report(std::string_view utf8) override;
    void windowTitle(std::string_view cp437) override;
    void standardError(std::string_view cp437) override;

    void loadScript(std::vector<script::Step> steps);
    // After the program has ended: a window keeps showing its last screen until a key, a click
    // or the close button.
    void holdFinalScreen();
    // Writes a snapshot now; returns an error text or empty.
    std::string snapshot(const std::string& name);
    // Gives a host that shows the text screen itself what it shows now.
    void presentText();
    // Sends out what the program wrote and the run time or the host still hold back.
    void flushOutput();
    // Where the program's lines for standard error go (std::cerr unless set), and the name that
    // heads the machine's own reports there.
    void setErrorStream(std::ostream& err, std::string program = "program") {
        errorStream_ = &err;
        program_ = std::move(program);
    }

    Host& host() { return host_; }
    const Options& options() const { return options_; }
    Pc& pc() { return pc_; }
    vga::Adapter& adapter() { return pc_.adapter(); }
    keyboard::Buffer& keys() { return pc_.keys(); }
    mouse::Driver& mouse() { return pc_.mouse(); }
    dos::System& dos() { return pc_.dos(); }

  private:
    void service();
    void idle(PollKind kind);
    void pumpHostEvents();
    // The video row at the top of the monitor, where the mouse's rows start.
    int pointerRow0();
    // Functions 4, 7 and 8 moved the mouse: the host's pointer follows.
    void followProgramMouse();
    void runScript();
    void presentIfDue();
    std::optional<Micros> nextDeadline(PollKind kind) const;
    // The deadline of a delay of `us` that starts now.
    Micros delayTarget(Micros us);

    Options options_;
    Host& host_;
    std::ostream* errorStream_;
    std::string program_ = "program";
    bool virtualClock_;
    Micros virtualNow_ = 0;
    Micros realStart_ = 0;
    Pc pc_;

    std::vector<std::function<std::optional<Micros>()>> deadlineSources_;
    std::vector<std::function<void()>> serviceHooks_;

    ScriptPlayer script_;
    std::optional<Micros> scriptDoneAt_;
    bool inService_ = false;
    uint32_t inputPolls_ = 0;  // input polls since the program last changed anything
    InputRecorder recorder_;

    // The last real-time delay: its deadline and when it returned.
    Micros delayTarget_ = 0;
    std::optional<Micros> delayReturned_;

    // Frames.
    uint64_t frameGeneration_ = ~0ull;
    Micros lastFrameTime_ = 0;
    Micros nextFrame_ = 0;
    vga::Frame frame_;

    std::vector<Event> events_;
};

}  // namespace platform
