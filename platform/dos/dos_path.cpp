#include "platform/dos/dos_path.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

#include "platform/core/cp437.h"
#include "platform/dos/dos_errors.h"

namespace dos {
namespace fs = std::filesystem;
namespace {

// Characters the DOS kernel refuses in a name (besides the separators, which split it).
bool illegalInName(uint8_t c, bool wildcardsAllowed) {
    if (c < 0x20 || c == 0x7F) return true;
    switch (c) {
        case '?':
        case '*':
            return !wildcardsAllowed;
        case '"':
        case '+':
        case ',':
        case ':':
        case ';':
        case '<':
        case '=':
        case '>':
        case '[':
        case ']':
        case '|':
            return true;
        default:
            return false;
    }
}

bool allDots(std::string_view s) {
    return !s.empty() && s.find_first_not_of('.') == std::string_view::npos;
}

// Device names count in any directory and with any extension, as in DOS ("LPT1.TXT" is LPT1).
Device deviceOf(std::string_view leaf) {
    if (!leaf.empty() && leaf.back() == ':') leaf.remove_suffix(1);
    std::string base = upperCase(leaf.substr(0, leaf.find('.')));
    if (base == "LPT1" || base == "PRN") return Device::Printer;
    if (base == "NUL") return Device::Null;
    static constexpr std::array<std::string_view, 10> kOthers = {
        "CON", "AUX", "COM1", "COM2", "COM3", "COM4", "LPT2", "LPT3", "CLOCK$", "CONFIG$"};
    for (std::string_view d : kOthers)
        if (base == d) return Device::Other;
    return Device::None;
}

fs::path pathFromDos(std::string_view bytes) {
    std::string utf8 = platform::cp437::toUtf8(bytes);
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// `inner` lies in `root` (both canonical).
bool inside(const fs::path& root, const fs::path& inner) {
    auto r = root.begin(), i = inner.begin();
    for (; r != root.end(); ++r, ++i)
        if (i == inner.end() || *r != *i) return false;
    return true;
}

// The entry of `dir` that the DOS component `comp` names: an exact match first, otherwise the
// first (in byte order of the host names) that is equal without regard to case, otherwise the
// entry whose 8.3 alias it is.
bool findEntry(const fs::path& dir, const std::string& comp, fs::path& found) {
    std::error_code ec;
    fs::path exact = dir / pathFromDos(comp);
    if (fs::symlink_status(exact, ec).type() != fs::file_type::not_found && !ec) {
        found = exact;
        return true;
    }
    std::string want = upperCase(comp);
    bool have = false;
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        fs::path name = it->path().filename();
        std::string dosName;
        if (!hostNameToDos(name, dosName) || upperCase(dosName) != want) continue;
        if (!have || name.native() < found.filename().native()) found = dir / name;
        have = true;
    }
    if (have || comp.find('~') == std::string::npos) return have;  // every alias has a "~"
    for (const FolderEntry& e : listFolder(dir))
        if (e.name == want) {
            found = dir / e.host;
            return true;
        }
    return false;
}

// A name DOS 6 can store as it is: one to eight characters, optionally a dot and one to three
// more; no blank, no second dot, nothing DOS refuses.
bool isShortName(std::string_view name) {
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string_view::npos && ext.empty()) return false;
    for (std::string_view part : {base, ext})
        for (char c : part)
            if (c == ' ' || c == '.' || c == '\\' || illegalInName(static_cast<uint8_t>(c), false))
                return false;
    return true;
}

// The two parts of the alias of a long name, as the DOS of a mounted host folder makes them:
// code page 437 in upper case, blanks and leading dots dropped, the extension after the last
// dot (at most three characters), the other dots dropped, and "_" for each character that DOS
// refuses or that has no code page 437 form.
std::pair<std::string, std::string> aliasParts(const fs::path& host) {
    std::u8string u8 = host.u8string();
    std::string_view utf8(reinterpret_cast<const char*>(u8.data()), u8.size());
    std::string bytes;
    for (size_t i = 0; i < utf8.size();) {
        size_t at = i;
        std::optional<char32_t> c = platform::cp437::decodeUtf8(utf8, i);
        if (!c) i = at + 1;
        std::optional<uint8_t> b = c ? platform::cp437::fromUnicode(*c) : std::nullopt;
        if (b == ' ') continue;
        bytes += static_cast<char>(b ? upperCase(*b) : '_');
    }
    bytes.erase(0, bytes.find_first_not_of('.'));
    size_t dot = bytes.rfind('.');
    std::string stem = bytes.substr(0, dot);
    std::string ext = dot == std::string::npos ? std::string() : bytes.substr(dot + 1, 3);
    std::erase(stem, '.');
    for (std::string* part : {&stem, &ext})
        for (char& c : *part)
            if (c == '\\' || illegalInName(static_cast<uint8_t>(c), false)) c = '_';
    if (stem.empty()) stem = "_";
    return {stem, ext};
}

}  // namespace

// Symbolic links are followed only when they stay on the drive.
bool staysOnDrive(const fs::path& root, const fs::path& entry) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(entry, ec))) return !ec;
    fs::path target = fs::canonical(entry, ec);
    return !ec && inside(root, target);
}

std::vector<FolderEntry> listFolder(const fs::path& dir) {
    std::vector<fs::path> hostNames;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        hostNames.push_back(it->path().filename());
    return folderEntries(std::move(hostNames));
}

std::vector<FolderEntry> folderEntries(std::vector<fs::path> hostNames) {
    // Byte order of the host names: the same folder gives the same aliases, whatever order the
    // host lists it in.
    std::sort(hostNames.begin(), hostNames.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    std::vector<FolderEntry> entries;
    std::set<std::string> taken;  // upper case
    std::vector<const fs::path*> longNames;
    // Short names first, so no alias takes one; of names that differ only in case the first
    // keeps it, as a lookup finds that one.
    for (const fs::path& name : hostNames) {
        std::string dosName;
        if (hostNameToDos(name, dosName) && isShortName(dosName) &&
            taken.insert(upperCase(dosName)).second)
            entries.push_back({name, dosName});
        else
            longNames.push_back(&name);
    }
    for (const fs::path* name : longNames) {
        auto [stem, ext] = aliasParts(*name);
        for (unsigned n = 1;; ++n) {
            std::string tail = "~" + std::to_string(n);
            std::string alias = stem.substr(0, tail.size() < 8 ? 8 - tail.size() : 0) + tail;
            if (!ext.empty()) alias += "." + ext;
            if (taken.insert(alias).second) {
                entries.push_back({*name, alias});
                break;
            }
        }
    }
    return entries;
}

uint16_t resolveDirectory(const fs::path& root, const std::vector<std::string>& dirs,
                          fs::path& out) {
    std::error_code ec;
    fs::path dir = root;
    for (const std::string& comp : dirs) {
        fs::path next;
        if (!findEntry(dir, comp, next) || !fs::is_directory(next, ec)) return kErrPathNotFound;
        if (!staysOnDrive(root, next)) return kErrAccessDenied;
        dir = next;
    }
    out = dir;
    return kOk;
}

uint8_t upperCase(uint8_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
    switch (c) {
        case 0x81:
            return 0x9A;  // ü
        case 0x82:
            return 0x90;  // é
        case 0x84:
            return 0x8E;  // ä
        case 0x86:
            return 0x8F;  // å
        case 0x87:
            return 0x80;  // ç
        case 0x91:
            return 0x92;  // æ
        case 0x94:
            return 0x99;  // ö
        case 0xA4:
            return 0xA5;  // ñ
        default:
            return c;
    }
}

std::string upperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(upperCase(static_cast<uint8_t>(c)));
    return out;
}

bool hostNameToDos(const fs::path& name, std::string& out) {
    std::u8string u8 = name.u8string();
    auto bytes = platform::cp437::fromUtf8(
        std::string_view(reinterpret_cast<const char*>(u8.data()), u8.size()));
    if (!bytes) return false;
    out = std::move(*bytes);
    return true;
}

ParsedName parseName(std::string_view name, NameUse use) {
    ParsedName p;
    const uint16_t badLeaf = use == NameUse::Create ? kErrPathNotFound : kErrFileNotFound;
    if (name.empty()) {
        p.error = badLeaf;
        return p;
    }
    if (name.size() >= 2 && name[1] == ':') {
        // Drive C: is the only drive; for any other letter DOS's file calls say "path not found".
        if (upperCase(static_cast<uint8_t>(name[0])) != 'C') {
            p.error = kErrPathNotFound;
            return p;
        }
        name.remove_prefix(2);
    }
    std::vector<std::string> comps;
    size_t start = 0;
    while (true) {
        size_t sep = name.find_first_of("\\/", start);
        bool last = sep == std::string_view::npos;
        std::string_view piece = name.substr(start, last ? std::string_view::npos : sep - start);
        if (piece.empty() || piece == ".") {
            // "a\\b" and "a\.\b" are "a\b"
        } else if (piece == "..") {
            if (!comps.empty()) comps.pop_back();  // at the root ".." stays at the root
        } else if (last && deviceOf(piece) != Device::None) {
            p.device = deviceOf(piece);
            comps.emplace_back(piece);
        } else {
            bool bad = allDots(piece);
            for (char c : piece)
                bad = bad || illegalInName(static_cast<uint8_t>(c), last && use == NameUse::Search);
            if (bad) {
                p.error = last ? badLeaf : kErrPathNotFound;
                return p;
            }
            while (piece.back() == '.') piece.remove_suffix(1);  // "FILE." is "FILE"
            comps.emplace_back(piece);
        }
        if (last) break;
        start = sep + 1;
    }
    if (!comps.empty()) {
        p.leaf = std::move(comps.back());
        comps.pop_back();
    }
    p.dirs = std::move(comps);
    return p;
}

ResolvedName resolveName(const fs::path& root, std::string_view dosName, NameUse use) {
    ResolvedName r;
    ParsedName p = parseName(dosName, use);
    if (p.error) {
        r.error = p.error;
        return r;
    }
    fs::path dir;
    if (uint16_t e = resolveDirectory(root, p.dirs, dir)) {
        r.error = e;
        return r;
    }
    r.device = p.device;
    if (p.device != Device::None) return r;
    if (p.leaf.empty()) {
        r.host = dir;
        r.exists = true;
        r.isDirectory = true;
        return r;
    }
    fs::path entry;
    if (!findEntry(dir, p.leaf, entry)) {
        r.host = dir / pathFromDos(p.leaf);
        return r;
    }
    if (!staysOnDrive(root, entry)) {
        r.error = kErrAccessDenied;
        return r;
    }
    r.host = entry;
    r.exists = true;
    std::error_code ec;
    fs::file_status status = fs::status(entry, ec);
    r.isDirectory = fs::is_directory(status);
    // DOS knows files and folders only. A pipe or a device node would hang the program or feed
    // it without end (a node of the zero device as an article grows the scratch file until the
    // disk is full): a lookup does not find it, and a new file cannot take its name.
    if (!ec && !r.isDirectory && !fs::is_regular_file(status))
        r.error = use == NameUse::Create ? kErrAccessDenied : kErrFileNotFound;
    return r;
}

}  // namespace dos
