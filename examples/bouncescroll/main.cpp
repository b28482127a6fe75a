#include "host/launcher/launcher.h"
#include "examples/bouncescroll/bouncescroll.h"

int main(int argc, char** argv) {
    return host::launch(argc, argv, bouncescroll::kProgramm);
}
