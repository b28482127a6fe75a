// The identity file "data\ident96.nkt": read by the reader from the scrambled data file, and the
// format itself, whose good files must come back unchanged through writing and reading.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "fuzz/reader_fixture.h"
#include "platform/core/issue_identity.h"
#include "reader/shell/identity_file.h"
#include "reader/shell/shell_state.h"

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "identity file: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace identity = platform::identity;
    qtfuzz::ReaderFixture& f = qtfuzz::ReaderFixture::get();
    f.begin();
    f.putDataScrambled(identity::kFileName, std::span(data, size));
    qtfuzz::runProgram([] { nk96::shell::ReadIdentityFile(); });

    identity::IssueIdentity id;
    if (!identity::parse(std::span(data, size), id).empty()) {
        if (!(id == identity::IssueIdentity{})) broken("a refused file left texts behind");
        return 0;
    }
    if (id.rootTitle && nk96::shell::RootTitle.str() != *id.rootTitle)
        broken("the reader shows another root title");
    identity::IssueIdentity again;
    if (!identity::parse(identity::encode(id), again).empty())
        broken("the file written from good texts is refused");
    if (!(again == id)) broken("the written file gives other texts");
    return 0;
}
