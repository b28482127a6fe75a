// The host of console programs run in a terminal (neither --window nor --headless).
//
// Standard output a terminal: the text screen is drawn with ANSI escape sequences (only the
// cells that changed), keys are read raw and escape sequences become extended keys, the clock
// is real time. Standard output a pipe or a file: what the program writes goes out as UTF-8
// lines (a "teletype"), screen operations produce nothing, and standard input is read as lines
// that are typed, each followed by Enter; a program that waits for input after the end of
// standard input is ended with exit status 3.
//
// Ctrl+C (and SIGTERM, SIGHUP) switches the PC off as closing the window does; the program ends
// with 128 + the signal, the terminal restored.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "host/host_interface.h"
#include "platform/machine/program_runner.h"

namespace host {

// The terminal host for a run: ANSI on a terminal, plain lines on a pipe or file; standard
// input is the input unless a script is.
std::unique_ptr<Host> openTerminalHost(const platform::Options& options);

namespace terminal {

// Where the pipe host's output goes; false when it could not be written (the program then
// ends with the run time's device write fault, 160).
using Sink = std::function<bool(std::string_view)>;

// The plain host over a file descriptor of input lines and an output sink. `handleSignals`
// makes Ctrl+C end the program (only for the one host of a real run).
std::unique_ptr<Host> makePipeHost(int inFd, Sink out, bool handleSignals = false);

// The ANSI host over a terminal (raw mode is set when `inFd` is one).
std::unique_ptr<Host> makeAnsiHost(int inFd, int outFd, bool handleSignals = false);

// A sink that writes everything to a file descriptor.
Sink fdSink(int fd);

// Runs a console program in this process as `printf INPUT | program | SINK` would (tests and
// benchmarks). The result's `out` stays empty: the output went to `out`.
platform::RunResult runThroughPipe(const platform::ProgramInfo& info, std::string_view input,
                                   Sink out);
// The same, with the output collected in the result.
platform::RunResult runThroughPipe(const platform::ProgramInfo& info, std::string_view input);

}  // namespace terminal
}  // namespace host
