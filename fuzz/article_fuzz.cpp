// An article file with its markup header, scrambled as the issue stores it, shown in the viewer
// and worked through with the keys: smooth and step scrolling, paging to the end and back,
// growing and shrinking the window, both switches, printing.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/reader_fixture.h"
#include "reader/shell/shell_state.h"
#include "reader/viewer/viewer_commands.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using qtfuzz::key;
    qtfuzz::ReaderFixture& f = qtfuzz::ReaderFixture::get();
    std::vector<keyboard::Keystroke> keys;
    // Each key redraws the view at most once; paging reaches the end of articles up to 190
    // lines, where a scroll and a page must stop.
    for (const char* k : {"Down", "Down", "PgDn", "-",    "+", "Z",    "Down", "PgDn",
                          "Up",   "PgUp", "F",    "Down", "Z", "PgDn", "PgDn", "PgDn",
                          "PgDn", "PgDn", "Down", "PgUp", "+", "D",    "Esc"})
        keys.push_back(key(k));
    f.begin(std::move(keys));
    f.putDataScrambled("NK96_7.NKT", std::span(data, size));
    qtfuzz::runProgram([&] {
        if (!f.planarScreen()) return;
        nk96::shell::SmoothScroll = 1;
        nk96::shell::ColourMarkup = 1;
        nk96::shell::FastWindow = 1;  // the window's slide does not depend on the article
        nk96::viewer::OpenPrinter();
        nk96::viewer::ShowArticle(0, 0, 0, platform::PString("Fuzz"), 7);
    });
    return 0;
}
