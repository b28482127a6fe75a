#include "examples/Norlekt3/norlekt3.h"
#include "host/terminal/terminal_host.h"

int main(int argc, char** argv) {
    host::registerTerminalHost();
    return platform::runProgram(argc, argv, norlekt3::kProgramm);
}
