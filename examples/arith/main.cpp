#include "host/launcher/launcher.h"
#include "examples/arith/arith.h"

int main(int argc, char** argv) {
    return host::launch(argc, argv, arith::kProgramm);
}
