// nk96-setup: changes named settings of the reader's sound setup file, or shows one in words.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/formats/diag.h"
#include "tools/formats/file_io.h"
#include "tools/formats/setup_file.h"

namespace {

void usage(FILE* to) {
    std::fprintf(to,
                 "usage: nk96-setup OPTIONS [FILE]        change the settings named in FILE\n"
                 "                                        (default data/setup.nkm)\n"
                 "       nk96-setup --show FILE           show FILE in words\n"
                 "Settings not named keep their values; a FILE that is not there yet is made,\n"
                 "with the defaults of the sample issue for the settings not named.\n"
                 "options:\n"
                 "  --device D      1 speaker, 2 dac, 3 sb, 4 sbpro, 5 sb16, 6 gus, 7 none "
                 "(default 5)\n"
                 "  --port P        the card's hexadecimal address digits, 220 for 0x220 "
                 "(default 220)\n"
                 "  --irq N         interrupt line (default 5)\n"
                 "  --dma N         DMA channel (default 1)\n"
                 "  --music N       plays data\\gedudelN.nkm (default 1)\n"
                 "  --window W      animated or instant text window (default animated)\n");
}

// Filled by parseArguments and then handed to either show or edit.
struct Request {
    bool show = false;
    std::string file = "data/setup.nkm";
    bool fileGiven = false;
    // Kept as raw text and applied in this order, so a later option for the same key wins.
    std::vector<std::pair<std::string, std::string>> settings;  // in the order given
};

// Reads the arguments; returns the exit status of a usage error or of --help, or -1.
int parseArguments(int argc, char** argv, Request& r) {
    // Without a check here, running with no arguments would fall through to edit and write the
    // default file.
    if (argc < 2) {
        // Without a setting there is nothing to change: never write the defaults unasked.
        usage(stderr);
        return 1;
    }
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
            r.show = true;
            continue;
        }
        // "--port=220" and "--port 220" give the same pair. "--show=x" takes this path with key
        // "show" and is refused as unknown.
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
            // Only these six can be set from the command line; word5, word6 and word9 are
            // reachable only through applySetting's other callers.
            if (key != "device" && key != "port" && key != "irq" && key != "dma" &&
                key != "music" && key != "window") {
                std::fprintf(stderr, "nk96-setup: unknown option %s (try --help)\n", arg.c_str());
                return 1;
            }
            // A value's validity does not depend on the other words, so checking on a scratch copy
            // reports a bad value before any file is read or written.
            nk96tools::SetupWords check = nk96tools::defaultSetup();
            std::string error = nk96tools::applySetting(check, key, value);
            if (!error.empty()) {
                std::fprintf(stderr, "nk96-setup: %s\n", error.c_str());
                return 1;
            }
            r.settings.emplace_back(key, value);
            continue;
        }
        // Any argument not starting with "--" is the file; a second such argument is an error.
        if (r.fileGiven) {
            std::fprintf(stderr, "nk96-setup: only one file (try --help)\n");
            return 1;
        }
        r.file = arg;
        r.fileGiven = true;
    }
    if (r.show && !r.fileGiven) {
        std::fprintf(stderr, "nk96-setup: --show needs a FILE\n");
        return 1;
    }
    if (r.show && !r.settings.empty()) {
        std::fprintf(stderr, "nk96-setup: --show changes nothing; give it only a FILE\n");
        return 1;
    }
    // -1 is the signal for main to go on, since 0 and 1 are real exit statuses.
    return -1;
}

// decodeSetup throws for files under 18 bytes; longer files are shown with a note on the extra
// bytes.
void show(const std::string& file) {
    using namespace nk96tools;
    std::vector<uint8_t> bytes = readWholeFile(file);
    SetupWords words = decodeSetup(bytes, file);
    std::printf("%s", describeSetup(words).c_str());
    if (bytes.size() > kSetupFileSize)
        std::printf("(%zu more bytes after word 9; the reader ignores them)\n",
                    bytes.size() - kSetupFileSize);
}

// Applies the settings to the file as it is (or to the defaults when it is not there yet);
// the words not named and any bytes after word 9 stay as they were.
void edit(const Request& r) {
    using namespace nk96tools;
    std::vector<uint8_t> bytes;
    SetupWords setup = defaultSetup();
    std::error_code ec;
    // Only a missing file starts from the defaults; in any other case readWholeFile is tried and
    // its failure is reported.
    if (fs::status(r.file, ec).type() != fs::file_type::not_found) {
        bytes = readWholeFile(r.file);
        // Checked before decodeSetup so the message can suggest removing the file instead of only
        // naming its size.
        if (bytes.size() < kSetupFileSize)
            throw FormatError(r.file + ": " + std::to_string(bytes.size()) +
                              " bytes, not a setup file of nine 16-bit words (18 bytes); remove "
                              "it to make a new one");
        setup = decodeSetup(bytes, r.file);
    }
    // Returned error texts are not checked here because parseArguments already applied each pair
    // without error.
    for (const auto& [key, value] : r.settings) applySetting(setup, key, value);
    std::vector<uint8_t> words = encodeSetup(setup);
    // Only the first 18 bytes are overwritten, so trailing bytes of an existing file survive the
    // edit.
    if (bytes.size() < words.size()) bytes.resize(words.size());
    std::copy(words.begin(), words.end(), bytes.begin());
    writeWholeFile(r.file, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    Request request;
    // A non-negative status ends the run at once, whether from a usage error or from --help.
    if (int status = parseArguments(argc, argv, request); status >= 0) return status;
    try {
        if (request.show)
            show(request.file);
        else
            edit(request);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nk96-setup: %s\n", e.what());
        return 1;
    }
}
