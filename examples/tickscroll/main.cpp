/*
 * Starts the tickscroll program through the host launcher, passing on the command-line arguments.
 */
#include "host/launcher/launcher.h"
#include "examples/tickscroll/tickscroll.h"

int main(int argc, char** argv) {
    return host::launch(argc, argv, tickscroll::kProgramm);
}
