#include "examples/Norlekt1/norlekt1.h"
#include "host/terminal/terminal_host.h"

int main(int argc, char** argv) {
    host::registerTerminalHost();
    return platform::runProgram(argc, argv, norlekt1::kProgramm);
}
