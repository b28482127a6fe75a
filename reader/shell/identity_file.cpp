// Reading the identity file: through the DOS file layer into memory, unscrambled there (the
// scratch file keeps what it holds), checked as a whole before any text is taken.
#include "reader/shell/identity_file.h"

#include <span>
#include <string>

#include "platform/core/issue_identity.h"
#include "platform/core/runtime.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "reader/shell/data_files.h"
#include "reader/shell/shell_state.h"

namespace nk96::shell {

namespace {

namespace identity = platform::identity;

// Writes one line to standard error, prefixed with the program name and the identity file's path,
// so every rejection reads the same.
void ReportBadIdentity(const std::string& why) {
    platform::writeStandardError("nk96: " + IdentityFile.str() + ": " + why +
                                 "; the built-in texts stay");
}

}  // namespace

void ReadIdentityFile() {
    uint8_t buffer[identity::kMaxFileSize];
    uint16_t n = 0;
    uint16_t error = 0;
    int32_t size = 0;
    {
        // With checking off, DOS failures show up only through ioResult instead of ending the
        // program; the block ends before anything is reported.
        dos::IoCheckOff unchecked;
        dos::File f;
        dos::assign(f, IdentityFile);
        dos::reset(f, 1);
        error = dos::ioResult();
        // No file or no directory means the issue has no identity file, so it returns silently.
        if (error == dos::kErrFileNotFound || error == dos::kErrPathNotFound) return;
        if (error == 0) {
            size = dos::fileSize(f);
            error = dos::ioResult();
            // An oversized file is not read, so error stays 0 and the size check below reports it.
            if (error == 0 && size <= static_cast<int32_t>(sizeof buffer)) {
                dos::blockRead(f, buffer, static_cast<uint16_t>(size), n);
                error = dos::ioResult();
            }
            dos::close(f);
            // A close failure counts only when nothing failed before, so the first error is the
            // one reported.
            if (error == 0) error = dos::ioResult();
        }
    }
    if (error != 0) {
        ReportBadIdentity("cannot be read (DOS error " + std::to_string(error) + ")");
        return;
    }
    if (size > static_cast<int32_t>(sizeof buffer)) {
        ReportBadIdentity("has " + std::to_string(size) + " bytes, at most " +
                          std::to_string(sizeof buffer));
        return;
    }
    // Only the n bytes actually read are unscrambled, in place, with the data files' key.
    std::span<uint8_t> plain(buffer, n);
    platform::scrambleBytes(plain, DataKey);
    identity::IssueIdentity texts;
    // An empty reason means the whole file passed; any other reason leaves every text unchanged.
    std::string why = identity::parse(plain, texts);
    if (!why.empty()) {
        ReportBadIdentity(why);
        return;
    }
    // Each text the file gives replaces the built-in one; the others stay.
    if (texts.rootTitle) RootTitle = platform::PString(*texts.rootTitle);
    if (texts.imprint)
        for (size_t k = 0; k < ImprintLines.size(); ++k)
            ImprintLines[k] = platform::PString((*texts.imprint)[k]);
    if (texts.closingText)
        for (size_t k = 0; k < ClosingLines.size(); ++k)
            ClosingLines[k] = platform::PString((*texts.closingText)[k]);
    if (texts.windowTitle) platform::setWindowTitle(*texts.windowTitle);
}

}  // namespace nk96::shell
