// The emulated PC: owns every device and the clock, provides the poll points, plays scripts,
// writes snapshots, and runs a program from its first step to its exit status.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/Host.h"
#include "platform/core/runtime.h"
#include "platform/machine/options.h"
#include "platform/machine/script.h"

namespace vga {
class Adapter;
}
namespace dos {
class System;
}
namespace keyboard {
class Buffer;
}
namespace mouse {
class Driver;
}

namespace platform {

// How a program reports a run-time error before it ends with the error's code.
enum class ErrorReport : uint8_t {
    TurboPascal,  // "Runtime error N at SSSS:OOOO."
    Basic,        // a new line, "Error N at pgm-ctr: P"
};

struct ProgramInfo {
    const char* name = "program";
    void (*main)() = nullptr;
    ErrorReport errorReport = ErrorReport::TurboPascal;
    // When the program ends, what its text screen shows also goes to standard output.
    bool screenToStdout = false;
    // Console programs run in the terminal unless --window is given; others open the window.
    bool console = false;
};

using HostFactory = std::unique_ptr<host::Host> (*)(const Options&, const ProgramInfo&);
// The window host (SDL) and the terminal host of console programs are linked into the programs
// that use them, which register them before runProgram.
void setWindowHostFactory(HostFactory f);
void setTerminalHostFactory(HostFactory f);

class Machine final : public Runtime {
  public:
    Machine(const Options& options, std::unique_ptr<host::Host> host);
    ~Machine() override;

    Micros now() const override;
    void poll(PollKind kind) override;
    void delay(Micros us) override;
    void waitForInput() override;
    void consoleOutput(std::string_view bytes) override;

    // Sources of deadlines the virtual clock jumps to when the program idles (timer ticks of
    // the examples' run time), and work to do at every poll point.
    void addDeadlineSource(std::function<std::optional<Micros>()> next);
    void addServiceHook(std::function<void()> hook);

    void loadScript(std::vector<script::Step> steps);
    // After the program has ended: a window keeps showing its last screen until a key, a click
    // or the close button.
    void holdFinalScreen();
    // Writes a snapshot now; returns an error text or empty.
    std::string snapshot(const std::string& name);

    host::Host& host() { return *host_; }
    const Options& options() const { return options_; }
    vga::Adapter& adapter() { return *adapter_; }
    keyboard::Buffer& keys() { return *keys_; }
    mouse::Driver& mouse() { return *mouse_; }
    dos::System& dos() { return *dos_; }

  private:
    void service();
    void idle(PollKind kind);
    void pumpHostEvents();
    // The video row at the top of the monitor, where the mouse's rows start.
    int pointerRow0() const;
    // Functions 4, 7 and 8 moved the mouse: the host's pointer follows.
    void followProgramMouse();
    void runScript();
    void presentIfDue();
    std::optional<Micros> nextDeadline(PollKind kind) const;
    void record(const std::string& line);
    void flushMove();
    void writeRecord(const std::string& line, Micros t);
    // The deadline of a delay of `us` that starts now.
    Micros delayTarget(Micros us);

    Options options_;
    std::unique_ptr<host::Host> host_;
    bool virtualClock_;
    Micros virtualNow_ = 0;
    Micros realStart_ = 0;

    std::unique_ptr<vga::Adapter> adapter_;
    std::unique_ptr<keyboard::Buffer> keys_;
    std::unique_ptr<mouse::Driver> mouse_;
    std::unique_ptr<dos::System> dos_;

    std::vector<std::function<std::optional<Micros>()>> deadlineSources_;
    std::vector<std::function<void()>> serviceHooks_;

    // Script player.
    std::vector<script::Step> script_;
    size_t scriptPos_ = 0;
    bool hasScript_ = false;
    Micros scriptDue_ = 0;   // time-based wait
    bool settling_ = false;  // an input event waits to be noticed
    Micros settleStart_ = 0;
    std::optional<Micros> observedAt_;
    bool inputIdle_ = false;
    uint32_t inputPolls_ = 0;  // input polls since the program last changed anything
    std::optional<Micros> scriptDoneAt_;
    bool inService_ = false;

    // The last real-time delay: its deadline and when it returned.
    Micros delayTarget_ = 0;
    std::optional<Micros> delayReturned_;

    // Frames.
    uint64_t frameGeneration_ = ~0ull;
    Micros lastFrameTime_ = 0;
    Micros nextFrame_ = 0;
    host::Frame frame_;

    // Recording.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> recordFile_{nullptr, &std::fclose};
    Micros lastRecorded_ = 0;
    std::string pendingMove_;  // the latest mouse position, not yet written
    Micros pendingMoveAt_ = 0;
    Micros pendingSince_ = 0;

    std::vector<host::Event> events_;
};

Machine& machine();

// Runs a program: parses the options, builds the machine, runs `info.main`, and returns the
// exit status (the program's, 3 when a headless run waits for input that never comes).
int runProgram(int argc, char** argv, const ProgramInfo& info);

// The same for tests: options as a list, the text written to stdout/stderr captured.
struct RunResult {
    int status = 0;
    std::string out;
    std::string err;
};
RunResult runProgramForTest(const std::vector<std::string>& args, const ProgramInfo& info);

}  // namespace platform
