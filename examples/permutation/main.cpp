#include "examples/permutation/permutation.h"
#include "host/terminal/terminal_host.h"

int main(int argc, char** argv) {
    host::registerTerminalHost();
    return platform::runProgram(argc, argv, permutation::kProgramm);
}
