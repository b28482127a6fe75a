/*
 * Runs the poppler command-line tools through the shell and parses what they print. Each call
 * builds a command from a quoted PDF path and an optional page range. pdfText returns the output
 * as it comes, and pdfPages reads the count from the "Pages:" line. pdfPage renders one page into
 * a fresh temporary folder and parses the PGM file found there. A failure gives an empty string, 0
 * or a GreyPage whose valid stays false.
 */
#include "testing/pdf_tools.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "testing/files.h"
#include "testing/temp_dir.h"

namespace qt_test {
namespace {

// A path as one word for the shell.
std::string quoted(const std::filesystem::path& p) {
    std::string q = "'";
    // Each single quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
    // 'it'\''s'.
    for (char c : p.string()) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string output(const std::string& command) {
    std::string out;
    if (std::FILE* f = ::popen(command.c_str(), "r")) {
        char buf[4096];
        // A failed popen leaves the result empty, and the tool's exit status is never checked.
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        ::pclose(f);
    }
    return out;
}

std::string pages(int first, int last) {
    std::string s;
    // Zero leaves a flag out, so pages(3, 0) gives " -f 3", from page 3 to the end.
    if (first > 0) s += " -f " + std::to_string(first);
    if (last > 0) s += " -l " + std::to_string(last);
    return s;
}

}  // namespace

bool havePdfTools() {
    return std::system(
               "command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null && "
               "command -v pdftoppm >/dev/null") == 0;
}

std::string pdfText(const std::filesystem::path& pdf, int first, int last) {
    return output("pdftotext -layout -enc UTF-8" + pages(first, last) + " " + quoted(pdf) +
                  " - 2>/dev/null");
}

int pdfPages(const std::filesystem::path& pdf) {
    std::istringstream in(output("pdfinfo " + quoted(pdf) + " 2>/dev/null"));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Pages:", 0) == 0) return std::atoi(line.c_str() + 6);
    return 0;
}

GreyPage pdfPage(const std::filesystem::path& pdf, int page, int dpi) {
    TempDir dir("pdfpage");
    std::string cmd = "pdftoppm -gray -r " + std::to_string(dpi) + pages(page, page) + " " +
                      quoted(pdf) + " " + quoted(dir / "page") + " 2>/dev/null";
    GreyPage g;
    if (std::system(cmd.c_str()) != 0) return g;
    std::filesystem::path file;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) file = e.path();
    std::string pgm = readText(file);
    // P5, width, height, maximum 255, one blank, then the pixels.
    std::istringstream head(pgm);
    std::string magic;
    int max = 0;
    head >> magic >> g.width >> g.height >> max;
    if (magic != "P5" || max != 255 || g.width <= 0 || g.height <= 0) return g;
    // After maximum 255 the stream stands on the one whitespace byte, which the +1 skips.
    size_t start = static_cast<size_t>(head.tellg()) + 1;
    size_t size = static_cast<size_t>(g.width) * static_cast<size_t>(g.height);
    if (pgm.size() < start + size) return g;
    g.pixels.assign(pgm.begin() + static_cast<long>(start),
                    pgm.begin() + static_cast<long>(start + size));
    g.valid = true;
    return g;
}

}  // namespace qt_test
