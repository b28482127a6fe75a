// The emulated DOS of the machine: the drive folder (drive C: and the current directory), the
// handle table with the printer and NUL devices, the environment block, the heap, and the
// run-time state of the programs' file layers. The Machine creates one from its options
// (--drive-c, --drive-c-writes, --printer) and installs it; programs reach it through the free
// functions below.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_environment.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_heap.h"
#include "platform/dos/dos_overlay.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/printer.h"

namespace dos {

using Handle = uint16_t;

enum class Access : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };  // the DOS open modes
enum class Origin : uint8_t { Start = 0, Current = 1, End = 2 };

// Handles 0-4 belong to the standard devices; a program gets handles 5..19 (DOS's 20 per
// process), so the sixteenth file open at once fails with error 4.
constexpr Handle kFirstHandle = 5;
constexpr Handle kHandleCount = 20;

// The Pascal run time's state (System unit): the pending I/O result and the {$I+}/{$I-} switch.
struct PascalState {
    uint16_t inOutRes = 0;
    int uncheckedDepth = 0;  // > 0 while an IoCheckOff guard is alive
    uint8_t fileMode = 2;    // access of Reset for untyped and typed files: read/write
};

// One sequential input file of the BASIC run time.
struct BasicInput {
    Handle handle = 0;
    std::array<uint8_t, 512> buffer{};
    uint16_t pos = 0;
    uint16_t end = 0;
};
struct BasicState {
    std::array<std::optional<BasicInput>, 256> files;  // by file number; 0 is never used
};

struct SystemOptions {
    std::filesystem::path driveFolder;  // drive C: and the current directory
    std::filesystem::path printerFile;  // receives LPT1's output (printer.h); empty: dropped
    uint32_t heapBudget = Heap::kDefaultBudget;
    size_t environmentLimit = Environment::kDefaultLimit;
    bool printerMakesFolder = false;  // the printer file's folder is made with the first printout
    platform::Runtime* messages = nullptr;  // the printer's notices and problems (printer.h)
    // Writes go to an overlay folder and the drive folder is never modified (dos_overlay.h):
    // `writesFolder`, or the default one when it is empty. Without the overlay they go straight
    // into the drive folder.
    bool writeOverlay = false;
    std::filesystem::path writesFolder{};
};

class System {
  public:
    // Throws std::runtime_error when the drive folder is not an existing directory, or when the
    // overlay has no folder (see writesFolderFor).
    explicit System(const SystemOptions& options);
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    const std::filesystem::path& driveFolder() const { return root_; }
    const Overlay* overlay() const { return overlay_.get(); }
    // The file that receives LPT1's output: a PDF printout's own file once it is chosen.
    const std::filesystem::path& printerFile() const { return printer_->file(); }
    Environment& environment() { return env_; }
    Heap& heap() { return heap_; }
    PascalState& pascal() { return pascal_; }
    BasicState& basic() { return basic_; }

    ResolvedName resolve(std::string_view dosName, NameUse use) const;
    // The entries of the directory `dirs` (normalised, see ParsedName) under their DOS names,
    // each with its full host path, unfiltered; with the overlay both folders merged. 3 when
    // it does not exist.
    uint16_t listDirectory(const std::vector<std::string>& dirs,
                           std::vector<std::pair<FolderEntry, std::filesystem::path>>& out) const;

    // The handle calls. Each returns 0 or a DOS error code, as int 21h does in AX.
    uint16_t open(std::string_view name, Access access, Handle& handle);
    uint16_t create(std::string_view name, Handle& handle);  // create or truncate, read/write
    // Reads up to buffer.size() bytes; `count` gets how many came (0 at the end of the file).
    uint16_t read(Handle h, std::span<uint8_t> buffer, size_t& count);
    // Writes the bytes; `count` gets how many the disk took (fewer when it is full, which DOS
    // does not call an error). Writing no bytes sets the file's end at the position, as in DOS.
    uint16_t write(Handle h, std::span<const uint8_t> data, size_t& count);
    uint16_t seek(Handle h, int64_t offset, Origin origin, uint32_t& position);
    uint16_t fileSize(Handle h, uint32_t& size);
    uint16_t truncate(Handle h);  // the file ends at the current position
    uint16_t close(Handle h);
    uint16_t rename(std::string_view from, std::string_view to);  // 5 when `to` exists
    uint16_t remove(std::string_view name);
    bool isDevice(Handle h) const;
    size_t openHandles() const;

    // The printer's print jobs (printer.h): the program's printout is complete; the run ends.
    void endPrintJob(std::string_view title) { printer_->endJob(title); }
    void finishPrinter() { printer_->finish(); }

  private:
    struct OpenFile;
    OpenFile* get(Handle h);
    uint16_t openResolved(const ResolvedName& r, Access access, bool create, Handle& handle);
    // Overlay: before the first change of a file that is still read from the drive folder.
    uint16_t leaveDriveFolder(OpenFile& f);
    // Overlay: every handle still on the drive folder's `baseFile` now uses `upperFile`.
    void followToOverlay(const std::filesystem::path& baseFile,
                         const std::filesystem::path& upperFile);

    std::filesystem::path root_;
    std::unique_ptr<Overlay> overlay_;
    std::unique_ptr<Printer> printer_;
    Environment env_;
    Heap heap_;
    PascalState pascal_;
    BasicState basic_;
    std::array<std::unique_ptr<OpenFile>, kHandleCount> handles_;
};

// The DOS of the running machine.
System& system();
// The machine's power switch for DOS (platform::Pc); returns the previous one.
System* setSystem(System* s);

// The handle calls of the installed System (names in code page 437).
uint16_t open(std::string_view name, Access access, Handle& handle);
uint16_t create(std::string_view name, Handle& handle);
uint16_t read(Handle h, std::span<uint8_t> buffer, size_t& count);
uint16_t write(Handle h, std::span<const uint8_t> data, size_t& count);
uint16_t seek(Handle h, int64_t offset, Origin origin, uint32_t& position);
uint16_t fileSize(Handle h, uint32_t& size);
uint16_t truncate(Handle h);
uint16_t close(Handle h);
uint16_t rename(std::string_view from, std::string_view to);
uint16_t remove(std::string_view name);

// The environment block of the installed System.
std::optional<std::string> getEnv(std::string_view name);
bool setEnv(std::string_view name, std::string_view value);
void unsetEnv(std::string_view name);

// The heap of the installed System.
void* allocate(uint32_t size);  // run-time error 203 when it does not fit
void free(void* block, uint32_t size);
uint32_t maxAvail();
uint32_t memAvail();

// Ends the program with `code` as its exit status (throws platform::ProgramExit).
[[noreturn]] void exit(int code);

}  // namespace dos
