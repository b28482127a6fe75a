#include "platform/dos/dos_overlay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "platform/core/cp437.h"
#include "platform/dos/dos_errors.h"

namespace dos {
namespace fs = std::filesystem;
namespace {

constexpr const char* kRecordName = "[deleted files].txt";
constexpr const char* kRecordNew = "[deleted files].new";
constexpr const char* kCopyPrefix = "[copy] ";

// `inner` is `outer` or lies in it (both absolute and normalised).
bool within(const fs::path& outer, const fs::path& inner) {
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i)
        if (i == inner.end() || *o != *i) return false;
    return true;
}

fs::path absoluteFolder(const fs::path& p) {
    std::error_code ec;
    fs::path a = fs::absolute(p.empty() ? fs::path(".") : p, ec);
    fs::path c = fs::weakly_canonical(a, ec);
    if (ec) c = a.lexically_normal();
    if (!c.has_filename() && c.has_relative_path()) c = c.parent_path();  // "dir/" is "dir"
    return c;
}

// 64-bit FNV-1a: the same folder gets the same overlay in every build and on every machine.
uint64_t stableHash(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : bytes) {
        h ^= static_cast<uint8_t>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

uint16_t errorOf(int e, uint16_t otherwise) {
    switch (e) {
        case ENOENT:
        case ENOTDIR:
            return kErrPathNotFound;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
        case EIO:
            return kErrWriteFault;
        default:
            return otherwise;
    }
}

bool isSymlink(const fs::path& p) {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(p, ec));
}

// The entry of `dir` whose DOS name equals `name` without regard to case (the exact host name
// first), or empty.
fs::path findInDir(const fs::path& dir, const fs::path& name) {
    std::error_code ec;
    if (fs::symlink_status(dir / name, ec).type() != fs::file_type::not_found && !ec)
        return dir / name;
    std::string want;
    if (!hostNameToDos(name, want)) return {};
    want = upperCase(want);
    fs::path found;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string dosName;
        fs::path n = it->path().filename();
        if (!hostNameToDos(n, dosName) || upperCase(dosName) != want) continue;
        if (found.empty() || n.native() < found.filename().native()) found = it->path();
    }
    return found;
}

// Copies the regular file `from` to `to` (which must not exist) through a temporary name in
// the same folder, so that `to` never holds half a file; the copy keeps the modification time.
uint16_t copyFile(const fs::path& from, const fs::path& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return errorOf(errno, kErrAccessDenied);
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return kErrAccessDenied;  // only plain files are copied (never a pipe or device)
    }
    fs::path tmp = to.parent_path() / (kCopyPrefix + to.filename().string());
    int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out < 0) {
        int e = errno;
        ::close(in);
        return errorOf(e, kErrAccessDenied);
    }
    uint16_t error = kOk;
    std::array<char, 65536> buf;
    while (!error) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = kErrReadFault;
        if (n <= 0) break;
        for (ssize_t done = 0; done < n && !error;) {
            ssize_t w = ::write(out, buf.data() + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) error = w < 0 ? errorOf(errno, kErrWriteFault) : kErrWriteFault;
            if (w > 0) done += w;
        }
    }
    std::array<timespec, 2> times{st.st_atim, st.st_mtim};
    if (!error) ::futimens(out, times.data());
    ::close(in);
    if (::close(out) != 0 && !error) error = kErrWriteFault;
    if (!error && ::rename(tmp.c_str(), to.c_str()) != 0) error = errorOf(errno, kErrAccessDenied);
    if (error) ::unlink(tmp.c_str());
    return error;
}

}  // namespace

std::string overlayFolderName(const fs::path& driveFolder) {
    std::string name = driveFolder.filename().string();
    for (char& c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '.';
        if (!plain) c = '_';
    }
    name.erase(0, name.find_first_not_of('.'));  // no hidden folder
    if (name.size() > 40) name.resize(40);
    if (name.empty()) name = "drive";
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx",
                  static_cast<unsigned long long>(stableHash(driveFolder.native())));
    return name + "-" + hash;
}

WritesFolder writesFolderFor(const fs::path& driveFolder, const fs::path& chosen) {
    fs::path drive = absoluteFolder(driveFolder);
    WritesFolder w;
    if (!chosen.empty()) {
        w.path = absoluteFolder(chosen);
    } else {
        // XDG: a relative XDG_STATE_HOME is invalid and ignored.
        const char* xdg = std::getenv("XDG_STATE_HOME");
        const char* home = std::getenv("HOME");
        fs::path state;
        if (xdg && fs::path(xdg).is_absolute())
            state = xdg;
        else if (home && *home)
            state = fs::path(home) / ".local" / "state";
        if (state.empty()) {
            w.error =
                "no folder for what the program writes to drive C: (neither XDG_STATE_HOME nor "
                "HOME is set); --drive-c-writes DIR chooses one";
            return w;
        }
        w.path = absoluteFolder(state) / "quelltakt96" / "overlays" / overlayFolderName(drive);
    }
    if (w.path == drive) {
        w.path.clear();  // the drive folder itself: writes go straight into it
        return w;
    }
    if (within(drive, w.path) || within(w.path, drive)) {
        w.error = "the folder for drive C:'s writes (" + w.path.string() + ") and the drive " +
                  "folder (" + drive.string() + ") must not lie in each other";
        w.path.clear();
    }
    return w;
}

Overlay::Overlay(fs::path base, fs::path upper) : base_(std::move(base)), upper_(std::move(upper)) {
    std::ifstream in(upper_ / kRecordName, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line that is no DOS path in UTF-8 cannot name a file of the drive: it is skipped.
        if (auto key = platform::cp437::fromUtf8(line); key && !key->empty())
            deleted_.insert(upperCase(*key));
    }
}

bool Overlay::inBase(const fs::path& host) const {
    return within(base_, host);
}

bool Overlay::ownEntry(const fs::path& host) const {
    return host.filename().string().starts_with('[');
}

std::string Overlay::keyOf(const fs::path& baseEntry) const {
    std::string key;
    for (const fs::path& comp : baseEntry.lexically_relative(base_)) {
        std::string dosName;
        if (!hostNameToDos(comp, dosName)) dosName = comp.string();
        if (!key.empty()) key += '\\';
        key += upperCase(dosName);
    }
    return key;
}

bool Overlay::deleted(const fs::path& baseEntry) const {
    return !deleted_.empty() && deleted_.count(keyOf(baseEntry)) > 0;
}

uint16_t Overlay::saveRecord() const {
    std::error_code ec;
    fs::create_directories(upper_, ec);
    fs::path tmp = upper_ / kRecordNew;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        for (const std::string& key : deleted_) out << platform::cp437::toUtf8(key) << '\n';
        out.flush();
        if (!out) return kErrWriteFault;
    }
    fs::rename(tmp, upper_ / kRecordName, ec);
    return ec ? kErrWriteFault : kOk;
}

uint16_t Overlay::markDeleted(const fs::path& baseEntry) {
    if (!deleted_.insert(keyOf(baseEntry)).second) return kOk;
    uint16_t e = saveRecord();
    if (e) deleted_.erase(keyOf(baseEntry));
    return e;
}

uint16_t Overlay::makeUpperDir(const fs::path& rel, fs::path& out) {
    std::error_code ec;
    fs::create_directories(upper_, ec);
    if (!fs::is_directory(upper_, ec)) return kErrAccessDenied;
    fs::path dir = upper_;
    for (const fs::path& comp : rel) {
        if (comp.empty() || comp == ".") continue;
        fs::path next = findInDir(dir, comp);
        if (next.empty()) {
            next = dir / comp;
            if (::mkdir(next.c_str(), 0777) != 0 && errno != EEXIST)
                return errorOf(errno, kErrAccessDenied);
        }
        // The overlay makes no links: one found here was put there from outside.
        if (isSymlink(next)) return kErrAccessDenied;
        if (!fs::is_directory(next, ec)) return kErrPathNotFound;
        dir = next;
    }
    out = dir;
    return kOk;
}

ResolvedName Overlay::resolve(std::string_view dosName, NameUse use) const {
    ParsedName p = parseName(dosName, use);
    ResolvedName up;
    if (p.error) {
        up.error = p.error;
        return up;
    }
    std::error_code ec;
    up.error = kErrPathNotFound;
    if (fs::is_directory(upper_, ec)) up = resolveName(upper_, dosName, use);
    if (!up.error && up.exists && ownEntry(up.host)) up.error = kErrAccessDenied;
    if (up.error == kErrAccessDenied) return up;
    if (!up.error && up.exists) return up;

    ResolvedName base = resolveName(base_, dosName, use);
    if (base.error == kErrAccessDenied) return base;
    if (!base.error && base.exists && (base.isDirectory || !deleted(base.host))) return base;
    if (up.error && base.error) return base;

    // Not on the merged drive: a device, or a name whose place is in the overlay.
    ResolvedName r = up.error ? base : up;
    r.exists = false;
    r.isDirectory = false;
    if (r.device == Device::None && !up.error) r.host = up.host;
    if (r.device == Device::None && up.error) r.host = upper_ / base.host.lexically_relative(base_);
    return r;
}

uint16_t Overlay::prepareCreate(ResolvedName& r, fs::path& shadowed) {
    shadowed.clear();
    if (r.error || r.device != Device::None || r.isDirectory) return kOk;
    if (r.exists && !inBase(r.host)) return kOk;  // the overlay's own file is emptied in place
    fs::path rel =
        inBase(r.host) ? r.host.lexically_relative(base_) : r.host.lexically_relative(upper_);
    if (rel.empty() || *rel.begin() == "..") return kErrAccessDenied;
    fs::path dir;
    if (uint16_t e = makeUpperDir(rel.parent_path(), dir)) return e;
    if (r.exists) shadowed = r.host;
    r.host = dir / rel.filename();
    return kOk;
}

uint16_t Overlay::copyUp(const fs::path& baseFile, fs::path& upperFile) {
    fs::path rel = baseFile.lexically_relative(base_);
    fs::path dir;
    if (uint16_t e = makeUpperDir(rel.parent_path(), dir)) return e;
    fs::path target = findInDir(dir, rel.filename());
    if (!target.empty()) {
        // Copied before: a handle that still reads the drive folder's file joins the copy.
        std::error_code ec;
        if (isSymlink(target) || !fs::is_regular_file(target, ec)) return kErrAccessDenied;
        upperFile = target;
        return kOk;
    }
    target = dir / rel.filename();
    if (uint16_t e = copyFile(baseFile, target)) return e;
    upperFile = target;
    return kOk;
}

uint16_t Overlay::remove(std::string_view dosName) {
    ResolvedName r = resolve(dosName, NameUse::Lookup);
    if (r.error) return r.error;
    if (r.device != Device::None || r.isDirectory) return kErrAccessDenied;
    if (!r.exists) return kErrFileNotFound;
    if (inBase(r.host)) return markDeleted(r.host);
    if (::unlink(r.host.c_str()) != 0) return errorOf(errno, kErrAccessDenied);
    // The drive folder's file of that name would show through again.
    ResolvedName base = resolveName(base_, dosName, NameUse::Lookup);
    if (!base.error && base.exists && !base.isDirectory) return markDeleted(base.host);
    return kOk;
}

uint16_t Overlay::rename(std::string_view from, std::string_view to) {
    ResolvedName src = resolve(from, NameUse::Lookup);
    if (src.error) return src.error;
    if (src.device != Device::None) return kErrAccessDenied;
    if (!src.exists) return kErrFileNotFound;
    if (src.isDirectory) return kErrAccessDenied;  // also the root
    ResolvedName dst = resolve(to, NameUse::Create);
    if (dst.error) return dst.error;
    // DOS never replaces a file by renaming onto it.
    if (dst.device != Device::None || dst.exists) return kErrAccessDenied;
    fs::path none;
    if (uint16_t e = prepareCreate(dst, none)) return e;
    if (inBase(src.host)) {
        if (uint16_t e = copyFile(src.host, dst.host)) return e;
        return markDeleted(src.host);
    }
    if (::rename(src.host.c_str(), dst.host.c_str()) != 0) return errorOf(errno, kErrAccessDenied);
    ResolvedName base = resolveName(base_, from, NameUse::Lookup);
    if (!base.error && base.exists && !base.isDirectory) return markDeleted(base.host);
    return kOk;
}

uint16_t Overlay::list(const std::vector<std::string>& dirs,
                       std::vector<fs::directory_entry>& entries) const {
    entries.clear();
    std::error_code ec;
    fs::path baseDir, upperDir;
    uint16_t be = resolveDirectory(base_, dirs, baseDir);
    uint16_t ue =
        fs::is_directory(upper_, ec) ? resolveDirectory(upper_, dirs, upperDir) : kErrPathNotFound;
    if (ue == kErrAccessDenied) return ue;
    if (be && ue) return be;
    std::set<std::string> shown;
    if (!ue) {
        for (fs::directory_iterator it(upperDir, ec), end; !ec && it != end; it.increment(ec)) {
            if (ownEntry(it->path()) || isSymlink(it->path())) continue;
            std::string dosName;
            if (hostNameToDos(it->path().filename(), dosName)) shown.insert(upperCase(dosName));
            entries.push_back(*it);
        }
    }
    if (!be) {
        ec.clear();
        for (fs::directory_iterator it(baseDir, ec), end; !ec && it != end; it.increment(ec)) {
            std::string dosName;
            if (hostNameToDos(it->path().filename(), dosName) && shown.count(upperCase(dosName)))
                continue;
            if (deleted(it->path())) continue;
            entries.push_back(*it);
        }
    }
    return kOk;
}

}  // namespace dos
