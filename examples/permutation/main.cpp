/*
 * Starts the permutation program through the host launcher, passing on the command-line arguments.
 */
#include "examples/permutation/permutation.h"
#include "host/launcher/launcher.h"

int main(int argc, char** argv) {
    return host::launch(argc, argv, permutation::kProgramm);
}
