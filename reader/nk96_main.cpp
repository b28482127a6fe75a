// nk96: the reader of "Quelltakt 96 - Februar 1996".
#include "host/launcher/launcher.h"
#include "reader/shell/program_flow.h"

int main(int argc, char** argv) {
    return host::launch(argc, argv,
                        platform::ProgramInfo{"nk96", &nk96::shell::Main,
                                              platform::ErrorReport::TurboPascal, true});
}
