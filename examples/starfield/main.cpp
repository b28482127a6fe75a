/*
 * Starts the starfield program through the host launcher, passing on the command-line arguments.
 */
#include "examples/starfield/starfield.h"
#include "host/launcher/launcher.h"

int main(int argc, char** argv) {
    return host::launch(argc, argv, starfield::kProgramm);
}
