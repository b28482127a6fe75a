/*
 * Starts dirlist through the host launcher with the command-line arguments.
 */
#include "host/launcher/launcher.h"
#include "examples/dirlist/dirlist.h"

int main(int argc, char** argv) {
    return host::launch(argc, argv, dirlist::kProgramm);
}
