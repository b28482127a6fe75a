/*
 * Starts Norlekt3 through the host launcher with the command-line arguments.
 */
#include "examples/Norlekt3/norlekt3.h"
#include "host/launcher/launcher.h"

int main(int argc, char** argv) {
    return host::launch(argc, argv, norlekt3::kProgramm);
}
