// nk96-modgen OUT.mod: writes the project's own music module.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/sound/mod_writer.h"

// Writes the tune's module file to the one path given. --help, -h and --version print and exit 0.
// Any other argument count, or an argument starting with a dash, prints the usage and exits 1.
int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(
            "usage: nk96-modgen OUT.mod\n"
            "Writes the 4-channel ProTracker module the sample issue plays.\n");
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("nk96-modgen %s\n", QT_VERSION_TEXT);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: nk96-modgen OUT.mod (try --help)\n");
        return 1;
    }
    std::vector<uint8_t> bytes = sound::mod::demoModule();
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close, so a failure to open, write or flush the file all end in exit status 1.
    if (!out) {
        std::fprintf(stderr, "nk96-modgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
