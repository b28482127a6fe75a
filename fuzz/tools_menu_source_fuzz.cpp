// The issue tools' menu source (menu.txt) and the binary menu file they read back. A source that
// parses must survive the way through the file and back to source text unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "tools/formats/diag.h"
#include "tools/formats/menu_source.h"

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "menu source: %s\n", what);
    std::abort();
}

}  // namespace

// The input is tried first as a binary menu file and then as menu source text; a source that
// parses must encode, decode to equal records, and format back to source that parses to the same
// records.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace nk96tools;
    try {
        // Arbitrary bytes may be refused with a FormatError; any other exception is not caught and
        // fails the run.
        decodeMenuFile(std::span(data, size), "nk96menu.___");
    } catch (const FormatError&) {
    }

    std::string_view text(reinterpret_cast<const char*>(data), size);
    Warnings warnings;
    MenuSource source;
    try {
        source = parseMenuSource(text, "menu.txt", warnings);
    } catch (const FormatError&) {
        // Text that does not parse as a menu source ends the input without further checks.
        return 0;
    }
    std::vector<uint8_t> file = encodeMenuFile(source.records);
    std::vector<MenuRecord> records;
    try {
        records = decodeMenuFile(file, "nk96menu.___");
    } catch (const FormatError& e) {
        // The decoder's message is printed before the abort so that the crash output shows why the
        // file was refused.
        std::fprintf(stderr, "%s\n", e.what());
        broken("the file written from a good source is refused");
    }
    if (records != source.records) broken("the file does not give the records back");

    // Article numbers map to file names for formatting; when a number appears twice, the later
    // file name overwrites the earlier one.
    std::map<uint16_t, std::string> files;
    for (const ArticleRef& a : source.articles) files[a.number] = a.file;
    std::string again = formatMenuSource(records, files);
    Warnings moreWarnings;
    try {
        // Only the records are compared; the warnings of this second parse are collected but never
        // checked.
        if (parseMenuSource(again, "again.txt", moreWarnings).records != records) {
            std::fprintf(stderr, "--- written source:\n%s\n", again.c_str());
            broken("the written source gives other records");
        }
    } catch (const FormatError& e) {
        std::fprintf(stderr, "%s\n--- written source:\n%s\n", e.what(), again.c_str());
        broken("the written source is refused");
    }
    return 0;
}
