#include "host/launcher/launcher.h"
#include "examples/Norlekt3/norlekt3.h"

int main(int argc, char** argv) {
    return host::launch(argc, argv, norlekt3::kProgramm);
}
