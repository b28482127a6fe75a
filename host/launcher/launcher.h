// The programs' start: reads the options, picks the host they ask for (a window, the terminal
// of a console program, or none) and runs the program on it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/machine/host.h"
#include "platform/machine/program_runner.h"

namespace host {

// The whole of a program's main: returns its exit status.
int launch(int argc, char** argv, const platform::ProgramInfo& info);

// A run for tests and benchmarks, with what the program writes to stdout and stderr captured.
// Without a host given it runs headless (a window is never opened); a window run never waits
// for the user at its end.
platform::RunResult runForTest(const std::vector<std::string>& args,
                               const platform::ProgramInfo& info);
platform::RunResult runForTest(const std::vector<std::string>& args,
                               const platform::ProgramInfo& info,
                               std::unique_ptr<platform::Host> host);

}  // namespace host
