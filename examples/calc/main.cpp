/*
 * Starts calc through the host launcher with the command-line arguments.
 */
#include "examples/calc/calc.h"
#include "host/launcher/launcher.h"

int main(int argc, char** argv) {
    return host::launch(argc, argv, calc::kProgramm);
}
