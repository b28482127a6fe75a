/*
 * Turbo Pascal-style file I/O over the DOS handle calls, for untyped and typed files counted in
 * records and for text files read through a buffer. The I/O routines run their work through io. io
 * skips the work while an error is pending in the shared PascalState, records any new error there,
 * and raises it through runError unless an IoCheckOff is alive; ioResult reads and clears it.
 * assign makes a file Closed; reset, rewrite or append open it; close returns it to Closed. The
 * need helpers turn a wrong mode into errors 102 to 105.
 */
#include "platform/dos/dos_files.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/core/runtime.h"

namespace dos {
namespace {

constexpr uint8_t kCR = 13;
constexpr uint8_t kLF = 10;
constexpr uint8_t kCtrlZ = 26;

PascalState& state() {
    return system().pascal();
}

// The check the compiler puts after every I/O call in {$I+}.
void check(const Where& where) {
    PascalState& s = state();
    if (s.inOutRes != 0 && s.uncheckedDepth == 0) {
        uint16_t code = s.inOutRes;
        s.inOutRes = 0;
        platform::runError(code, where);
    }
}

// Runs `op` unless an error is pending (then the call is skipped, as in Turbo Pascal), records
// its error and applies the check. True when the operation ran and succeeded.
template <class Op>
bool io(const Where& where, Op&& op) {
    PascalState& s = state();
    bool ok = false;
    // A pending error skips the operation, so after a failed call with checking off nothing runs
    // until ioResult clears it. check still runs, so the pending error is raised once checking is
    // back on.
    if (s.inOutRes == 0) {
        s.inOutRes = op();
        ok = s.inOutRes == 0;
    }
    check(where);
    return ok;
}

uint16_t dosError(uint16_t e) {
    return runtimeErrorOf(e);
}

bool isOpen(FileMode m) {
    return m == FileMode::Input || m == FileMode::Output || m == FileMode::InOut;
}

uint16_t needOpen(FileMode m) {
    if (m == FileMode::Unassigned) return kRtlNotAssigned;
    return isOpen(m) ? kOk : kRtlNotOpen;
}

// Output gives 104, Closed 103 and Unassigned 102; InOut passes.
uint16_t needInput(FileMode m) {
    if (m == FileMode::Input) return kOk;
    return m == FileMode::Output ? kRtlNotOpenForInput : needOpen(m);
}

uint16_t needOutput(FileMode m) {
    if (m == FileMode::Output) return kOk;
    return m == FileMode::Input ? kRtlNotOpenForOutput : needOpen(m);
}

// The byte position of an open file.
uint16_t position(Handle h, uint32_t& pos) {
    // Seeking by 0 from the current position leaves the file where it is and reports the offset.
    return seek(h, 0, Origin::Current, pos);
}

}  // namespace

// The depth is a counter, so guards nest and checking returns only when the outermost one is
// destroyed.
IoCheckOff::IoCheckOff() : state_(&state()) {
    ++state_->uncheckedDepth;
}
IoCheckOff::~IoCheckOff() {
    --state_->uncheckedDepth;
}

uint16_t ioResult() {
    PascalState& s = state();
    uint16_t r = s.inOutRes;
    s.inOutRes = 0;
    return r;
}

bool ioChecking() {
    return state().uncheckedDepth == 0;
}

void setFileMode(uint8_t mode) {
    state().fileMode = mode;
}

uint8_t fileMode() {
    return state().fileMode;
}

// ---- untyped and typed files ----

void assign(File& f, std::string_view name) {
    if (isOpen(f.mode)) dos::close(f.handle);  // an open file would otherwise leak its handle
    f.name = std::string(name);
    f.mode = FileMode::Closed;
}

void reset(File& f, uint16_t recSize, Where where) {
    io(where, [&]() -> uint16_t {
        if (f.mode == FileMode::Unassigned) return kRtlNotAssigned;
        if (recSize == 0) return kErrInvalidAccessCode;
        // The file is marked Closed before the new open, so a failed reset leaves it closed and
        // not holding the old handle.
        if (isOpen(f.mode)) dos::close(f.handle);
        f.mode = FileMode::Closed;
        // fileMode 0, 1 and 2 become the access mode; above 2 is error 12. With mode 2, access
        // denied falls back to read-only, so a read-only file still opens, still as InOut.
        uint8_t m = fileMode();
        if (m > 2) return kErrInvalidAccessCode;
        Handle h = 0;
        uint16_t e = open(f.name, static_cast<Access>(m), h);
        if (e == kErrAccessDenied && m == 2) e = open(f.name, Access::Read, h);
        if (e) return dosError(e);
        f.handle = h;
        f.recSize = recSize;
        f.mode = FileMode::InOut;
        return kOk;
    });
}

void rewrite(File& f, uint16_t recSize, Where where) {
    io(where, [&]() -> uint16_t {
        if (f.mode == FileMode::Unassigned) return kRtlNotAssigned;
        if (recSize == 0) return kErrInvalidAccessCode;
        if (isOpen(f.mode)) dos::close(f.handle);
        f.mode = FileMode::Closed;
        Handle h = 0;
        if (uint16_t e = create(f.name, h)) return dosError(e);
        f.handle = h;
        f.recSize = recSize;
        f.mode = FileMode::InOut;
        return kOk;
    });
}

namespace {

uint16_t readRecords(File& f, void* buffer, uint16_t count, uint16_t* result) {
    if (uint16_t e = needOpen(f.mode)) return e;
    // Counted in size_t, because 65535 records of 65535 bytes would overflow 16 bits.
    size_t bytes = size_t{count} * f.recSize;
    size_t got = 0;
    if (uint16_t e = read(f.handle, {static_cast<uint8_t*>(buffer), bytes}, got))
        return dosError(e);
    // A partial record at the end is not counted: 300 bytes of 128-byte records make 2. With
    // result given, the short count is returned; without it, any shortfall is error 100.
    auto records = static_cast<uint16_t>(got / f.recSize);
    if (result) *result = records;
    return !result && records < count ? kRtlReadPastEnd : kOk;
}

uint16_t writeRecords(File& f, const void* buffer, uint16_t count, uint16_t* result) {
    if (uint16_t e = needOpen(f.mode)) return e;
    size_t bytes = size_t{count} * f.recSize;
    size_t put = 0;
    if (bytes > 0) {  // a DOS write of no bytes would truncate the file
        if (uint16_t e = write(f.handle, {static_cast<const uint8_t*>(buffer), bytes}, put))
            return dosError(e);
    }
    // With count 0 nothing is written, and 0 records is no shortfall.
    auto records = static_cast<uint16_t>(put / f.recSize);
    if (result) *result = records;
    return !result && records < count ? kRtlDiskWrite : kOk;
}

}  // namespace

void blockRead(File& f, void* buffer, uint16_t count, Where where) {
    io(where, [&] { return readRecords(f, buffer, count, nullptr); });
}

void blockRead(File& f, void* buffer, uint16_t count, uint16_t& result, Where where) {
    // Zeroed first, so a call skipped by a pending error reports 0 records.
    result = 0;
    io(where, [&] { return readRecords(f, buffer, count, &result); });
}

void blockWrite(File& f, const void* buffer, uint16_t count, Where where) {
    io(where, [&] { return writeRecords(f, buffer, count, nullptr); });
}

void blockWrite(File& f, const void* buffer, uint16_t count, uint16_t& result, Where where) {
    result = 0;
    io(where, [&] { return writeRecords(f, buffer, count, &result); });
}

void readRecord(File& f, void* record, size_t size, Where where) {
    io(where, [&]() -> uint16_t {
        if (uint16_t e = needOpen(f.mode)) return e;
        // A record of the wrong size is a fault of the calling code, so it is thrown as
        // logic_error and not turned into a run-time error.
        if (size != f.recSize) {
            throw std::logic_error("dos: record of " + std::to_string(size) +
                                   " bytes read from a file of " + std::to_string(f.recSize) +
                                   "-byte records");
        }
        return readRecords(f, record, 1, nullptr);
    });
}

void writeRecord(File& f, const void* record, size_t size, Where where) {
    io(where, [&]() -> uint16_t {
        if (uint16_t e = needOpen(f.mode)) return e;
        if (size != f.recSize) {
            throw std::logic_error("dos: record of " + std::to_string(size) +
                                   " bytes written to a file of " + std::to_string(f.recSize) +
                                   "-byte records");
        }
        return writeRecords(f, record, 1, nullptr);
    });
}

void seek(File& f, int32_t record, Where where) {
    io(where, [&]() -> uint16_t {
        if (uint16_t e = needOpen(f.mode)) return e;
        uint32_t pos = 0;
        // The byte offset is formed in 64 bits so record * recSize cannot overflow.
        return dosError(seek(f.handle, int64_t{record} * f.recSize, Origin::Start, pos));
    });
}

int32_t filePos(File& f, Where where) {
    uint32_t pos = 0;
    io(where, [&]() -> uint16_t {
        if (uint16_t e = needOpen(f.mode)) return e;
        return dosError(position(f.handle, pos));
    });
    // max with 1 keeps the division defined for a record size of 0. When the call is skipped or
    // fails, pos stays 0 and so does the result.
    return static_cast<int32_t>(pos / std::max<uint16_t>(f.recSize, 1));
}

int32_t fileSize(File& f, Where where) {
    uint32_t size = 0;
    io(where, [&]() -> uint16_t {
        if (uint16_t e = needOpen(f.mode)) return e;
        return dosError(fileSize(f.handle, size));
    });
    return static_cast<int32_t>(size / std::max<uint16_t>(f.recSize, 1));
}

bool eof(File& f, Where where) {
    // Starts true, so a skipped or failed call reports the end.
    bool atEnd = true;
    io(where, [&]() -> uint16_t {
        if (uint16_t e = needOpen(f.mode)) return e;
        uint32_t pos = 0, size = 0;
        if (uint16_t e = position(f.handle, pos)) return dosError(e);
        if (uint16_t e = fileSize(f.handle, size)) return dosError(e);
        atEnd = pos >= size;
        return kOk;
    });
    return atEnd;
}

void truncate(File& f, Where where) {
    io(where, [&]() -> uint16_t {
        if (uint16_t e = needOpen(f.mode)) return e;
        return dosError(truncate(f.handle));
    });
}

void close(File& f, Where where) {
    io(where, [&]() -> uint16_t {
        if (uint16_t e = needOpen(f.mode)) return e;
        // Marked Closed before the DOS close, so the file counts as closed even when that close
        // fails.
        f.mode = FileMode::Closed;
        return dosError(close(f.handle));
    });
}

namespace {

// The stored name changes only after the DOS rename succeeds; an open file is not refused here.
uint16_t renameNamed(FileMode mode, std::string& name, std::string_view newName) {
    if (mode == FileMode::Unassigned) return kRtlNotAssigned;
    if (uint16_t e = rename(name, newName)) return dosError(e);
    name = std::string(newName);
    return kOk;
}

uint16_t eraseNamed(FileMode mode, const std::string& name) {
    if (mode == FileMode::Unassigned) return kRtlNotAssigned;
    return dosError(remove(name));
}

}  // namespace

void rename(File& f, std::string_view newName, Where where) {
    io(where, [&] { return renameNamed(f.mode, f.name, newName); });
}

void erase(File& f, Where where) {
    io(where, [&] { return eraseNamed(f.mode, f.name); });
}

// ---- text files ----

namespace {

// The next byte of a text file opened for input, or -1 at the end; `error` gets a read error.
int peekByte(TextFile& f, uint16_t& error) {
    // Refills the buffer when it is used up. A read error or an empty read gives -1, and since
    // bufEnd is then 0, the next call reads again.
    if (f.bufPos >= f.bufEnd) {
        size_t got = 0;
        error = dosError(read(f.handle, f.buffer, got));
        f.bufPos = 0;
        f.bufEnd = static_cast<uint16_t>(got);
        if (error || got == 0) return -1;
    }
    return f.buffer[f.bufPos];
}

// Stops before a line end, a Ctrl-Z or the end of the file without consuming it, so eoln still
// sees it. maxLen leaves the rest for the next read: with maxLen 3, "abcd" CR LF gives "abc" and
// then "d".
uint16_t readChars(TextFile& f, platform::PString& s, uint8_t maxLen) {
    s.setSize(0);
    if (uint16_t e = needInput(f.mode)) return e;
    uint16_t error = 0;
    while (s.size() < maxLen) {
        int c = peekByte(f, error);
        // A lone line feed ends the line only with LineEnds::Any; otherwise it is text.
        if (c < 0 || c == kCR || c == kCtrlZ || (c == kLF && f.lineEnds == LineEnds::Any)) break;
        s += static_cast<char>(c);
        ++f.bufPos;
    }
    return error;
}

uint16_t skipLine(TextFile& f) {
    if (uint16_t e = needInput(f.mode)) return e;
    uint16_t error = 0;
    while (true) {
        int c = peekByte(f, error);
        if (c < 0 || c == kCtrlZ) return error;  // Ctrl-Z stays: the file remains at its end
        ++f.bufPos;
        // With LineEnds::Any a lone LF ends the line. A CR takes a following LF along with it, so
        // CR LF is one line end.
        if (c == kLF && f.lineEnds == LineEnds::Any) return kOk;
        if (c == kCR) {
            if (peekByte(f, error) == kLF) ++f.bufPos;
            return error;
        }
    }
}

uint16_t openText(TextFile& f, FileMode mode) {
    if (f.mode == FileMode::Unassigned) return kRtlNotAssigned;
    if (isOpen(f.mode)) dos::close(f.handle);
    f.mode = FileMode::Closed;
    // The buffer is emptied so that bytes of the earlier file are not read as this one's.
    f.bufPos = f.bufEnd = 0;
    Handle h = 0;
    uint16_t e = mode == FileMode::Input ? open(f.name, Access::Read, h) : create(f.name, h);
    if (e) return dosError(e);
    f.handle = h;
    f.mode = mode;
    return kOk;
}

uint16_t writeBytes(TextFile& f, std::string_view bytes) {
    if (uint16_t e = needOutput(f.mode)) return e;
    if (bytes.empty()) return kOk;
    size_t put = 0;
    if (uint16_t e =
            write(f.handle, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, put))
        return dosError(e);
    // A short write is error 101.
    return put < bytes.size() ? kRtlDiskWrite : kOk;
}

}  // namespace

void assign(TextFile& f, std::string_view name) {
    if (isOpen(f.mode)) dos::close(f.handle);
    f.name = std::string(name);
    f.mode = FileMode::Closed;
    f.bufPos = f.bufEnd = 0;
}

void reset(TextFile& f, Where where) {
    io(where, [&] { return openText(f, FileMode::Input); });
}

void rewrite(TextFile& f, Where where) {
    io(where, [&] { return openText(f, FileMode::Output); });
}

void append(TextFile& f, Where where) {
    io(where, [&]() -> uint16_t {
        if (f.mode == FileMode::Unassigned) return kRtlNotAssigned;
        if (isOpen(f.mode)) dos::close(f.handle);
        f.mode = FileMode::Closed;
        f.bufPos = f.bufEnd = 0;
        Handle h = 0;
        // Opened for reading and writing, since the file's tail must be read before it is cut.
        if (uint16_t e = open(f.name, Access::ReadWrite, h)) return dosError(e);
        uint32_t size = 0, pos = 0;
        uint16_t e = fileSize(h, size);
        // Looks at the last 128 bytes at most, or all of a shorter file, for a Ctrl-Z. For 300
        // bytes the read starts at 172, and a Ctrl-Z at buffer index 127 puts the cut at 299, so
        // new text replaces the Ctrl-Z instead of following it.
        if (!e) e = seek(h, size > 128 ? size - 128 : 0, Origin::Start, pos);
        size_t got = 0;
        if (!e) e = read(h, f.buffer, got);
        if (!e) {
            auto z = std::find(f.buffer.begin(), f.buffer.begin() + got, kCtrlZ);
            if (z != f.buffer.begin() + got) {
                e = seek(h, pos + (z - f.buffer.begin()), Origin::Start, pos);
                if (!e) e = truncate(h);
            }
        }
        if (e) {
            // The new handle is closed on failure, so a failed append leaves nothing open.
            dos::close(h);
            return dosError(e);
        }
        f.handle = h;
        f.mode = FileMode::Output;
        return kOk;
    });
}

void read(TextFile& f, platform::PString& s, uint8_t maxLen, Where where) {
    // Cleared outside io too, so a call skipped by a pending error leaves an empty string.
    s.setSize(0);
    io(where, [&] { return readChars(f, s, maxLen); });
}

void readLn(TextFile& f, platform::PString& s, uint8_t maxLen, Where where) {
    s.setSize(0);
    io(where, [&] {
        uint16_t e = readChars(f, s, maxLen);
        // skipLine then drops whatever part of the line maxLen left unread, along with the line
        // end.
        return e ? e : skipLine(f);
    });
}

void readLn(TextFile& f, Where where) {
    io(where, [&] { return skipLine(f); });
}

bool eof(TextFile& f, Where where) {
    bool atEnd = true;
    io(where, [&]() -> uint16_t {
        if (uint16_t e = needInput(f.mode)) return e;
        uint16_t error = 0;
        int c = peekByte(f, error);
        // A Ctrl-Z counts as the end without being consumed.
        atEnd = c < 0 || c == kCtrlZ;
        return error;
    });
    return atEnd;
}

bool eoln(TextFile& f, Where where) {
    bool atEnd = true;
    io(where, [&]() -> uint16_t {
        if (uint16_t e = needInput(f.mode)) return e;
        uint16_t error = 0;
        int c = peekByte(f, error);
        // True at the end of the file as well as before a line end.
        atEnd = c < 0 || c == kCtrlZ || c == kCR || (c == kLF && f.lineEnds == LineEnds::Any);
        return error;
    });
    return atEnd;
}

void write(TextFile& f, std::string_view bytes, Where where) {
    io(where, [&] { return writeBytes(f, bytes); });
}

void write(TextFile& f, const platform::PString& s, Where where) {
    write(f, s.view(), where);
}

void write(TextFile& f, const char* bytes, Where where) {
    write(f, std::string_view(bytes), where);
}

void write(TextFile& f, char c, Where where) {
    write(f, std::string_view(&c, 1), where);
}

void writeLn(TextFile& f, Where where) {
    write(f, std::string_view("\r\n"), where);
}

void writeLn(TextFile& f, std::string_view bytes, Where where) {
    // The text and its CR LF go out as one DOS write.
    std::string line(bytes);
    line += "\r\n";
    write(f, std::string_view(line), where);
}

void writeLn(TextFile& f, const platform::PString& s, Where where) {
    writeLn(f, s.view(), where);
}

void writeLn(TextFile& f, const char* bytes, Where where) {
    writeLn(f, std::string_view(bytes), where);
}

void flush(TextFile& f, Where where) {
    // Every write goes straight to DOS, so there is nothing left to send.
    io(where, [&] { return needOutput(f.mode); });
}

void close(TextFile& f, Where where) {
    io(where, [&]() -> uint16_t {
        if (uint16_t e = needOpen(f.mode)) return e;
        f.mode = FileMode::Closed;
        f.bufPos = f.bufEnd = 0;
        return dosError(close(f.handle));
    });
}

void rename(TextFile& f, std::string_view newName, Where where) {
    io(where, [&] { return renameNamed(f.mode, f.name, newName); });
}

void erase(TextFile& f, Where where) {
    io(where, [&] { return eraseNamed(f.mode, f.name); });
}

}  // namespace dos
