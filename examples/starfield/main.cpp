#include "host/launcher/launcher.h"
#include "examples/starfield/starfield.h"

int main(int argc, char** argv) {
    return host::launch(argc, argv, starfield::kProgramm);
}
