// nk96-artgen DIR: draws the sample issue's pictures into DIR (main.png, title.png); with
// --preview also how the reader shows the main picture (main-screen.png, article-window.png).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/artgen/art_pictures.h"
#include "tools/formats/picture.h"

// Arguments are handled in order, and --help or --version exits with 0 as soon as it is reached,
// so a bad argument before it still ends the run with exit code 1.
int main(int argc, char** argv) {
    std::string dir;
    bool preview = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::printf(
                "usage: nk96-artgen [--preview] DIR\n"
                "Draws the sample issue's pictures: DIR/main.png (640x801, 16 colours)\n"
                "and DIR/title.png (640x480, 256 colours). --preview also writes\n"
                "DIR/main-screen.png and DIR/article-window.png, the main picture as\n"
                "the reader shows it.\n");
            return 0;
        }
        if (arg == "--version") {
            std::printf("nk96-artgen %s\n", QT_VERSION_TEXT);
            return 0;
        }
        if (arg == "--preview") {
            preview = true;
        } else if (dir.empty() && !arg.starts_with("-")) {
            dir = arg;
        } else {
            std::fprintf(stderr, "usage: nk96-artgen [--preview] DIR (try --help)\n");
            return 1;
        }
    }
    // DIR is required, so --preview on its own fails as well.
    if (dir.empty()) {
        std::fprintf(stderr, "usage: nk96-artgen [--preview] DIR (try --help)\n");
        return 1;
    }
    std::error_code ec;
    // An existing folder is not an error here; the error_code form lets a failure be reported with
    // the folder's name instead of throwing.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "nk96-artgen: %s: cannot make the folder (%s)\n", dir.c_str(),
                     ec.message().c_str());
        return 1;
    }
    try {
        // The main picture is kept because both previews are made from it rather than drawn again.
        nk96tools::IndexedImage main = nk96art::renderMainPicture();
        nk96tools::writePng(dir + "/main.png", main);
        nk96tools::writePng(dir + "/title.png", nk96art::renderTitlePicture());
        if (preview) {
            nk96tools::writePng(dir + "/main-screen.png", nk96art::previewMainScreen(main));
            nk96tools::writePng(dir + "/article-window.png", nk96art::previewArticleWindow(main));
        }
    } catch (const std::exception& e) {
        // Any exception from drawing or writing ends the run with its message and exit code 1;
        // files already written before it stay in DIR.
        std::fprintf(stderr, "nk96-artgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
