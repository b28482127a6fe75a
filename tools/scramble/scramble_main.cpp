// nk96-scramble IN OUT: scrambles a plain file for the data directory, or unscrambles a data
// file (the transformation is its own inverse).
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

#include "platform/core/data_scramble.h"
#include "tools/formats/file_io.h"

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::printf(
            "usage: nk96-scramble IN OUT\n"
            "Scrambles IN with the issue's data key and writes OUT. Run it on a scrambled file\n"
            "to get the plain file back. IN and OUT may be the same file.\n");
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("nk96-scramble %s\n", QT_VERSION_TEXT);
        return 0;
    }
    // Names starting with '-' are refused, so a mistyped option is never taken as a file to read
    // or overwrite.
    if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') {
        std::fprintf(stderr, "usage: nk96-scramble IN OUT (try --help)\n");
        return 1;
    }
    try {
        // The whole of IN is in memory before OUT is written, which is what lets IN and OUT be the
        // same file.
        std::vector<uint8_t> bytes = nk96tools::readWholeFile(argv[1]);
        // The same call scrambles and unscrambles, since the transformation undoes itself when
        // applied twice.
        platform::scrambleBytes(bytes, platform::dataKey());
        nk96tools::writeWholeFile(argv[2], bytes);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nk96-scramble: %s\n", e.what());
        return 1;
    }
}
