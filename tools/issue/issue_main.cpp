// nk96-issue: builds a data directory from an issue's sources, or writes sources for a data
// directory.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/artgen/art_pictures.h"
#include "tools/formats/issue_build.h"

namespace {

// Printed to stdout for --help and is the usage text for errors, so its wording is the tool's
// user-facing reference.
void usage(FILE* to) {
    std::fprintf(to,
                 "usage: nk96-issue build SRC DEST [--assets DIR]...\n"
                 "       nk96-issue unpack DATA SRC [--force]\n"
                 "build   makes the data directory DEST from the issue in SRC (a directory with\n"
                 "        issue.txt, or that file); files the sources name are looked for next\n"
                 "        to them, then in each --assets DIR; 'builtin' pictures are the sample\n"
                 "        issue's own, drawn as nk96-artgen draws them; DEST lies outside SRC\n"
                 "unpack  writes sources for the data directory DATA into SRC; building them\n"
                 "        gives the same bytes again\n"
                 "Both write a new folder beside the target and put it in place when it is\n"
                 "complete; a run that fails leaves the target as it was.\n"
                 "The formats are described in issue/README.md.\n");
}

// Also called in both catch blocks, so warnings gathered before a failure still reach stderr ahead
// of the error text.
void printWarnings(const nk96tools::Warnings& warnings) {
    for (const std::string& w : warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // --help and --version count only as the sole argument; mixed with others they fall through to
    // the usage error at the end.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        usage(stdout);
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("nk96-issue %s\n", QT_VERSION_TEXT);
        return 0;
    }
    nk96tools::Warnings warnings;
    try {
        // Options start after SRC and DEST. A trailing --assets with no directory fails the i + 1
        // test and is reported as an unknown argument. The directories keep their given order,
        // which is the order they are searched.
        if (args.size() >= 3 && args[0] == "build") {
            std::vector<nk96tools::fs::path> assets;
            for (size_t i = 3; i < args.size(); ++i) {
                if (args[i] == "--assets" && i + 1 < args.size()) {
                    assets.emplace_back(args[++i]);
                } else {
                    std::fprintf(stderr, "nk96-issue: unknown argument %s (try --help)\n",
                                 args[i].c_str());
                    return 1;
                }
            }
            // The two render functions draw the sources' 'builtin' pictures, so build output
            // matches nk96-artgen's pictures.
            nk96tools::buildIssue(args[1], args[2], assets, warnings,
                                  {nk96art::renderMainPicture, nk96art::renderTitlePicture});
            printWarnings(warnings);
            return 0;
        }
        if ((args.size() == 3 || args.size() == 4) && args[0] == "unpack") {
            // The only fourth argument accepted is exactly "--force"; any other is rejected before
            // anything is unpacked.
            bool force = args.size() == 4 && args[3] == "--force";
            if (args.size() == 4 && !force) {
                std::fprintf(stderr, "nk96-issue: unknown argument %s (try --help)\n",
                             args[3].c_str());
                return 1;
            }
            nk96tools::unpackIssue(args[1], args[2], force, warnings);
            printWarnings(warnings);
            return 0;
        }
    } catch (const std::exception& e) {
        printWarnings(warnings);
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    } catch (...) {
        printWarnings(warnings);
        std::fprintf(stderr, "nk96-issue: stopped by an unknown error\n");
        return 1;
    }
    // Reached by any other command or count, such as "build" with fewer than two paths.
    std::fprintf(stderr, "usage: nk96-issue build SRC DEST | unpack DATA SRC (try --help)\n");
    return 1;
}
