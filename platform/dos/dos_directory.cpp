/*
 * Directory searches over the drive folder. findFirst parses the pattern and lists the host folder
 * for its directories. It keeps the entries that match by name and attributes, gives each the DOS
 * packed date and time of its last write, sorts them and stores them all in the Search. findNext
 * then hands them out one at a time by advancing next, so a search sees the folder as it was at
 * findFirst.
 */
#include "platform/dos/dos_directory.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "platform/core/runtime.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_system.h"

namespace dos {
namespace fs = std::filesystem;
namespace {

// Splits at the last dot. A dot at index 0 starts no extension, so ".profile" is all base, while
// "A.B.C" splits into "A.B" and "C".
std::pair<std::string_view, std::string_view> splitExtension(std::string_view name) {
    size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {name, {}};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

bool matchPart(std::string_view pattern, std::string_view part) {
    size_t i = 0;
    for (; i < pattern.size(); ++i) {
        char p = pattern[i];
        if (p == '*') return true;
        if (i >= part.size()) return pattern.find_first_not_of("?*", i) == std::string_view::npos;
        if (p != '?' &&
            upperCase(static_cast<uint8_t>(p)) != upperCase(static_cast<uint8_t>(part[i])))
            return false;
    }
    return i == part.size();
}

// On any failure the entry keeps date and time 0. Times are local. The year is clamped to the
// 7-bit field's 1980..2107 and seconds are halved, so 13:45:31 packs as 13 << 11 | 45 << 5 | 15 =
// 28079.
void stamp(const fs::directory_entry& e, DirEntry& out) {
    std::error_code ec;
    auto ft = e.last_write_time(ec);
    if (ec) return;
#ifdef _LIBCPP_VERSION
    // libc++ 14 (the web build's) has no file_clock::to_sys; its file clock counts from the
    // system clock's epoch.
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(ft.time_since_epoch())));
#else
    std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(ft)));
#endif
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return;
    int year = std::clamp(tm.tm_year + 1900, 1980, 2107);
    out.date = static_cast<uint16_t>((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    out.time = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
}

}  // namespace

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    auto [pb, pe] = splitExtension(pattern);
    auto [nb, ne] = splitExtension(name);
    return matchPart(pb, nb) && matchPart(pe, ne);
}

uint16_t findFirst(std::string_view pattern, uint8_t attributes, Search& search, DirEntry& entry) {
    platform::work();
    search = Search{};
    ParsedName p = parseName(pattern, NameUse::Search);
    if (p.error) return p.error;
    if (p.device != Device::None || p.leaf.empty()) return kErrNoMoreFiles;
    const fs::path& root = system().driveFolder();
    std::vector<std::pair<FolderEntry, fs::path>> listing;
    if (uint16_t e = system().listDirectory(p.dirs, listing)) return e;
    bool wantDirs = attributes & kAttrDirectory;
    bool wantHidden = attributes & kAttrHidden;
    auto [leafBase, leafExt] = splitExtension(p.leaf);
    // Dot entries come only in a subdirectory, for a pattern such as "*.*" whose base starts with
    // "*" and whose extension pattern matches an empty one. They go in ahead of the sorted
    // entries.
    if (wantDirs && !p.dirs.empty() && leafBase.starts_with('*') && matchPart(leafExt, "")) {
        // A subdirectory holds "." and "..", as DOS lists them.
        for (const char* dots : {".", ".."})
            search.matches.push_back({dots, 0, kAttrDirectory, 0, 0});
    }
    std::vector<DirEntry> found;
    for (const auto& [f, host] : listing) {
        DirEntry d;
        d.name = f.name;
        if (!wildcardMatch(p.leaf, d.name) || !staysOnDrive(root, host)) continue;
        std::error_code ec;
        fs::directory_entry e(host, ec);
        fs::file_status status = e.status(ec);
        if (ec) continue;
        bool isDir = fs::is_directory(status);
        if (!isDir && !fs::is_regular_file(status)) continue;  // DOS knows files and folders only
        if (isDir && !wantDirs) continue;
        // A host name that starts with a dot gets the hidden attribute.
        if (f.host.native()[0] == '.') {
            if (!wantHidden) continue;
            d.attributes |= kAttrHidden;
        }
        if (isDir) {
            d.attributes |= kAttrDirectory;
        } else {
            d.attributes |= kAttrArchive;
            uintmax_t size = e.file_size(ec);
            // Sizes past 32 bits clamp to 0xFFFFFFFF; an unreadable size is 0.
            d.size = ec ? 0 : static_cast<uint32_t>(std::min<uintmax_t>(size, 0xFFFFFFFFu));
        }
        if ((status.permissions() & fs::perms::owner_write) == fs::perms::none)
            d.attributes |= kAttrReadOnly;
        stamp(e, d);
        found.push_back(std::move(d));
    }
    std::sort(found.begin(), found.end(), [](const DirEntry& a, const DirEntry& b) {
        return upperCase(a.name) < upperCase(b.name);
    });
    search.matches.insert(search.matches.end(), found.begin(), found.end());
    // The first match comes through findNext, so a search that found nothing returns 18 right
    // away.
    return findNext(search, entry);
}

uint16_t findNext(Search& search, DirEntry& entry) {
    platform::work();
    if (search.next >= search.matches.size()) return kErrNoMoreFiles;
    entry = search.matches[search.next++];
    return kOk;
}

}  // namespace dos
