/*
 * Runs demo::Main as the program named qt-demo through platform::runProgram.
 */
#include "platform/demo/demo.h"
#include "platform/machine/machine.h"

int main(int argc, char** argv) {
    return platform::runProgram(argc, argv, platform::ProgramInfo{"qt-demo", &demo::Main});
}
