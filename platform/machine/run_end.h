// How a run ends from inside the machine, besides the program's own exit and run-time errors.
#pragma once

namespace platform {

// A headless script used up (or, with `stdinEnded`, the input of a pipe at its end) while the
// program waits for input: the run cannot go on.
struct ScriptEnded {
    bool stdinEnded = false;
};
// The window was closed, the script said quit, or a signal (Ctrl+C, SIGTERM, SIGHUP) came: the
// PC is switched off.
struct PowerOff {
    int signal = 0;
};

}  // namespace platform
