#include "examples/starfield/starfield.h"
#include "host/sdl/window_host.h"

int main(int argc, char** argv) {
    host::registerWindowHost();  // a graphics program: the window unless --headless
    return platform::runProgram(argc, argv, starfield::kProgramm);
}
