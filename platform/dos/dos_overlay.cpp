/*
 * Shows a drive folder (the base) through a separate folder (the upper) that takes every write,
 * like a union mount. walk and find resolve each DOS name component in both layers, upper first,
 * and hide the overlay's bracket-named files, symlinks in the upper, and base entries listed in
 * the record of deleted files. prepareCreate and copyUp put a file into the upper tree before it
 * is created or changed. remove and rename leave the base untouched and instead record deleted
 * base paths in a text file that saveRecord replaces through a temporary name. writesFolderFor
 * chooses the upper folder, and failures come back as DOS error codes.
 */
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
    // Path elements are compared pairwise, and inner running out first means it is shorter.
    // Example: /a/b holds /a/b/c and /a/b itself, but not /a.
    auto o = outer.begin(), i = inner.begin();
    for (; o != outer.end(); ++o, ++i)
        if (i == inner.end() || *o != *i) return false;
    return true;
}

fs::path absoluteFolder(const fs::path& p) {
    std::error_code ec;
    // An empty path means the current folder. weakly_canonical resolves symlinks in the existing
    // part, and when it fails a lexical normalisation is used instead.
    fs::path a = fs::absolute(p.empty() ? fs::path(".") : p, ec);
    fs::path c = fs::weakly_canonical(a, ec);
    if (ec) c = a.lexically_normal();
    // The root "/" has no relative path, so it keeps its trailing separator.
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

// Picks a DOS error for an errno: missing path parts give path not found; a full disk, quota or
// I/O failure gives write fault; anything else gives the caller's default.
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
    // symlink_status does not follow the link, and an error counts as no link.
    return fs::is_symlink(fs::symlink_status(p, ec));
}

fs::path pathFromDos(std::string_view bytes) {
    std::string utf8 = platform::cp437::toUtf8(bytes);
    // The CP437 bytes become UTF-8 and are passed as a u8string, so fs::path reads them as UTF-8
    // rather than in the locale's encoding.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The overlay's own files (the record of deleted files, copies under way).
bool ownName(const fs::path& name) {
    // Any name beginning with '[' counts as the overlay's own: the record, its ".new" temporary
    // and the "[copy] " temporaries are all covered by this one test.
    return name.native().starts_with('[');
}

// A record line: the path with backslashes and line ends escaped.
std::string escaped(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string unescaped(const std::string& line) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        // An escaped pair gives back one character ("n" and "r" become line ends, any other
        // character stands for itself), and a lone backslash at the end of the line is kept as it
        // is.
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        char c = line[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

// Copies the regular file `from` to `to` (which must not exist) through a temporary name in
// the same folder, so that `to` never holds half a file; the copy keeps the modification time.
uint16_t copyFile(const fs::path& from, const fs::path& to) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer before fstat can reject it.
    int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return errorOf(errno, kErrAccessDenied);
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return kErrAccessDenied;  // only plain files are copied (never a pipe or device)
    }
    // The temporary lies in the target's folder so the closing rename stays on one file system.
    // Its prefix makes it an own name, so listings never show it.
    fs::path tmp = to.parent_path() / (kCopyPrefix + to.filename().string());
    // O_NOFOLLOW refuses a link placed at the temporary name, and O_TRUNC drops what an earlier
    // failed copy left there.
    int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out < 0) {
        int e = errno;
        ::close(in);
        return errorOf(e, kErrAccessDenied);
    }
    uint16_t error = kOk;
    std::array<char, 65536> buf;
    // EINTR retries the call, a read of 0 ends the copy, and the inner loop finishes partial
    // writes; a write that returns 0 counts as a write fault.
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
    // Access and modification times are carried over; a failure here is ignored.
    std::array<timespec, 2> times{st.st_atim, st.st_mtim};
    if (!error) ::futimens(out, times.data());
    ::close(in);
    // close can report a delayed write failure, so its result counts as well.
    if (::close(out) != 0 && !error) error = kErrWriteFault;
    if (!error && ::rename(tmp.c_str(), to.c_str()) != 0) error = errorOf(errno, kErrAccessDenied);
    // On any failure the temporary is removed, so the target either does not exist or holds the
    // whole file.
    if (error) ::unlink(tmp.c_str());
    return error;
}

}  // namespace

std::string overlayFolderName(const fs::path& driveFolder) {
    // Example: a folder named "My Drive!" gives "My_Drive_" followed by "-" and 16 hex digits.
    // Leading dots are dropped, so ".." becomes empty and then "drive". The hash covers the whole
    // path, so two drive folders with the same last name get different overlays.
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
    // An empty path with no error tells the caller to write straight into the drive folder.
    if (w.path == drive) {
        w.path.clear();  // the drive folder itself: writes go straight into it
        return w;
    }
    // Inside the drive folder it is fine (DOS does not see it); around it, the copies of the
    // drive's files would land in the drive folder itself.
    std::error_code ec;
    // The check is whether the drive folder lies inside the chosen writes folder.
    if (within(w.path, drive)) {
        w.error = "the drive folder (" + drive.string() + ") lies in the folder for its writes (" +
                  w.path.string() + ")";
        w.path.clear();
    } else if (fs::exists(w.path, ec) && !fs::is_directory(w.path, ec)) {
        w.error = "the folder for drive C:'s writes (" + w.path.string() + ") is a file";
        w.path.clear();
    }
    return w;
}

Overlay::Overlay(fs::path base, fs::path upper) : base_(std::move(base)), upper_(std::move(upper)) {
    // A missing record leaves the set empty. Each non-empty line is unescaped into a base-relative
    // path with forward slashes.
    std::ifstream in(upper_ / kRecordName, std::ios::binary);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) deleted_.insert(unescaped(line));
}

bool Overlay::inBase(const fs::path& host) const {
    // The upper folder may lie inside the base, so its files are excluded even though base_
    // contains them.
    return within(base_, host) && !within(upper_, host);
}

bool Overlay::deleted(const fs::path& baseEntry) const {
    // The key is relative to the base, as markDeleted stores it: base/DATA/X.DAT is looked up as
    // "DATA/X.DAT".
    return !deleted_.empty() &&
           deleted_.count(baseEntry.lexically_relative(base_).generic_string());
}

uint16_t Overlay::saveRecord() const {
    std::error_code ec;
    fs::create_directories(upper_, ec);
    fs::path tmp = upper_ / kRecordNew;
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        for (const std::string& path : deleted_) out << escaped(path) << '\n';
        out.flush();
        if (!out) return kErrWriteFault;
    }
    fs::rename(tmp, upper_ / kRecordName, ec);
    return ec ? kErrWriteFault : kOk;
}

uint16_t Overlay::markDeleted(const fs::path& baseEntry) {
    std::string path = baseEntry.lexically_relative(base_).generic_string();
    // A path already recorded costs no write. If saving fails the insert is undone, so the set
    // keeps matching the file.
    if (!deleted_.insert(path).second) return kOk;
    uint16_t e = saveRecord();
    if (e) deleted_.erase(path);
    return e;
}

uint16_t Overlay::makeUpperDir(const fs::path& rel, fs::path& out) {
    std::error_code ec;
    fs::create_directories(upper_, ec);
    if (!fs::is_directory(upper_, ec)) return kErrAccessDenied;
    fs::path dir = upper_;
    // Components are made one by one rather than with create_directories so that ".." and own
    // names are refused and a symlink at any level stops the walk; EEXIST is accepted because
    // earlier writes may have made the folder.
    for (const fs::path& name : rel) {
        if (name.empty() || name == ".") continue;
        if (name == ".." || ownName(name)) return kErrAccessDenied;
        fs::path next = dir / name;
        if (::mkdir(next.c_str(), 0777) != 0 && errno != EEXIST)
            return errorOf(errno, kErrAccessDenied);
        // The overlay makes no links: one found here was put there from outside.
        if (isSymlink(next)) return kErrAccessDenied;
        if (!fs::is_directory(next, ec)) return kErrPathNotFound;
        dir = next;
    }
    out = dir;
    return kOk;
}

// Upper entries come first; a base entry is dropped when the upper has the same name, when it is
// recorded as deleted, or when it is the upper folder itself, so no name appears twice in `all`.
Overlay::Names Overlay::names(const Dir& d) const {
    Names n;
    std::error_code ec;
    if (!d.upper.empty())
        for (fs::directory_iterator it(d.upper, ec), end; !ec && it != end; it.increment(ec)) {
            fs::path name = it->path().filename();
            if (ownName(name) || isSymlink(it->path())) continue;
            n.inUpper.insert(name);
            n.all.push_back(name);
        }
    ec.clear();
    if (!d.base.empty())
        for (fs::directory_iterator it(d.base, ec), end; !ec && it != end; it.increment(ec)) {
            fs::path name = it->path().filename();
            // The overlay folder may lie in the drive folder: DOS never sees it there.
            if (n.inUpper.count(name) || deleted(it->path()) || it->path() == upper_) continue;
            n.all.push_back(name);
        }
    return n;
}

// Tries three passes in turn: the exact host name, then a case-insensitive match on the DOS form
// of each name, then (only for components with "~") the short aliases made by folderEntries.
fs::path Overlay::find(const Dir& d, const std::string& comp) const {
    Names n = names(d);
    fs::path exact = pathFromDos(comp);
    for (const fs::path& name : n.all)
        if (name == exact) return name;
    std::string want = upperCase(comp);
    fs::path found;
    for (const fs::path& name : n.all) {
        std::string dosName;
        if (!hostNameToDos(name, dosName) || upperCase(dosName) != want) continue;
        // When several host names match, the bytewise smallest one wins, so the result does not
        // depend on the order the folder is read in.
        if (found.empty() || name.native() < found.native()) found = name;
    }
    if (!found.empty() || comp.find('~') == std::string::npos) return found;  // aliases have "~"
    for (const FolderEntry& e : folderEntries(std::move(n.all)))
        if (e.name == want) return e.host;
    return {};
}

uint16_t Overlay::walk(const std::vector<std::string>& dirs, Dir& d, fs::path& rel) const {
    std::error_code ec;
    // The walk starts at both roots; an upper that does not exist yet leaves only the base.
    d = Dir{fs::is_directory(upper_, ec) ? upper_ : fs::path(), base_};
    rel.clear();
    for (const std::string& comp : dirs) {
        fs::path name = find(d, comp);
        if (name.empty()) return kErrPathNotFound;
        Dir next;
        // The upper subfolder is used only when it is a real directory and not a link.
        if (!d.upper.empty() && !isSymlink(d.upper / name) && fs::is_directory(d.upper / name, ec))
            next.upper = d.upper / name;
        if (!d.base.empty() &&
            fs::symlink_status(d.base / name, ec).type() != fs::file_type::not_found) {
            // A base entry that leads off the drive is refused unless the upper has that folder,
            // which is then used alone.
            if (!staysOnDrive(base_, d.base / name)) {
                if (next.upper.empty()) return kErrAccessDenied;
            } else if (fs::is_directory(d.base / name, ec)) {
                next.base = d.base / name;
            }
        }
        // Neither layer has a folder of that name (for example, the name is a file), so the path
        // is not found.
        if (next.upper.empty() && next.base.empty()) return kErrPathNotFound;
        d = next;
        rel /= name;
    }
    return kOk;
}

ResolvedName Overlay::resolve(std::string_view dosName, NameUse use) const {
    ResolvedName r;
    ParsedName p = parseName(dosName, use);
    Dir d;
    fs::path rel;
    r.error = p.error ? p.error : walk(p.dirs, d, rel);
    if (r.error) return r;
    r.device = p.device;
    if (p.device != Device::None) return r;
    if (p.leaf.empty()) {
        // A name with no leaf is the folder itself, and the upper copy is preferred.
        r.host = d.upper.empty() ? d.base : d.upper;
        r.exists = true;
        r.isDirectory = true;
        return r;
    }
    fs::path name = find(d, p.leaf);
    if (name.empty()) {
        // `exists` stays false, so callers treat the name as new.
        r.host = upper_ / rel / pathFromDos(p.leaf);  // made by prepareCreate
        return r;
    }
    std::error_code ec;
    // An upper entry counts only when it is present and not a symlink; otherwise the base entry is
    // used.
    bool inUpper = !d.upper.empty() && !isSymlink(d.upper / name) &&
                   fs::symlink_status(d.upper / name, ec).type() != fs::file_type::not_found;
    r.host = inUpper ? d.upper / name : d.base / name;
    if (!inUpper && !staysOnDrive(base_, r.host)) {
        r.error = kErrAccessDenied;
        return r;
    }
    r.exists = true;
    fs::file_status status = fs::status(r.host, ec);
    r.isDirectory = fs::is_directory(status);
    // As resolveName: DOS knows files and folders only (a pipe or device node would hang it).
    if (!ec && !r.isDirectory && !fs::is_regular_file(status))
        r.error = use == NameUse::Create ? kErrAccessDenied : kErrFileNotFound;
    return r;
}

fs::path Overlay::baseTwin(const fs::path& upperEntry) const {
    fs::path twin = base_ / upperEntry.lexically_relative(upper_);
    std::error_code ec;
    // The twin is the same relative path under the base; it counts only when present and not
    // already recorded as deleted.
    if (fs::symlink_status(twin, ec).type() == fs::file_type::not_found || deleted(twin)) return {};
    return twin;
}

uint16_t Overlay::prepareCreate(ResolvedName& r, fs::path& shadowed) {
    shadowed.clear();
    if (r.error || r.device != Device::None || r.isDirectory) return kOk;
    // Only a new name or a base file needs a place in the upper tree.
    if (r.exists && !inBase(r.host)) return kOk;  // the overlay's own file is emptied in place
    fs::path rel =
        inBase(r.host) ? r.host.lexically_relative(base_) : r.host.lexically_relative(upper_);
    // A path that is empty or escapes with ".." is refused.
    if (rel.empty() || *rel.begin() == "..") return kErrAccessDenied;
    fs::path dir;
    if (uint16_t e = makeUpperDir(rel.parent_path(), dir)) return e;
    // `shadowed` reports the base file that the new upper file will hide.
    if (r.exists) shadowed = r.host;
    r.host = dir / rel.filename();
    return kOk;
}

uint16_t Overlay::copyUp(const fs::path& baseFile, fs::path& upperFile) {
    fs::path rel = baseFile.lexically_relative(base_);
    fs::path dir;
    if (uint16_t e = makeUpperDir(rel.parent_path(), dir)) return e;
    fs::path target = dir / rel.filename();
    std::error_code ec;
    // A target that already exists was copied earlier and is reused instead of being copied again.
    if (fs::symlink_status(target, ec).type() != fs::file_type::not_found) {
        // Copied before: a handle that still reads the drive folder's file joins the copy.
        if (isSymlink(target) || !fs::is_regular_file(target, ec)) return kErrAccessDenied;
    } else if (uint16_t e = copyFile(baseFile, target)) {
        return e;
    }
    upperFile = target;
    return kOk;
}

uint16_t Overlay::remove(std::string_view dosName) {
    ResolvedName r = resolve(dosName, NameUse::Lookup);
    if (r.error) return r.error;
    if (r.device != Device::None || r.isDirectory) return kErrAccessDenied;
    if (!r.exists) return kErrFileNotFound;
    // A base file is only recorded as deleted and never unlinked.
    if (inBase(r.host)) return markDeleted(r.host);
    if (::unlink(r.host.c_str()) != 0) return errorOf(errno, kErrAccessDenied);
    // The drive folder's file of that name would show through again.
    if (fs::path twin = baseTwin(r.host); !twin.empty()) return markDeleted(twin);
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
    // A base source is copied to the new name in the upper, and the original is then hidden
    // through the record.
    if (inBase(src.host)) {
        if (uint16_t e = copyFile(src.host, dst.host)) return e;
        return markDeleted(src.host);
    }
    // Once an upper file moves away, its base twin would show again under the old name, so that
    // twin is recorded as deleted.
    fs::path twin = baseTwin(src.host);
    if (::rename(src.host.c_str(), dst.host.c_str()) != 0) return errorOf(errno, kErrAccessDenied);
    return twin.empty() ? kOk : markDeleted(twin);
}

uint16_t Overlay::list(const std::vector<std::string>& dirs,
                       std::vector<std::pair<FolderEntry, fs::path>>& out) const {
    out.clear();
    Dir d;
    fs::path rel;
    if (uint16_t e = walk(dirs, d, rel)) return e;
    Names n = names(d);
    std::set<fs::path> inUpper = std::move(n.inUpper);
    for (FolderEntry& e : folderEntries(std::move(n.all))) {
        // Each entry's host path comes from the layer that supplied its name.
        fs::path host = (inUpper.count(e.host) ? d.upper : d.base) / e.host;
        out.emplace_back(std::move(e), std::move(host));
    }
    return kOk;
}

}  // namespace dos
