#include "examples/tickscroll/tickscroll.h"
#include "host/sdl/window_host.h"
#include "host/terminal/terminal_host.h"

int main(int argc, char** argv) {
    host::registerWindowHost();  // with --window
    host::registerTerminalHost();
    return platform::runProgram(argc, argv, tickscroll::kProgramm);
}
