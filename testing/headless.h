// Headless runs of whole programs with a script, as the tests and benchmarks make them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine/program_runner.h"

namespace qt_test {

// Runs `program` headless with `script` (written to DIR/script.txt), DIR as drive C: and as the
// folder of the snapshots; `extra` options follow.
platform::RunResult runHeadless(const platform::ProgramInfo& program, const std::string& script,
                                const std::filesystem::path& dir,
                                const std::vector<std::string>& extra = {});

// A headless run of `program` with `script` in a folder of its own: the result and the text
// screen the program leaves (exit.txt: 25 rows, trailing blanks removed).
struct ScreenRun {
    platform::RunResult result;
    std::vector<std::string> screen;
};
ScreenRun runForScreen(const platform::ProgramInfo& program, const std::string& script);

// A run with the options given, headless (a window is never opened).
platform::RunResult runProgram(const std::vector<std::string>& args,
                               const platform::ProgramInfo& program);
// The same on a host of the test's own.
platform::RunResult runProgram(const std::vector<std::string>& args,
                               const platform::ProgramInfo& program,
                               std::unique_ptr<platform::Host> host);

}  // namespace qt_test
