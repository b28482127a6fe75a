/*
 * Builds a replacement for a folder in a hidden sibling folder and moves it into place only at
 * commit. The constructor resolves the destination, makes its parent folders and then the sibling;
 * write puts each file of the run into the sibling; commit carries over what the old folder holds
 * that the run did not write, gives the sibling the old folder's permissions, and swaps or renames
 * it into place. The destructor removes the sibling unless commit got that far, so an exception
 * anywhere between construction and commit leaves the destination as it was. committed_ is the
 * only state that links commit and the destructor.
 */
#include "tools/formats/folder_update.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "tools/formats/file_io.h"

namespace nk96tools {
namespace {

std::string reasonOf(const std::error_code& ec) {
    return ec.message();
}

// Same umask round trip as for files: with umask 022 a new folder gets 0777 & ~022 = 0755.
fs::perms newFolderPerms() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<fs::perms>(0777 & ~mask);
}

// A new empty folder beside `dest`, named after it.
fs::path makeBeside(const fs::path& dest, const char* what) {
    // For dest "/x/data" and what "new" the pattern is "/x/.data.new-XXXXXX"; mkdtemp fills in the
    // X and creates the folder in the same parent, so later renames stay on one file system.
    // Returns an empty path, with errno set, when it fails.
    std::string pattern =
        (dest.parent_path() / ("." + dest.filename().string() + "." + what + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

}  // namespace

FolderUpdate::FolderUpdate(const fs::path& dest) : shown_(dest) {
    std::error_code ec;
    // weakly_canonical resolves links in the part that exists, so a link to a folder becomes the
    // folder it leads to, as the header promises.
    dest_ = fs::weakly_canonical(fs::absolute(dest, ec), ec);
    if (ec) throw FormatError(dest.string() + ": cannot use this folder (" + reasonOf(ec) + ")");
    // A trailing separator, as in "out/", leaves an empty last element; its parent is "out", so
    // filename() names the folder again and the sibling pattern works.
    if (!dest_.has_filename()) dest_ = dest_.parent_path();
    fs::file_status status = fs::status(dest_, ec);
    // A missing destination is allowed; commit then renames the new folder into its place instead
    // of swapping.
    if (status.type() == fs::file_type::not_found) {
        destExists_ = false;
    } else if (ec) {
        throw FormatError(dest.string() + ": cannot use this folder (" + reasonOf(ec) + ")");
    } else if (!fs::is_directory(status)) {
        throw FormatError(dest.string() + ": not a folder");
    } else {
        destExists_ = true;
    }
    // For the root, parent_path equals the path itself, and no sibling folder could be made beside
    // it.
    if (dest_.parent_path() == dest_)
        throw FormatError(dest.string() + ": the root folder cannot be replaced");
    fs::create_directories(dest_.parent_path(), ec);
    if (ec)
        throw FormatError(dest_.parent_path().string() + ": cannot make the folder (" +
                          reasonOf(ec) + ")");
    // The sibling is made as the last step, so no later failure in the constructor can leave it
    // behind without a destructor to remove it.
    new_ = makeBeside(dest_, "new");
    if (new_.empty())
        throw FormatError(dest.string() + ": cannot make a new folder beside it (" +
                          reasonOf(errno) + ")");
}

FolderUpdate::~FolderUpdate() {
    std::error_code ignored;
    // Errors are ignored because a destructor must not throw; the destination is unchanged in
    // either case.
    if (!committed_) fs::remove_all(new_, ignored);
}

void FolderUpdate::write(const std::string& name, std::span<const uint8_t> bytes) {
    // `name` may hold folders ("artikel/nk96_3.txt"); they are made inside the new version first.
    fs::path target = new_ / name;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec)
        throw FormatError((shown_ / name).parent_path().string() + ": cannot make the folder (" +
                          reasonOf(ec) + ")");
    // writeNewFile refuses an existing file, so writing the same name twice in one run throws
    // instead of overwriting the first file.
    writeNewFile(target, bytes, shown_ / name);
}

void FolderUpdate::carryOver(const fs::path& from, const fs::path& to,
                             const std::function<bool(const std::string&)>* carry) {
    // Maps a path under dest_ back to the name the user gave: dest_/"sub/a" is shown as
    // shown_/"sub/a".
    auto shown = [&](const fs::path& p) { return (shown_ / p.lexically_relative(dest_)).string(); };
    auto failed = [&](const fs::path& p, const std::string& reason) {
        return FormatError(shown(p) + ": cannot carry it over into the new version (" + reason +
                           ")");
    };
    std::error_code ec;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& source = it->path();
        fs::path target = to / source.filename();
        std::error_code e2;
        // symlink_status judges the entries themselves, not what a link leads to, so links are
        // carried over as links.
        fs::file_status there = fs::symlink_status(target, e2);
        fs::file_status here = it->symlink_status(e2);
        if (e2) throw failed(source, reasonOf(e2));
        if (there.type() != fs::file_type::not_found) {
            // What this run wrote wins; folders that both have are merged.
            if (fs::is_directory(there) && fs::is_directory(here))
                carryOver(source, target, nullptr);
            continue;
        }
        // A top-level entry refused by the filter is dropped, so it is not in the new version.
        if (carry && !(*carry)(source.filename().string())) continue;
        if (fs::is_symlink(here)) {
            fs::copy_symlink(source, target, e2);
        } else if (fs::is_regular_file(here)) {
            // A link costs no room; where the file system has none, a copy does the same.
            fs::create_hard_link(source, target, e2);
            if (e2) {
                e2.clear();
                fs::copy_file(source, target, e2);
            }
        } else if (fs::is_directory(here)) {
            // create_directory with a second path gives the new folder the attributes of the old
            // one before its contents are carried over.
            fs::create_directory(target, source, e2);
            if (!e2) carryOver(source, target, nullptr);
        } else {
            throw FormatError(shown(source) +
                              ": neither a file, a folder nor a link, so it cannot be carried "
                              "over into the new version; move it away");
        }
        if (e2) throw failed(source, reasonOf(e2));
    }
    // An error of the iterator ends the loop, so a folder that could not be read fully is reported
    // here rather than carried over in part.
    if (ec) throw FormatError(shown(from) + ": cannot read the folder (" + reasonOf(ec) + ")");
}

void FolderUpdate::commit(const std::function<bool(const std::string&)>& carry,
                          Warnings& warnings) {
    std::error_code ec;
    // Carry-over runs before the permissions are set, so a restrictive mode on the old folder
    // cannot stop the new version from being filled.
    if (destExists_) carryOver(dest_, new_, &carry);
    // When reading the old folder's status fails, ec is set, the permissions call is skipped and
    // the error below reports it.
    fs::perms perms = destExists_ ? fs::status(dest_, ec).permissions() : newFolderPerms();
    if (!ec) fs::permissions(new_, perms, ec);
    if (ec)
        throw FormatError(shown_.string() + ": cannot give the new version its permissions (" +
                          reasonOf(ec) + ")");
    auto cannotPlace = [&](int error) {
        return FormatError(shown_.string() + ": cannot put the new version in place (" +
                           reasonOf(error) + ")");
    };
    fs::path old;
    if (!destExists_) {
        // No destination yet: one rename puts the new version in place.
        if (::rename(new_.c_str(), dest_.c_str()) != 0) throw cannotPlace(errno);
    } else {
#ifdef RENAME_EXCHANGE
        // One step where the file system allows it: no moment without the folder.
        if (::renameat2(AT_FDCWD, new_.c_str(), AT_FDCWD, dest_.c_str(), RENAME_EXCHANGE) == 0) {
            // After the exchange, new_ names the old version, so it is the folder removed at the
            // end.
            old = new_;
        } else if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
            throw cannotPlace(errno);
        }
#endif
        if (old.empty()) {
            // The old version aside (onto an empty folder, which a rename may replace), the new
            // one in its place, and the old one back if that fails.
            old = makeBeside(dest_, "old");
            // makeBeside leaves errno set from mkdtemp, which the message reports.
            if (old.empty()) throw cannotPlace(errno);
            if (::rename(dest_.c_str(), old.c_str()) != 0) {
                int error = errno;
                ::rmdir(old.c_str());
                throw cannotPlace(error);
            }
            if (::rename(new_.c_str(), dest_.c_str()) != 0) {
                int error = errno;
                ::rename(old.c_str(), dest_.c_str());
                throw cannotPlace(error);
            }
        }
    }
    // From here the new version is in place, so the destructor must no longer remove new_.
    committed_ = true;
    if (!old.empty()) {
        fs::remove_all(old, ec);
        // The new version is already in place, so a leftover old version is only a warning and not
        // an error.
        if (ec)
            warnings.push_back(old.string() + ": the old version of " + shown_.string() +
                               " stays here (" + reasonOf(ec) + "); remove it by hand");
    }
}

}  // namespace nk96tools
