/*
 * BASIC sequential input over the DOS handle calls. Each file number 1..255 owns an optional slot
 * in the system's BASIC state, which holds a handle and a read buffer. openInput fills a slot;
 * input, lineInput and eof read through peek, which refills the buffer once pos reaches end; close
 * empties the slot again. Failures go to platform::runError with a BASIC error number.
 */
#include "platform/dos/dos_basic_files.h"

#include "platform/core/runtime.h"
#include "platform/dos/dos_system.h"

namespace dos::basic {
namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr uint8_t kTab = 9;
constexpr uint8_t kCtrlZ = 26;
constexpr uint8_t kQuote = '"';

// The range is checked before indexing, so files is only indexed with 1..255; an empty slot is
// error 52 as well.
BasicInput& file(int n, const Where& where) {
    auto& files = system().basic().files;
    if (n < 1 || n > 255 || !files[static_cast<size_t>(n)])
        platform::runError(kBadFileNumber, where);
    return *files[static_cast<size_t>(n)];
}

// The next byte, or -1 when nothing is left.
int peek(BasicInput& f, const Where& where) {
    // Refill: pos goes back to 0 and end to the bytes read. A read that returns nothing leaves end
    // at 0, so the next peek tries the handle again.
    if (f.pos >= f.end) {
        size_t got = 0;
        if (read(f.handle, f.buffer, got) != kOk) platform::runError(kDeviceIoError, where);
        f.pos = 0;
        f.end = static_cast<uint16_t>(got);
        if (got == 0) return -1;
    }
    return f.buffer[f.pos];
}

void append(std::string& s, int c, const Where& where) {
    // Checked before appending, so an item may hold exactly kMaxString bytes and only the byte
    // after that is error 15.
    if (s.size() >= kMaxString) platform::runError(kStringTooLong, where);
    s += static_cast<char>(c);
}

// After a carriage return: a directly following line feed belongs to the line end.
void skipLineFeed(BasicInput& f, const Where& where) {
    if (peek(f, where) == kLF) ++f.pos;
}

}  // namespace

void openInput(int n, std::string_view name, Where where) {
    if (n < 1 || n > 255) platform::runError(kBadFileNumber, where);
    auto& slot = system().basic().files[static_cast<size_t>(n)];
    if (slot) platform::runError(kFileAlreadyOpen, where);
    Handle h = 0;
    switch (open(name, Access::Read, h)) {
        case kOk:
            break;
        case kErrFileNotFound:
            platform::runError(kFileNotFound, where);
        case kErrPathNotFound:
            platform::runError(kPathNotFound, where);
        case kErrTooManyOpenFiles:
            platform::runError(kTooManyFiles, where);
        case kErrAccessDenied:
            platform::runError(kPathFileAccessError, where);
        default:
            platform::runError(kDeviceIoError, where);
    }
    // The slot is filled only after a successful open, so a failed OPEN leaves the number free.
    slot.emplace();
    slot->handle = h;
}

std::string input(int n, Where where) {
    BasicInput& f = file(n, where);
    int c = peek(f, where);
    // Checked before the blanks are skipped: when only blanks remain, the loops below find nothing
    // and an empty item comes back without error 62.
    if (c < 0) platform::runError(kInputPastEnd, where);
    // A carriage return is not skipped here, so a line that starts with one yields an empty item.
    while (c == ' ' || c == kTab || c == kLF) {
        ++f.pos;
        c = peek(f, where);
    }
    std::string item;
    if (c == kQuote) {
        ++f.pos;
        while ((c = peek(f, where)) >= 0) {
            ++f.pos;
            if (c == kQuote || c == kCtrlZ) break;
            append(item, c, where);
        }
        if (c == kCtrlZ) return item;
        // The rest up to the separator does not belong to the item.
        while ((c = peek(f, where)) >= 0) {
            ++f.pos;
            if (c == ',' || c == kCtrlZ) break;
            if (c == kCR) {
                skipLineFeed(f, where);
                break;
            }
        }
        return item;
    }
    while ((c = peek(f, where)) >= 0) {
        ++f.pos;
        if (c == ',' || c == kCtrlZ) break;
        if (c == kCR) {
            skipLineFeed(f, where);
            break;
        }
        // Blanks inside or after an unquoted item are kept: "ab ,c" reads as "ab " and then "c".
        if (c != kLF && c != kTab) append(item, c, where);
    }
    return item;
}

std::string lineInput(int n, Where where) {
    BasicInput& f = file(n, where);
    if (peek(f, where) < 0) platform::runError(kInputPastEnd, where);
    std::string line;
    int c;
    while ((c = peek(f, where)) >= 0) {
        ++f.pos;
        if (c == kCtrlZ) break;
        if (c == kCR) {
            skipLineFeed(f, where);
            break;
        }
        append(line, c, where);
    }
    return line;
}

bool eof(int n, Where where) {
    return peek(file(n, where), where) < 0;
}

void close(int n) {
    if (n < 1 || n > 255) return;
    auto& slot = system().basic().files[static_cast<size_t>(n)];
    if (!slot) return;
    dos::close(slot->handle);
    slot.reset();
}

void closeAll() {
    for (int n = 1; n <= 255; ++n) close(n);
}

}  // namespace dos::basic
