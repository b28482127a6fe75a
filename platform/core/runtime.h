// What every device of the emulated PC shares: the clock, poll points, the interrupt flag and
// the ways a program ends. The Machine provides the runtime; device libraries only call it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace platform {

using Micros = int64_t;  // program time in microseconds since the machine started

enum class PollKind : uint8_t {
    Input,    // a key or mouse test: the program may be waiting for the user
    Retrace,  // a read of the input status register
    Other,
};

class Runtime {
  public:
    virtual ~Runtime() = default;
    virtual Micros now() const = 0;
    // A poll point: host events are pumped, the mouse callback may run, a frame may be shown,
    // and (on the virtual clock) a little time passes.
    virtual void poll(PollKind kind) = 0;
    // Lets `us` microseconds of program time pass, with poll points on the way.
    virtual void delay(Micros us) = 0;
    // The program cannot go on until input arrives (a blocking key read with an empty buffer).
    virtual void waitForInput() = 0;
    // Everything the program writes to the console, as it writes it (pipes take this stream).
    virtual void consoleOutput(std::string_view bytes) { (void)bytes; }
    // Sources of deadlines the clock jumps to when the program idles (the timer ticks of the
    // examples' run time), and work to do at every poll point. A clock without poll points of
    // its own (a unit test's) keeps none.
    virtual void addDeadlineSource(std::function<std::optional<Micros>()> next) { (void)next; }
    virtual void addServiceHook(std::function<void()> hook) { (void)hook; }
    // A short message for the user outside the emulated screen (a window's title). UTF-8.
    virtual void notice(std::string_view utf8) { (void)utf8; }
    // A print job is complete in the host file `file`.
    virtual void printed(const std::filesystem::path& file) { (void)file; }
    // Something the user must learn although the program carries on (a printout that cannot
    // be written): standard error, and a notice. UTF-8, one line.
    virtual void report(std::string_view utf8);
    // The title of the window that shows the screen (code page 437); no window, no title.
    virtual void windowTitle(std::string_view cp437) { (void)cp437; }
    // One line for the user on the host's standard error (code page 437), beside the emulated
    // PC: a remark about the program's data that its own screen has no place for.
    virtual void standardError(std::string_view cp437) { (void)cp437; }
};

// The clock of the running machine.
Runtime& runtime();
// Used by the machine when it powers on and off; returns the previous one.
Runtime* setRuntime(Runtime* rt);

// A device used while no machine is powered on is a programming error: the process reports it
// and aborts, whichever device it is.
[[noreturn]] void noDevice(const char* device);

inline void setWindowTitle(std::string_view cp437) {
    runtime().windowTitle(cp437);
}
inline void writeStandardError(std::string_view cp437) {
    runtime().standardError(cp437);
}

// Any call that changes the machine's state marks work; polls without work in between are what
// tells the machine that the program is idle.
inline uint32_t g_idlePolls = 0;
inline void work() {
    g_idlePolls = 0;
}

// The processor's interrupt flag. Interrupt-time code (the mouse callback) runs only at poll
// points outside this bracket.
inline int g_interruptsOff = 0;
inline bool interruptsEnabled() {
    return g_interruptsOff == 0;
}
struct InterruptsOff {
    InterruptsOff() { ++g_interruptsOff; }
    ~InterruptsOff() { --g_interruptsOff; }
    InterruptsOff(const InterruptsOff&) = delete;
    InterruptsOff& operator=(const InterruptsOff&) = delete;
};

// Where in the program's code a call was made, for the run-time error report. The same use as
// std::source_location, which clang's library support lacks here.
class SourceLocation {
  public:
    static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                            unsigned line = __builtin_LINE()) {
        return SourceLocation(file, line);
    }
    constexpr const char* file_name() const { return file_; }
    constexpr unsigned line() const { return line_; }

  private:
    constexpr SourceLocation(const char* file, unsigned line) : file_(file), line_(line) {}
    const char* file_;
    unsigned line_;
};

// Thrown to end the program; the machine catches it at the top.
struct ProgramExit {
    int status;
};
// A run-time error: the machine writes the program's error report and exits with `code`.
struct RunError {
    uint16_t code;
    uint32_t position;  // a code position for the report
};

[[noreturn]] void exitProgram(int status);
[[noreturn]] void runError(uint16_t code, SourceLocation where = SourceLocation::current());

// A runtime for unit tests of single devices: a virtual clock that polls advance by `pollStep`.
class ManualRuntime : public Runtime {
  public:
    Micros now() const override { return now_; }
    void poll(PollKind) override { now_ += pollStep; }
    void delay(Micros us) override { now_ += us; }
    void waitForInput() override { runError(162); }
    void advance(Micros us) { now_ += us; }
    Micros pollStep = 10;

  private:
    Micros now_ = 0;
};

}  // namespace platform
