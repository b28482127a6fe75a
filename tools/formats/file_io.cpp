/*
 * Reads and writes whole files through POSIX calls and turns every failure into a FormatError that
 * names the file and the system's text for the errno. writeWholeFile writes a regular or missing
 * file into a hidden temporary file beside it and renames that over the target, so a failed write
 * leaves the old content; other kinds of file, and folders that refuse new entries, are written in
 * place. writeNewFile creates a file that must not exist yet. Both writers share writeAndClose,
 * which returns an errno instead of throwing, so that callers can clean up before they throw.
 */
#include "tools/formats/file_io.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/formats/diag.h"

namespace nk96tools {
namespace {

// Always throws, so every write error has the same "PATH: cannot write (reason)" form whichever
// step failed.
[[noreturn]] void failWrite(const fs::path& shownAs, int error) {
    throw FormatError(shownAs.string() + ": cannot write (" + reasonOf(error) + ")");
}

// Writes all of `bytes` to `fd` and closes it; the errno of the first failure, or 0.
int writeAndClose(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 makes no progress; it is reported as ENOSPC so that the loop
            // cannot spin forever.
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // A file system may report a failed write only when the file is closed.
    if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
    return error;
}

// The umask can only be read by setting it, so it is set to 0 and restored at once; with umask 022
// this gives 0666 & ~022 = 0644, the mode open() with 0666 would give a new file.
mode_t newFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string reasonOf(int error) {
    return std::strerror(error);
}

std::vector<uint8_t> readWholeFile(const fs::path& path, const std::string& label) {
    auto fail = [&](int error) -> FormatError {
        std::string what = label.empty() ? path.string() + ": cannot read"
                                         : label + ": cannot read " + path.string();
        return FormatError(what + " (" + reasonOf(error) + ")");
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw fail(errno);
    std::vector<uint8_t> bytes;
    // Reads in 64 KiB chunks until read returns 0 at end of file; EINTR only retries, and any
    // other error closes the descriptor before the throw.
    uint8_t buffer[65536];
    while (true) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            throw fail(error);
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

void writeWholeFile(const fs::path& shown, std::span<const uint8_t> bytes) {
    // A link is kept: the file it leads to gets the new bytes.
    fs::path path = shown;
    std::error_code ec;
    // When the link cannot be resolved, `path` stays as given, and the link itself is then
    // replaced by the renamed file.
    if (fs::is_symlink(shown, ec)) {
        fs::path target = fs::canonical(shown, ec);
        if (!ec) path = target;
    }
    struct stat st {};
    bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) failWrite(shown, EISDIR);
    auto inPlace = [&] {
        int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) failWrite(shown, errno);
        if (int error = writeAndClose(fd, bytes)) failWrite(shown, error);
    };
    // A device or pipe cannot usefully be replaced by a rename, so it gets the bytes through
    // O_TRUNC instead.
    if (exists && !S_ISREG(st.st_mode)) return inPlace();
    fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    // The temporary name is hidden and lies in the target's own folder, so the rename below stays
    // on one file system; mkstemp replaces the six X and creates the file exclusively.
    std::string temp = (dir / ("." + path.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    // A folder that takes no new file may still let its files be rewritten.
    if (fd < 0 && exists && (errno == EACCES || errno == EPERM)) return inPlace();
    if (fd < 0) failWrite(shown, errno);
    // An existing file's permission bits, including the 07000 special bits, go to the replacement;
    // a new file gets the mode the umask allows.
    int error = ::fchmod(fd, exists ? (st.st_mode & 07777) : newFileMode()) == 0 ? 0 : errno;
    if (error == 0) {
        error = writeAndClose(fd, bytes);
    } else {
        ::close(fd);
    }
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    // On any failure the temporary file is removed, and the target keeps its old bytes because the
    // rename never happened.
    if (error != 0) {
        ::unlink(temp.c_str());
        failWrite(shown, error);
    }
}

void writeNewFile(const fs::path& path, std::span<const uint8_t> bytes, const fs::path& shownAs) {
    // O_EXCL makes the open fail with EEXIST when the file already exists, so nothing is ever
    // overwritten here.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) failWrite(shownAs, errno);
    if (int error = writeAndClose(fd, bytes)) failWrite(shownAs, error);
}

}  // namespace nk96tools
