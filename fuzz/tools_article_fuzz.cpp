// The issue tools' article source with its colour tags, and the plain article file they read
// back. What compiles must come back from the file as source that compiles to the same bytes.
// Any other file may be read back as some source (unpacking compiles it and keeps the file as
// it is when the bytes differ), but never breaks the reading.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "tools/formats/article_source.h"
#include "tools/formats/diag.h"

namespace {

[[noreturn]] void broken(const char* what, const std::string& detail) {
    std::fprintf(stderr, "article source: %s\n%s\n", what, detail.c_str());
    std::abort();
}

void checkRoundTrip(std::span<const uint8_t> file, const char* what) {
    std::optional<std::string> source = nk96tools::decompileArticle(file);
    if (!source) return;
    try {
        if (nk96tools::compileArticle(*source, "again.txt") !=
            std::vector<uint8_t>(file.begin(), file.end()))
            broken(what, *source);
    } catch (const nk96tools::FormatError& e) {
        broken(what, std::string(e.what()) + "\n--- source:\n" + *source);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (std::optional<std::string> source = nk96tools::decompileArticle(std::span(data, size))) {
        try {
            nk96tools::compileArticle(*source, "again.txt");
        } catch (const nk96tools::FormatError&) {
        }
    }

    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> file;
    try {
        file = nk96tools::compileArticle(text, "artikel.txt");
    } catch (const nk96tools::FormatError&) {
        return 0;
    }
    if (!nk96tools::decompileArticle(file)) broken("a compiled article is not read back", "");
    checkRoundTrip(file, "a compiled article comes back otherwise");
    return 0;
}
