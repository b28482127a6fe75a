#include "host/launcher/launcher.h"
#include "examples/calc/calc.h"

int main(int argc, char** argv) {
    return host::launch(argc, argv, calc::kProgramm);
}
