// nk96: the reader of "Quelltakt 96 - Februar 1996".
#include "host/sdl/window_host.h"
#include "platform/machine/machine.h"
#include "reader/shell/program_flow.h"

int main(int argc, char** argv) {
    host::registerWindowHost();
    return platform::runProgram(argc, argv,
                                platform::ProgramInfo{"nk96", &nk96::shell::Main,
                                                      platform::ErrorReport::TurboPascal, true});
}
