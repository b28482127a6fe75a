/*
 * Starts bouncescroll through the host launcher with the command-line arguments.
 */
#include "examples/bouncescroll/bouncescroll.h"
#include "host/launcher/launcher.h"

int main(int argc, char** argv) {
    return host::launch(argc, argv, bouncescroll::kProgramm);
}
