// nk96-scramble IN OUT: scrambles a plain file for the data directory, or unscrambles a data
// file (the transformation is its own inverse).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/core/data_scramble.h"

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
    if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-') {
        std::fprintf(stderr, "usage: nk96-scramble IN OUT (try --help)\n");
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "nk96-scramble: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::fprintf(stderr, "nk96-scramble: cannot read %s\n", argv[1]);
        return 1;
    }
    in.close();
    platform::scrambleBytes(bytes, platform::dataKey());
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "nk96-scramble: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
