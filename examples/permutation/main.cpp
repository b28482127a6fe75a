#include "host/launcher/launcher.h"
#include "examples/permutation/permutation.h"

int main(int argc, char** argv) {
    return host::launch(argc, argv, permutation::kProgramm);
}
