/*
 * Starts the Norlekt1 lesson through the launcher with its program description.
 */
#include "examples/Norlekt1/norlekt1.h"
#include "host/launcher/launcher.h"

int main(int argc, char** argv) {
    return host::launch(argc, argv, norlekt1::kProgramm);
}
