#include "platform/machine/printer_destination.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace fs = std::filesystem;
namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

fs::path homeFolder() {
    if (std::string home = env("HOME"); !home.empty()) return home;
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir)
        return found->pw_dir;
    return {};
}

// The value of one line `XDG_DOCUMENTS_DIR="$HOME/..."` or `="/..."` of user-dirs.dirs, as
// the shell that reads the file sees it; empty when the line sets something else or the value
// is no folder this can name.
fs::path documentsEntry(std::string_view line, const fs::path& home) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    constexpr std::string_view key = "XDG_DOCUMENTS_DIR=";
    if (line.substr(0, key.size()) != key) return {};
    line.remove_prefix(key.size());
    std::string value;
    if (!line.empty() && line.front() == '"') {
        size_t i = 1;
        for (; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            value += line[i];
        }
        if (i >= line.size()) return {};  // no closing quote
    } else {
        value = std::string(line.substr(0, line.find_first_of(" \t#")));
    }
    for (std::string_view h : {"$HOME", "${HOME}"}) {
        if (value.compare(0, h.size(), h) == 0 &&
            (value.size() == h.size() || value[h.size()] == '/')) {
            std::string rest = value.substr(h.size());
            while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
            return rest.empty() ? home : home / rest;
        }
    }
    if (!value.empty() && value.front() == '/') return value;
    return {};
}

}  // namespace

fs::path documentsFolder() {
    fs::path home = homeFolder();
    if (home.empty()) return {};
    std::string config = env("XDG_CONFIG_HOME");
    fs::path dirs =
        (!config.empty() && config.front() == '/' ? fs::path(config) : home / ".config") /
        "user-dirs.dirs";
    std::optional<fs::path> found;
    std::ifstream in(dirs);
    for (std::string line; std::getline(in, line);)
        if (fs::path p = documentsEntry(line, home); !p.empty()) found = p;  // the last one counts
    if (found) return *found;
    if (std::string e = env("XDG_DOCUMENTS_DIR"); !e.empty() && e.front() == '/') return e;
    return home / "Documents";
}

PrinterDestination printerDestination(const Options& options, bool watched, std::time_t start) {
    if (!options.printer.empty()) return {options.printer, false};
    if (!options.printerSetting.empty()) return {options.printerSetting, false};
    if (!watched) return {};
    fs::path documents = documentsFolder();
    if (documents.empty()) return {};
    std::tm t{};
    ::localtime_r(&start, &t);
    char name[64];
    std::strftime(name, sizeof name, "Printout %Y-%m-%d %H-%M.pdf", &t);
    return {documents / "Quelltakt 96" / name, true};
}

}  // namespace platform
