// nk96-setup: writes the reader's sound setup file from named options, or shows one in words.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/formats/diag.h"
#include "tools/formats/setup_file.h"

namespace {

void usage(FILE* to) {
    std::fprintf(to,
                 "usage: nk96-setup [OPTIONS] [FILE]      write FILE (default data/setup.nkm)\n"
                 "       nk96-setup --show FILE           show FILE in words\n"
                 "options (unset ones keep the defaults of the sample issue):\n"
                 "  --device D      1 speaker, 2 dac, 3 sb, 4 sbpro, 5 sb16, 6 gus, 7 none "
                 "(default 5)\n"
                 "  --port P        the card's hexadecimal address digits, 220 for 0x220 "
                 "(default 220)\n"
                 "  --irq N         interrupt line (default 5)\n"
                 "  --dma N         DMA channel (default 1)\n"
                 "  --music N       plays data\\gedudelN.nkm (default 1)\n"
                 "  --window W      animated or instant text window (default animated)\n");
}

}  // namespace

int main(int argc, char** argv) {
    using namespace nk96tools;
    SetupWords setup = defaultSetup();
    std::string file = "data/setup.nkm";
    bool show = false, fileGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("nk96-setup %s\n", QT_VERSION_TEXT);
            return 0;
        }
        if (arg == "--show") {
            show = true;
            continue;
        }
        if (arg.starts_with("--")) {
            std::string key = arg.substr(2), value;
            size_t eq = key.find('=');
            if (eq != std::string::npos) {
                value = key.substr(eq + 1);
                key = key.substr(0, eq);
            } else if (i + 1 < argc) {
                value = argv[++i];
            } else {
                std::fprintf(stderr, "nk96-setup: %s needs a value (try --help)\n", arg.c_str());
                return 1;
            }
            if (key != "device" && key != "port" && key != "irq" && key != "dma" &&
                key != "music" && key != "window") {
                std::fprintf(stderr, "nk96-setup: unknown option %s (try --help)\n", arg.c_str());
                return 1;
            }
            std::string error = applySetting(setup, key, value);
            if (!error.empty()) {
                std::fprintf(stderr, "nk96-setup: %s\n", error.c_str());
                return 1;
            }
            continue;
        }
        if (fileGiven) {
            std::fprintf(stderr, "nk96-setup: only one file (try --help)\n");
            return 1;
        }
        file = arg;
        fileGiven = true;
    }
    try {
        if (show) {
            if (!fileGiven) {
                std::fprintf(stderr, "nk96-setup: --show needs a FILE\n");
                return 1;
            }
            std::ifstream in(file, std::ios::binary);
            if (!in) throw FormatError(file + ": cannot read");
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
            SetupWords words = decodeSetup(bytes, file);
            std::printf("%s", describeSetup(words).c_str());
            if (bytes.size() > kSetupFileSize)
                std::printf("(%zu more bytes after word 9; the reader ignores them)\n",
                            bytes.size() - kSetupFileSize);
            return 0;
        }
        std::vector<uint8_t> bytes = encodeSetup(setup);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) throw FormatError(file + ": cannot write");
        return 0;
    } catch (const FormatError& e) {
        std::fprintf(stderr, "nk96-setup: %s\n", e.what());
        return 1;
    }
}
