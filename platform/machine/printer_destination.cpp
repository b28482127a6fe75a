/*
 * Chooses where LPT1's printout goes and finds the user's documents folder on a POSIX host.
 * printerDestination tries --printer, then the settings' printer, then, only for a watched run, a
 * PDF named after the start minute under the documents folder.
 */
#include "platform/machine/printer_destination.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/machine/settings.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// An unset variable reads as empty, so callers treat unset and empty alike.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

fs::path homeFolder() {
    if (std::string home = env("HOME"); !home.empty()) return home;
    // HOME wins; otherwise the password entry of the real user id, which fails into an empty path
    // if the buffer is too small.
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return {};
}

}  // namespace

fs::path documentsFolder() {
    fs::path home = homeFolder();
    if (home.empty()) return {};
    std::string config = env("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
    fs::path dirs =
        (!config.empty() && config.front() == '/' ? fs::path(config) : home / ".config") /
        "user-dirs.dirs";
    if (fs::path found = settings::userDirsEntry(dirs, "XDG_DOCUMENTS_DIR", home); !found.empty())
        return found;
    if (std::string e = env("XDG_DOCUMENTS_DIR"); !e.empty() && e.front() == '/') return e;
    return home / "Documents";
}

PrinterDestination printerDestination(const Options& options, bool watched, std::time_t start) {
    if (!options.printer.empty()) return {options.printer, false};
    if (!options.printerSetting.empty()) return {options.printerSetting, false};
    // A run nobody watches keeps no printout unless a printer was named.
    if (!watched) return {};
    fs::path documents = documentsFolder();
    if (documents.empty()) return {};
    std::tm t{};
    ::localtime_r(&start, &t);
    char name[64];
    // Minutes resolution: two runs started in the same minute share a name.
    std::strftime(name, sizeof name, "Printout %Y-%m-%d %H-%M.pdf", &t);
    return {documents / "Quelltakt 96" / name, true};
}

}  // namespace platform
