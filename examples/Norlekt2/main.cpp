#include "host/launcher/launcher.h"
#include "examples/Norlekt2/norlekt2.h"

int main(int argc, char** argv) {
    return host::launch(argc, argv, norlekt2::kProgramm);
}
