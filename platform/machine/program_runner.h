// Runs a program from its first step to its exit status, in steps a launcher strings together:
// read the options and the script (planRun), choose a host (the launcher's part), run the
// program on it and finish (runOnHost).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/machine/host.h"
#include "platform/machine/options.h"
#include "platform/machine/script.h"

namespace platform {

// How a program reports a run-time error before it ends with the error's code.
enum class ErrorReport : uint8_t {
    TurboPascal,  // "Runtime error N at SSSS:OOOO."
    Basic,        // a new line, "Error N at pgm-ctr: P"
};

struct RunPlan;

struct ProgramInfo {
    const char* name = "program";
    void (*main)() = nullptr;
    ErrorReport errorReport = ErrorReport::TurboPascal;
    // When the program ends, what its text screen shows also goes to standard output.
    bool screenToStdout = false;
    // Console programs run in the terminal unless --window is given; others open the window.
    bool console = false;
    // The launcher's part for this program, after the options are read: it may tell the user
    // about the folder the program starts in, or choose it (the reader finds its issue).
    void (*prepare)(RunPlan& plan, std::ostream& err) = nullptr;
    // For --help: what the program is (one line), and its own keys (lines indented by two
    // blanks; what a course program asks for).
    const char* description = nullptr;
    const char* keys = nullptr;
};

// What a run needs before it can start: the options, and the script when one is given.
struct RunPlan {
    Options options;
    std::optional<std::vector<script::Step>> script;
};

// Reads the options and the script and checks the folders and files they name. When the run
// cannot start (a bad option, a bad script, --help, --version) the message is written to `out`
// or `err` and the exit status returned instead. With `userSettings` a run that is not headless
// also takes what the user's settings file sets and the remembered window size (the programs
// do; tests leave the user's files alone).
std::variant<RunPlan, int> planRun(const std::vector<std::string>& args, const ProgramInfo& info,
                                   std::ostream& out, std::ostream& err, bool userSettings = false);

// Builds the machine on `host`, runs the program and finishes: the error report, the last
// screen (kept in a window when `holdWindow`), the exit snapshot of a headless run. Returns the
// exit status (the program's, 3 when a run waits for input that never comes).
int runOnHost(const RunPlan& plan, const ProgramInfo& info, Host& host, std::ostream& out,
              std::ostream& err, bool holdWindow);

// A run with the text written to stdout and stderr captured (tests, benchmarks).
struct RunResult {
    int status = 0;
    std::string out;
    std::string err;
};

}  // namespace platform
