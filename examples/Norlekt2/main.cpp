/*
 * Starts the Norlekt2 lesson through the launcher with its program description.
 */
#include "examples/Norlekt2/norlekt2.h"
#include "host/launcher/launcher.h"

int main(int argc, char** argv) {
    return host::launch(argc, argv, norlekt2::kProgramm);
}
