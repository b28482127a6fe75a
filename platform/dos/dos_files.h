// The Pascal run time's file layer over the DOS handle calls: untyped and typed files of fixed
// records, and text files, with Turbo Pascal's I/O checking. By default every operation is
// checked ({$I+}): a failure ends the program through platform::runError with the DOS error
// code or the run time's own number (100-106). While an IoCheckOff guard lives ({$I-}) the
// error is kept instead, ioResult() returns and clears it, and every further file operation is
// skipped until it has been read, as in Turbo Pascal.
//
// Names are DOS names in code page 437 (see dos_path.h). Each operation takes the caller's
// source position, which the run-time error report shows as the code position.
#pragma once

#include "platform/core/runtime.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/pstring.h"
#include "platform/dos/dos_system.h"

namespace dos {

using Where = platform::SourceLocation;

// {$I-} for the guard's lifetime (guards nest).
class IoCheckOff {
  public:
    IoCheckOff();
    ~IoCheckOff();
    IoCheckOff(const IoCheckOff&) = delete;
    IoCheckOff& operator=(const IoCheckOff&) = delete;

  private:
    PascalState* state_;  // of the System installed when the guard began
};

// The pending I/O error (0 if none), cleared by reading it.
uint16_t ioResult();
bool ioChecking();
// The access Reset uses for untyped and typed files: 0 read, 1 write, 2 read/write (default).
void setFileMode(uint8_t mode);
uint8_t fileMode();

enum class FileMode : uint8_t { Unassigned, Closed, Input, Output, InOut };

// An untyped or typed file: records of `recSize` bytes.
struct File {
    std::string name;
    FileMode mode = FileMode::Unassigned;
    Handle handle = 0;
    uint16_t recSize = 128;
};

void assign(File& f, std::string_view name);
inline void assign(File& f, const platform::PString& name) {
    assign(f, name.view());
}
inline void assign(File& f, const char* name) {
    assign(f, std::string_view(name));
}
// Opens an existing file with the file mode (a read-only file that refuses read/write access is
// opened for reading: data on read-only media stays usable).
void reset(File& f, uint16_t recSize = 128, Where where = Where::current());
// Creates the file, or truncates it when it exists; open for reading and writing.
void rewrite(File& f, uint16_t recSize = 128, Where where = Where::current());
// Without a result: fewer whole records than `count` is error 100 (read) or 101 (write). With
// a result: it receives the number of whole records and no error is raised for a short count.
void blockRead(File& f, void* buffer, uint16_t count, Where where = Where::current());
void blockRead(File& f, void* buffer, uint16_t count, uint16_t& result,
               Where where = Where::current());
void blockWrite(File& f, const void* buffer, uint16_t count, Where where = Where::current());
void blockWrite(File& f, const void* buffer, uint16_t count, uint16_t& result,
                Where where = Where::current());
// Read and Write of a typed file: one record of recSize bytes (the raw bytes of `record`,
// whose size must be recSize; multi-byte fields are little-endian in the file).
template <class T>
void read(File& f, T& record, Where where = Where::current());
template <class T>
void write(File& f, const T& record, Where where = Where::current());
void seek(File& f, int32_t record, Where where = Where::current());
int32_t filePos(File& f, Where where = Where::current());   // in records
int32_t fileSize(File& f, Where where = Where::current());  // whole records
// True when the position is at or past the last byte: a short last record is not at the end.
bool eof(File& f, Where where = Where::current());
void truncate(File& f, Where where = Where::current());
void close(File& f, Where where = Where::current());
void rename(File& f, std::string_view newName, Where where = Where::current());
void erase(File& f, Where where = Where::current());

// How a text file being read ends its lines. Dos: at a CR, and an LF directly after the CR
// belongs to the line end; any other LF is an ordinary character of the line (the Pascal run
// time's rule, which the programs' data files rely on). Any: a lone LF ends a line as well,
// for text that may come from other systems.
enum class LineEnds : uint8_t { Dos, Any };

// A text file: a Ctrl-Z (0x1A) ends the file when reading; lines are written with CR LF.
struct TextFile {
    std::string name;
    LineEnds lineEnds = LineEnds::Dos;
    FileMode mode = FileMode::Unassigned;
    Handle handle = 0;
    std::array<uint8_t, 128> buffer{};
    uint16_t bufPos = 0;
    uint16_t bufEnd = 0;
};

void assign(TextFile& f, std::string_view name);
inline void assign(TextFile& f, const platform::PString& name) {
    assign(f, name.view());
}
inline void assign(TextFile& f, const char* name) {
    assign(f, std::string_view(name));
}
void reset(TextFile& f, Where where = Where::current());    // for reading
void rewrite(TextFile& f, Where where = Where::current());  // create or empty, for writing
// Opens for writing at the end; a Ctrl-Z in the last 128 bytes and what follows it is cut off.
void append(TextFile& f, Where where = Where::current());
// Read: up to maxLen characters of the current line; the line end stays unread.
void read(TextFile& f, platform::PString& s, uint8_t maxLen = 255, Where where = Where::current());
// ReadLn: the same, then the rest of the line and its end are skipped.
void readLn(TextFile& f, platform::PString& s, uint8_t maxLen = 255,
            Where where = Where::current());
void readLn(TextFile& f, Where where = Where::current());
bool eof(TextFile& f, Where where = Where::current());   // at the end or at a Ctrl-Z
bool eoln(TextFile& f, Where where = Where::current());  // at a line end or eof
void write(TextFile& f, std::string_view bytes, Where where = Where::current());
void write(TextFile& f, const platform::PString& s, Where where = Where::current());
void write(TextFile& f, const char* bytes, Where where = Where::current());
void write(TextFile& f, char c, Where where = Where::current());
void writeLn(TextFile& f, Where where = Where::current());
void writeLn(TextFile& f, std::string_view bytes, Where where = Where::current());
void writeLn(TextFile& f, const platform::PString& s, Where where = Where::current());
void writeLn(TextFile& f, const char* bytes, Where where = Where::current());
void flush(TextFile& f, Where where = Where::current());
void close(TextFile& f, Where where = Where::current());
void rename(TextFile& f, std::string_view newName, Where where = Where::current());
void erase(TextFile& f, Where where = Where::current());

// Reads or writes one record of f.recSize bytes (used by the templates above).
void readRecord(File& f, void* record, size_t size, Where where);
void writeRecord(File& f, const void* record, size_t size, Where where);

template <class T>
void read(File& f, T& record, Where where) {
    static_assert(std::is_trivially_copyable_v<T>);
    readRecord(f, &record, sizeof(T), where);
}
template <class T>
void write(File& f, const T& record, Where where) {
    static_assert(std::is_trivially_copyable_v<T>);
    writeRecord(f, &record, sizeof(T), where);
}

}  // namespace dos
