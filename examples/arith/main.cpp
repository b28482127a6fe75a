/*
 * Starts arith through the host launcher with the command-line arguments.
 */
#include "examples/arith/arith.h"
#include "host/launcher/launcher.h"

int main(int argc, char** argv) {
    return host::launch(argc, argv, arith::kProgramm);
}
