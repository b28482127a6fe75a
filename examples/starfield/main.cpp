#include "examples/starfield/starfield.h"

int main(int argc, char** argv) {
    return platform::runProgram(argc, argv, starfield::kProgramm);
}
