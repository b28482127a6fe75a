/*
 * Serves DOS file handles, renames, deletes, the environment and the heap on a host folder that
 * stands for drive C:. Names are resolved either straight in the drive folder or through an
 * Overlay, and each open file lives in a slot of `handles_` as an OpenFile. With an overlay, a
 * drive folder's file is opened read-only. Its first write or truncation copies it up, and
 * followToOverlay then moves every handle on it to the copy. The free functions forward to the
 * System installed by setSystem.
 */
#include "platform/dos/dos_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "platform/core/runtime.h"

namespace dos {
namespace fs = std::filesystem;
namespace {

// The System the free functions reach. It is null until setSystem installs one.
System* g_system = nullptr;

// `notFound` lets the caller choose what ENOENT means: open passes file not found, create passes
// path not found. Every errno not listed becomes access denied.
uint16_t fromErrno(int e, uint16_t notFound) {
    switch (e) {
        case ENOENT:
            return notFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return kErrPathNotFound;
        case EMFILE:
        case ENFILE:
            return kErrTooManyOpenFiles;
        case ENOMEM:
            return kErrInsufficientMemory;
        case EXDEV:
            return kErrNotSameDevice;
        default:
            return kErrAccessDenied;  // EACCES, EPERM, EROFS, EISDIR, EEXIST, ...
    }
}

}  // namespace

// A handle keeps its own position and reads and writes with pread/pwrite, so the fd's offset is
// never used. That is why a handle can switch to a new fd without losing its place. A non-empty
// baseFile means fd is a read-only descriptor on the drive folder's file. Device handles keep fd
// at -1.
struct System::OpenFile {
    Device device = Device::None;
    int fd = -1;
    Access access = Access::Read;
    uint32_t position = 0;
    std::filesystem::path baseFile;  // overlay: the drive folder's file, read until a change

    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

// An empty driveFolder means the current directory. The canonical root is what resolveName and
// staysOnDrive require. An overlay is made only when writesFolderFor gives a non-empty path; an
// empty path means writes go into the drive folder itself.
System::System(const SystemOptions& options)
    : printer_(std::make_unique<Printer>(
          PrinterSetup{options.printerFile, options.printerMakesFolder, options.messages})),
      env_(options.environmentLimit),
      heap_(options.heapBudget) {
    std::error_code ec;
    fs::path drive = options.driveFolder.empty() ? fs::current_path(ec) : options.driveFolder;
    if (!ec) root_ = fs::canonical(drive, ec);
    if (ec || !fs::is_directory(root_, ec))
        throw std::runtime_error("drive C: folder is not a directory: " + drive.string());
    if (options.writeOverlay) {
        WritesFolder w = writesFolderFor(root_, options.writesFolder);
        if (!w.error.empty()) throw std::runtime_error(w.error);
        if (!w.path.empty()) overlay_ = std::make_unique<Overlay>(root_, w.path);
    }
}

System::~System() = default;

// With an overlay, names resolve over the merged folders; otherwise only in the drive folder.
ResolvedName System::resolve(std::string_view dosName, NameUse use) const {
    if (overlay_) return overlay_->resolve(dosName, use);
    return resolveName(root_, dosName, use);
}

uint16_t System::listDirectory(const std::vector<std::string>& dirs,
                               std::vector<std::pair<FolderEntry, fs::path>>& out) const {
    if (overlay_) return overlay_->list(dirs, out);
    // Cleared first, so an error leaves `out` empty.
    out.clear();
    fs::path dir;
    if (uint16_t e = resolveDirectory(root_, dirs, dir)) return e;
    for (FolderEntry& f : listFolder(dir)) {
        fs::path host = dir / f.host;
        out.emplace_back(std::move(f), std::move(host));
    }
    return kOk;
}

// Null for numbers outside [kFirstHandle, kHandleCount) and for empty slots.
System::OpenFile* System::get(Handle h) {
    if (h < kFirstHandle || h >= kHandleCount) return nullptr;
    return handles_[h].get();
}

bool System::isDevice(Handle h) const {
    return h >= kFirstHandle && h < kHandleCount && handles_[h] &&
           handles_[h]->device != Device::None;
}

size_t System::openHandles() const {
    size_t n = 0;
    for (const auto& f : handles_) n += f ? 1 : 0;
    return n;
}

// Takes the lowest free slot. The OpenFile is held by a unique_ptr until it is stored, so every
// early return closes an fd already opened.
uint16_t System::openResolved(const ResolvedName& r, Access access, bool create, Handle& handle) {
    if (r.error) return r.error;
    if (r.device == Device::Other) return kErrAccessDenied;
    Handle slot = kFirstHandle;
    while (slot < kHandleCount && handles_[slot]) ++slot;
    if (slot == kHandleCount) return kErrTooManyOpenFiles;
    auto f = std::make_unique<OpenFile>();
    f->device = r.device;
    f->access = access;
    if (r.device == Device::None) {
        // Open of a missing name fails here; create goes on to O_CREAT.
        if (!create && !r.exists) return kErrFileNotFound;
        if (r.isDirectory) return kErrAccessDenied;
        // The name was checked to be a file (see resolveName); a pipe or device node put in its
        // place since then must not hang the open, and is refused as that check refuses it.
        int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
        // Create always opens read-write and empties an existing file.
        if (create)
            flags |= O_RDWR | O_CREAT | O_TRUNC;
        else
            flags |= access == Access::Read    ? O_RDONLY
                     : access == Access::Write ? O_WRONLY
                                               : O_RDWR;
        // Overlay: the drive folder's files are only read; the first change copies them.
        if (overlay_ && !create && overlay_->inBase(r.host)) {
            // Replaces every flag, so even Write or ReadWrite access opens read-only here.
            // baseFile marks the handle for copy-up at its first change.
            flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_RDONLY;
            f->baseFile = r.host;
        }
        const uint16_t notAFile = create ? kErrAccessDenied : kErrFileNotFound;
        f->fd = ::open(r.host.c_str(), flags, 0666);
        // O_NONBLOCK makes opening a FIFO without a partner fail with ENXIO or return at once,
        // instead of blocking.
        if (f->fd < 0 && errno == ENXIO) return notAFile;  // a pipe without reader, a socket
        if (f->fd < 0) return fromErrno(errno, create ? kErrPathNotFound : kErrFileNotFound);
        struct stat st {};
        // Refuses whatever is not a regular file after the open. The non-blocking flag is cleared
        // next, so later reads wait normally.
        if (::fstat(f->fd, &st) != 0 || !S_ISREG(st.st_mode)) return notAFile;
        ::fcntl(f->fd, F_SETFL, ::fcntl(f->fd, F_GETFL) & ~O_NONBLOCK);
    }
    handles_[slot] = std::move(f);
    handle = slot;
    return kOk;
}

// Only access codes 0 to 2 are accepted.
uint16_t System::open(std::string_view name, Access access, Handle& handle) {
    platform::work();
    if (static_cast<uint8_t>(access) > 2) return kErrInvalidAccessCode;
    return openResolved(resolve(name, NameUse::Lookup), access, false, handle);
}

uint16_t System::create(std::string_view name, Handle& handle) {
    platform::work();
    ResolvedName r = resolve(name, NameUse::Create);
    // prepareCreate moves r.host into the overlay. After a successful open, handles still on the
    // shadowed drive folder's file are switched to the new, empty file.
    fs::path shadowed;  // overlay: the drive folder's file that the new one hides
    if (overlay_) {
        if (uint16_t e = overlay_->prepareCreate(r, shadowed)) return e;
    }
    uint16_t e = openResolved(r, Access::ReadWrite, true, handle);
    if (!e && !shadowed.empty()) followToOverlay(shadowed, r.host);
    return e;
}

// followToOverlay gets a copy of f.baseFile because it clears baseFile on each handle it moves,
// f's own included. If f still has baseFile afterwards, its reopen failed. Access denied then
// keeps the write off the read-only fd.
uint16_t System::leaveDriveFolder(OpenFile& f) {
    fs::path upper;
    if (uint16_t e = overlay_->copyUp(f.baseFile, upper)) return e;
    followToOverlay(fs::path(f.baseFile), upper);
    return f.baseFile.empty() ? kOk : kErrAccessDenied;
}

// Reopens with each handle's own access and without O_TRUNC, so the copy's content stays.
// Positions carry over, since they live in OpenFile. A handle whose reopen fails keeps its
// read-only fd.
void System::followToOverlay(const fs::path& baseFile, const fs::path& upperFile) {
    for (auto& g : handles_) {
        if (!g || g->baseFile != baseFile) continue;
        int flags = O_CLOEXEC | (g->access == Access::Read    ? O_RDONLY
                                 : g->access == Access::Write ? O_WRONLY
                                                              : O_RDWR);
        int fd = ::open(upperFile.c_str(), flags);
        if (fd < 0) continue;  // stays on the drive folder's file; its next change tries again
        ::close(g->fd);
        g->fd = fd;
        g->baseFile.clear();
    }
}

// pread is repeated until the buffer is full or end of file, and EINTR is retried. The position
// moves by the bytes delivered.
uint16_t System::read(Handle h, std::span<uint8_t> buffer, size_t& count) {
    platform::work();
    count = 0;
    OpenFile* f = get(h);
    if (!f) return kErrInvalidHandle;
    if (f->access == Access::Write) return kErrAccessDenied;
    // Devices deliver zero bytes, which reads as end of file.
    if (f->device != Device::None) return kOk;  // the printer and NUL deliver nothing
    while (count < buffer.size()) {
        ssize_t n = ::pread(f->fd, buffer.data() + count, buffer.size() - count,
                            static_cast<off_t>(f->position) + static_cast<off_t>(count));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return kErrReadFault;
        if (n == 0) break;
        count += static_cast<size_t>(n);
    }
    f->position += static_cast<uint32_t>(count);
    return kOk;
}

uint16_t System::write(Handle h, std::span<const uint8_t> data, size_t& count) {
    platform::work();
    count = 0;
    OpenFile* f = get(h);
    if (!f) return kErrInvalidHandle;
    if (f->access == Access::Read) return kErrAccessDenied;
    if (f->device == Device::Printer) {
        uint16_t e = printer_->write(data);
        if (!e) count = data.size();
        return e;
    }
    if (f->device != Device::None) {
        count = data.size();
        return kOk;
    }
    // A write of zero bytes sets the file's end at the current position.
    if (data.empty()) return truncate(h);
    if (!f->baseFile.empty()) {
        if (uint16_t e = leaveDriveFolder(*f)) return e;
    }
    // Caps the write at the 32-bit limit. Example: position 0xFFFFFFF0 and 32 bytes gives room 15,
    // so count becomes 15.
    size_t room = 0xFFFFFFFFu - f->position;  // DOS file positions are 32 bits
    size_t want = std::min(data.size(), room);
    while (count < want) {
        ssize_t n = ::pwrite(f->fd, data.data() + count, want - count,
                             static_cast<off_t>(f->position) + static_cast<off_t>(count));
        if (n < 0 && errno == EINTR) continue;
        // A full disk or a too-large file stops the loop. The position still advances by what was
        // written.
        if (n < 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) break;
        if (n < 0) {
            f->position += static_cast<uint32_t>(count);
            return kErrWriteFault;
        }
        if (n == 0) break;
        count += static_cast<size_t>(n);
    }
    // A full disk is no error at this level: the caller sees fewer bytes than it wrote.
    f->position += static_cast<uint32_t>(count);
    return kOk;
}

uint16_t System::seek(Handle h, int64_t offset, Origin origin, uint32_t& position) {
    platform::work();
    OpenFile* f = get(h);
    if (!f) return kErrInvalidHandle;
    if (f->device != Device::None) {
        position = 0;
        return kOk;
    }
    int64_t base = 0;
    if (origin == Origin::Current) {
        base = f->position;
    } else if (origin == Origin::End) {
        struct stat st {};
        if (::fstat(f->fd, &st) != 0) return kErrReadFault;
        base = st.st_size;
    } else if (origin != Origin::Start) {
        return kErrInvalidAccessCode;
    }
    int64_t target = base + offset;
    // The target must lie in 0 to 0xFFFFFFFF; otherwise the position stays unchanged. Seeking past
    // the end is allowed. End uses the size from fstat.
    if (target < 0 || target > 0xFFFFFFFFll) return kErrNegativeSeek;
    f->position = static_cast<uint32_t>(target);
    position = f->position;
    return kOk;
}

uint16_t System::fileSize(Handle h, uint32_t& size) {
    platform::work();
    size = 0;
    OpenFile* f = get(h);
    if (!f) return kErrInvalidHandle;
    if (f->device != Device::None) return kOk;
    struct stat st {};
    if (::fstat(f->fd, &st) != 0) return kErrReadFault;
    // Sizes beyond 32 bits are reported as 0xFFFFFFFF.
    size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
    return kOk;
}

// Cuts the file at the handle's position. A drive folder's file is copied up first, so the cut
// happens in the overlay.
uint16_t System::truncate(Handle h) {
    platform::work();
    OpenFile* f = get(h);
    if (!f) return kErrInvalidHandle;
    if (f->access == Access::Read) return kErrAccessDenied;
    if (f->device != Device::None) return kOk;
    if (!f->baseFile.empty()) {
        if (uint16_t e = leaveDriveFolder(*f)) return e;
    }
    if (::ftruncate(f->fd, static_cast<off_t>(f->position)) != 0) return kErrWriteFault;
    return kOk;
}

uint16_t System::close(Handle h) {
    platform::work();
    if (!get(h)) return kErrInvalidHandle;
    // Resetting the slot closes the fd through ~OpenFile.
    handles_[h].reset();
    return kOk;
}

// Without an overlay: devices, the root and missing sources are refused. A directory source is
// passed to ::rename, while an existing target is refused.
uint16_t System::rename(std::string_view from, std::string_view to) {
    platform::work();
    if (overlay_) return overlay_->rename(from, to);
    ResolvedName src = resolve(from, NameUse::Lookup);
    if (src.error) return src.error;
    if (src.device != Device::None || src.host == root_) return kErrAccessDenied;
    if (!src.exists) return kErrFileNotFound;
    ResolvedName dst = resolve(to, NameUse::Create);
    if (dst.error) return dst.error;
    // DOS never replaces a file by renaming onto it.
    if (dst.device != Device::None || dst.exists) return kErrAccessDenied;
    if (::rename(src.host.c_str(), dst.host.c_str()) != 0)
        return fromErrno(errno, kErrFileNotFound);
    return kOk;
}

uint16_t System::remove(std::string_view name) {
    platform::work();
    if (overlay_) return overlay_->remove(name);
    ResolvedName r = resolve(name, NameUse::Lookup);
    if (r.error) return r.error;
    // Directories cannot be removed through this call.
    if (r.device != Device::None || r.isDirectory) return kErrAccessDenied;
    if (!r.exists) return kErrFileNotFound;
    if (::unlink(r.host.c_str()) != 0) return fromErrno(errno, kErrFileNotFound);
    return kOk;
}

// With no System installed, platform::noDevice is called instead of dereferencing null.
System& system() {
    if (!g_system) [[unlikely]]
        platform::noDevice("DOS");
    return *g_system;
}

// Returns the previous System, so a caller can put it back.
System* setSystem(System* s) {
    System* prev = g_system;
    g_system = s;
    return prev;
}

// Each free function forwards to the installed System.
uint16_t open(std::string_view name, Access access, Handle& handle) {
    return system().open(name, access, handle);
}
uint16_t create(std::string_view name, Handle& handle) {
    return system().create(name, handle);
}
uint16_t read(Handle h, std::span<uint8_t> buffer, size_t& count) {
    return system().read(h, buffer, count);
}
uint16_t write(Handle h, std::span<const uint8_t> data, size_t& count) {
    return system().write(h, data, count);
}
uint16_t seek(Handle h, int64_t offset, Origin origin, uint32_t& position) {
    return system().seek(h, offset, origin, position);
}
uint16_t fileSize(Handle h, uint32_t& size) {
    return system().fileSize(h, size);
}
uint16_t truncate(Handle h) {
    return system().truncate(h);
}
uint16_t close(Handle h) {
    return system().close(h);
}
uint16_t rename(std::string_view from, std::string_view to) {
    return system().rename(from, to);
}
uint16_t remove(std::string_view name) {
    return system().remove(name);
}

std::optional<std::string> getEnv(std::string_view name) {
    return system().environment().get(name);
}
bool setEnv(std::string_view name, std::string_view value) {
    return system().environment().set(name, value);
}
void unsetEnv(std::string_view name) {
    system().environment().unset(name);
}

void* allocate(uint32_t size) {
    return system().heap().allocate(size);
}
void free(void* block, uint32_t size) {
    system().heap().release(block, size);
}
uint32_t maxAvail() {
    return system().heap().maxAvail();
}
uint32_t memAvail() {
    return system().heap().memAvail();
}

void exit(int code) {
    platform::exitProgram(code);
}

}  // namespace dos
