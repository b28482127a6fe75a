/*
 * Starts colors through the host launcher with the command-line arguments.
 */
#include "host/launcher/launcher.h"
#include "examples/colors/colors.h"

int main(int argc, char** argv) {
    return host::launch(argc, argv, colors::kProgramm);
}
