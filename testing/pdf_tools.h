// PDF files as the tests read them, through poppler's command-line tools (Debian's
// poppler-utils): the text of pages, the number of pages, a page as a grey picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qt_test {

// True when pdftotext, pdfinfo and pdftoppm can be run; tests that need them skip otherwise.
bool havePdfTools();
constexpr const char* kNoPdfTools = "pdftotext, pdfinfo or pdftoppm missing (poppler-utils)";

// The text of pages first..last (0 for all) as `pdftotext -layout` lays it out; pages end with
// a form feed.
std::string pdfText(const std::filesystem::path& pdf, int first = 0, int last = 0);
// The number of pages, 0 when the file is no PDF.
int pdfPages(const std::filesystem::path& pdf);

// One page rendered at `dpi` in 8-bit grey (0 black), row by row.
struct GreyPage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    bool valid = false;
    bool dark(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)] < 128; }
};
GreyPage pdfPage(const std::filesystem::path& pdf, int page, int dpi);

}  // namespace qt_test
