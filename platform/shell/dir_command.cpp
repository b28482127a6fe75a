// DIR of the command interpreter, in the listing format of MS-DOS 6.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/dos/dos_directory.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_system.h"
#include "platform/shell/command_interpreter.h"

namespace shell {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kVolumeLine = " Volume in drive C has no label";
// Fixed text, so every listing carries the same label and serial lines.
constexpr std::string_view kSerialLine = " Volume Serial Number is 1996-0206";
// A FAT16 drive cannot report more free space than this.
constexpr uint64_t kMaxFreeBytes = 2147450880;

// Separators between DIR arguments; a '/' also ends a path or switch, but parseArguments handles
// it on its own.
bool argDelimiter(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '=';
}

// letter is one of N E S D G C; reverse comes from a '-' just before it.
struct SortKey {
    char letter;
    bool reverse;
};

// paths collects every path so parseArguments can report a second one; order is used only when
// sorted is set.
struct Options {
    std::vector<std::string> paths;
    bool sorted = false;
    std::vector<SortKey> order;
    bool attributeFilter = false;                      // /A given
    std::vector<std::pair<uint8_t, bool>> attributes;  // attribute, wanted set
    bool bare = false;
    bool lower = false;
    bool wide = false;
};

// Unknown letters give 0, which takeSwitch treats as an invalid switch.
uint8_t attributeOf(char letter) {
    switch (letter) {
        case 'D':
            return dos::kAttrDirectory;
        case 'R':
            return dos::kAttrReadOnly;
        case 'H':
            return dos::kAttrHidden;
        case 'S':
            return dos::kAttrSystem;
        case 'A':
            return dos::kAttrArchive;
        default:
            return 0;
    }
}

// One switch without its "/": false when DIR does not know it.
bool takeSwitch(const std::string& sw, Options& o) {
    // sw is already upper case; an optional ':' after the letter is dropped, so /O:-D and /O-D
    // give the same keys.
    if (sw.empty()) return false;
    std::string_view rest = std::string_view(sw).substr(1);
    if (!rest.empty() && rest[0] == ':') rest.remove_prefix(1);
    switch (sw[0]) {
        case 'O': {
            std::vector<SortKey> keys;
            bool reverse = false;
            for (char c : rest) {
                // A '-' applies to the next letter only: "-D" gives {D, reverse}, while in "--N"
                // the second '-' is checked as a sort letter and fails.
                if (c == '-' && !reverse) {
                    reverse = true;
                    continue;
                }
                if (std::string_view("NESDGC").find(c) == std::string_view::npos) return false;
                keys.push_back({c, reverse});
                reverse = false;
            }
            // A trailing '-' with no letter after it makes the switch invalid.
            if (reverse) return false;
            // /O alone sorts by name with the directories first.
            if (keys.empty()) keys = {{'G', false}, {'N', false}};
            o.sorted = true;
            o.order = std::move(keys);
            return true;
        }
        case 'A': {
            std::vector<std::pair<uint8_t, bool>> attrs;
            bool negate = false;
            for (char c : rest) {
                if (c == '-' && !negate) {
                    negate = true;
                    continue;
                }
                uint8_t a = attributeOf(c);
                // A letter outside D R H S A makes the whole switch invalid.
                if (!a) return false;
                attrs.emplace_back(a, !negate);
                negate = false;
            }
            if (negate) return false;
            // /A with no letters leaves the list empty, so collect keeps every entry, hidden and
            // system ones included.
            o.attributeFilter = true;
            o.attributes = std::move(attrs);
            return true;
        }
        case 'B':
        case 'L':
        case 'W':
        case 'P':
            // These switches take no suffix: "/BX" is invalid.
            if (sw.size() != 1) return false;
            if (sw[0] == 'B') o.bare = true;
            if (sw[0] == 'L') o.lower = true;
            if (sw[0] == 'W') o.wide = true;
            // /P pauses after each screenful on the console; a listing that goes to a file or
            // the calling program's screen runs through.
            return true;
        default:
            return false;
    }
}

// Splits the arguments into paths and switches. Returns DIR's message for a bad argument.
std::string parseArguments(std::string_view args, Options& o) {
    size_t i = 0;
    while (i < args.size()) {
        if (argDelimiter(args[i])) {
            ++i;
            continue;
        }
        if (args[i] == '/') {
            // A switch runs up to a separator or the next '/', so "/B/W" is two switches and
            // "*.EXE/o:N" splits into a path and /O:N.
            size_t start = ++i;
            while (i < args.size() && !argDelimiter(args[i]) && args[i] != '/') ++i;
            // Upper-casing lets lower-case switches work; the error message then shows the switch
            // in upper case.
            std::string sw = dos::upperCase(args.substr(start, i - start));
            if (!takeSwitch(sw, o)) return "Invalid switch - /" + sw;
            continue;
        }
        size_t start = i;
        while (i < args.size() && !argDelimiter(args[i]) && args[i] != '/') ++i;
        o.paths.emplace_back(args.substr(start, i - start));
    }
    // Only the first path is used, and a second one is reported by name.
    if (o.paths.size() > 1) return "Too many parameters - " + o.paths[1];
    return {};
}

// A listed name split into its two columns (the DOS layer gives 8.3 names: the host's own or
// its alias).
bool shortName(std::string_view name, std::string& base, std::string& ext) {
    // "." and ".." have no extension, so they are kept whole.
    if (name == "." || name == "..") {
        base = name;
        ext.clear();
        return true;
    }
    // The split is at the first dot: "A.B.C" gives ext "B.C", which fails the test below, and
    // collect then skips the name.
    size_t dot = name.find('.');
    base = name.substr(0, dot);
    ext = dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
    return !base.empty() && base.size() <= 8 && ext.size() <= 3 &&
           ext.find('.') == std::string::npos && base.find(' ') == std::string::npos &&
           ext.find(' ') == std::string::npos;
}

struct Entry {
    std::string base, ext;
    dos::DirEntry info;
    bool isDir() const { return info.attributes & dos::kAttrDirectory; }
    // The date goes in the high 16 bits and the time in the low ones, so comparing stamps orders
    // by date, then by time.
    uint32_t stamp() const { return static_cast<uint32_t>(info.date) << 16 | info.time; }
};

int compareBy(char key, const Entry& a, const Entry& b) {
    auto cmp = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (key) {
        case 'N':
            return cmp(a.base, b.base);
        case 'E':
            return cmp(a.ext, b.ext);
        case 'S':
            // For S, directories count as size 0.
            return cmp(a.isDir() ? 0u : a.info.size, b.isDir() ? 0u : b.info.size);
        case 'D':
            return cmp(a.stamp(), b.stamp());
        case 'G':
            // For G, !isDir() is false for directories and false orders before true, so
            // directories come first.
            return cmp(!a.isDir(), !b.isDir());
        default:
            // Returning 0 passes the decision on to the next sort key.
            return 0;  // C: no file on this drive is compressed
    }
}

// Commas go before every digit whose distance from the end is a multiple of 3: 1234567 has 7
// digits, so commas land before i = 1 and i = 4, giving "1,234,567".
std::string withCommas(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string padLeft(std::string s, size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}
std::string padRight(std::string s, size_t width) {
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

std::string dateTime(const dos::DirEntry& e) {
    // FAT packing: year since 1980 in bits 9–15, month in bits 5–8, day in bits 0–4; hour in bits
    // 11–15, minute in bits 5–10. Year field 16 prints as 96.
    int month = e.date >> 5 & 15, day = e.date & 31, year = (1980 + (e.date >> 9)) % 100;
    int hour = e.time >> 11, minute = e.time >> 5 & 63;
    // A 12-hour clock with a/p: hour 0 shows as 12a and hour 13 as 1p.
    int h12 = hour % 12 == 0 ? 12 : hour % 12;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%02d  %2d:%02d%c", month, day, year, h12, minute,
                  hour < 12 ? 'a' : 'p');
    return buf;
}

// Only ASCII A–Z are lowered.
std::string lowered(std::string s, bool lower) {
    if (lower)
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// "C:\DOS": the directory as DOS names it, from the components of the path as typed.
std::string displayPath(std::string_view dirPart) {
    // A final component is appended so that every typed component of dirPart is taken as a
    // directory in p.dirs.
    dos::ParsedName p = dos::parseName(std::string(dirPart) + "\\X", dos::NameUse::Search);
    std::string out = "C:";
    for (const std::string& c : p.dirs) out += "\\" + dos::upperCase(c);
    return p.dirs.empty() ? "C:\\" : out;
}

// The free space of the drive folder.
uint64_t freeBytes() {
    std::error_code ec;
    // Measured on the host folder behind drive C; an error reports 0 bytes free.
    auto info = std::filesystem::space(dos::system().driveFolder(), ec);
    return ec ? 0 : std::min<uint64_t>(info.available, kMaxFreeBytes);
}

// The directory as typed and the search pattern: a path that names a directory lists all of
// it; otherwise its last component is the mask. A mask without an extension means all
// extensions, and one that starts with a dot means all names.
struct Target {
    std::string dirPart;
    std::string pattern;
};

// Examples: "C:\DOS\*.EXE" gives dirPart "C:\DOS\" and pattern "C:\DOS\*.EXE"; "FOO" that is not a
// directory gives pattern "FOO.*"; ".TXT" gives "*.TXT"; an empty path lists "*.*" of the current
// directory.
Target targetOf(const std::string& path) {
    std::string dirPart = path, mask = "*.*";
    dos::ResolvedName whole =
        dos::system().resolve(path.empty() ? "." : path, dos::NameUse::Lookup);
    // A path that fails to resolve is not a directory, so its last component becomes a mask.
    bool isDirectory =
        path.empty() || (whole.error == dos::kOk && whole.exists && whole.isDirectory);
    if (!isDirectory) {
        size_t cut = path.find_last_of("\\:");
        dirPart = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
        mask = cut == std::string::npos ? path : path.substr(cut + 1);
        if (mask.find('.') == std::string::npos) mask += ".*";
        if (mask[0] == '.') mask = "*" + mask;
    }
    std::string pattern = dirPart;
    // A separator is added only when dirPart does not already end in '\' or ':', so "DOS" gives
    // "DOS\*.*" and "C:" gives "C:*.*".
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != ':') pattern += '\\';
    pattern += mask;
    return {dirPart, pattern};
}

// The entries that match, with the attributes /A asks for (without /A: no hidden or system
// entries).
std::vector<Entry> collect(const std::string& pattern, const Options& o) {
    // Every attribute is asked for, and the /A filtering is done below instead of by findFirst.
    uint8_t searchAttrs = dos::kAttrDirectory | dos::kAttrHidden | dos::kAttrSystem |
                          dos::kAttrReadOnly | dos::kAttrArchive;
    dos::Search search;
    dos::DirEntry e;
    std::vector<Entry> entries;
    for (uint16_t r = dos::findFirst(pattern, searchAttrs, search, e); r == dos::kOk;
         r = dos::findNext(search, e)) {
        Entry entry;
        // Names that do not fit the 8.3 columns are left out of the listing.
        if (!shortName(e.name, entry.base, entry.ext)) continue;
        entry.base = dos::upperCase(entry.base);
        entry.ext = dos::upperCase(entry.ext);
        bool keep = true;
        if (!o.attributeFilter) {
            keep = !(e.attributes & (dos::kAttrHidden | dos::kAttrSystem));
        } else {
            // Every requested attribute must match: /A:D-H keeps directories that are not hidden.
            for (auto [a, set] : o.attributes) keep = keep && ((e.attributes & a) != 0) == set;
        }
        if (!keep) continue;
        entry.info = e;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// "." and ".." carry the date of the directory they stand for; take the listed one's.
void stampDots(std::vector<Entry>& entries, const std::string& dirPart) {
    // For the current directory, the dots keep the stamps the search gave them.
    if (dirPart.empty()) return;
    std::string self = dirPart;
    while (!self.empty() && (self.back() == '\\')) self.pop_back();
    dos::Search s2;
    dos::DirEntry d;
    // Trailing backslashes are removed so that "C:\DOS\" finds the DOS entry itself; the root
    // shrinks to "C:" and is skipped, as no entry stands for it.
    if (!self.empty() && self.back() != ':' &&
        dos::findFirst(self, dos::kAttrDirectory | dos::kAttrHidden, s2, d) == dos::kOk)
        for (Entry& en : entries)
            if (en.base == "." || en.base == "..") {
                en.info.date = d.date;
                en.info.time = d.time;
            }
}

void sortEntries(std::vector<Entry>& entries, const std::vector<SortKey>& order) {
    // The first key that differs decides, and reverse flips it; the stable sort keeps the search
    // order among entries that tie.
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        for (const SortKey& k : order) {
            int c = compareBy(k.letter, a, b);
            if (c != 0) return k.reverse ? c > 0 : c < 0;
        }
        // Returning false for entries equal on every key keeps the comparison a strict weak order.
        return false;
    });
}

void addLine(std::string& out, std::string_view text) {
    out += text;
    out += kCrLf;
}

// /B: the names alone.
void formatBare(const std::vector<Entry>& entries, bool lower, std::string& out) {
    // In bare mode an empty result prints only "File not found", with no header.
    if (entries.empty()) addLine(out, "File not found");
    for (const Entry& en : entries) {
        // The dots are left out of bare listings.
        if (en.base == "." || en.base == "..") continue;
        addLine(out, lowered(en.ext.empty() ? en.base : en.base + "." + en.ext, lower));
    }
}

// The header, one line per entry (or five names a line with /W), and the totals.
void formatListing(const std::vector<Entry>& entries, const Options& o, const std::string& dirPart,
                   std::string& out) {
    addLine(out, kVolumeLine);
    addLine(out, kSerialLine);
    addLine(out, "");
    addLine(out, " Directory of " + displayPath(dirPart));
    addLine(out, "");
    // With no entries there are no totals, only the message.
    if (entries.empty()) {
        addLine(out, "File not found");
        return;
    }
    uint64_t bytes = 0;
    std::string wideLine;
    int wideColumn = 0;
    for (const Entry& en : entries) {
        // Directories add no bytes but are still counted in the "file(s)" number below, as it uses
        // entries.size().
        if (!en.isDir()) bytes += en.info.size;
        if (o.wide) {
            std::string name = en.ext.empty() ? en.base : en.base + "." + en.ext;
            if (en.isDir()) name = "[" + name + "]";
            // Each wide column is 16 characters, and a row is emitted after the fifth name with
            // its trailing padding cut.
            wideLine += padRight(lowered(name, o.lower), 16);
            if (++wideColumn == 5) {
                while (!wideLine.empty() && wideLine.back() == ' ') wideLine.pop_back();
                addLine(out, wideLine);
                wideLine.clear();
                wideColumn = 0;
            }
            continue;
        }
        // The name is padded to 8 columns and the extension to 3 before lowering, so the columns
        // line up.
        std::string text = lowered(padRight(en.base, 8) + " " + padRight(en.ext, 3), o.lower);
        // " <DIR>" plus padding is 14 characters, the same as the blank and the 13-wide size
        // column of a file.
        text += en.isDir() ? " <DIR>        " : " " + padLeft(withCommas(en.info.size), 13);
        text += " " + dateTime(en.info);
        addLine(out, text);
    }
    // Emits the last wide row when it holds fewer than five names.
    if (!wideLine.empty()) {
        while (wideLine.back() == ' ') wideLine.pop_back();
        addLine(out, wideLine);
    }
    // The counts are right-aligned in fields 9 and 15 wide.
    addLine(out, padLeft(std::to_string(entries.size()), 9) + " file(s)" +
                     padLeft(withCommas(bytes), 15) + " bytes");
    addLine(out, padLeft(withCommas(freeBytes()), 32) + " bytes free");
}

}  // namespace

// The steps run in order: parse the arguments, check the drive, find the directory and mask,
// collect, stamp the dots, sort, then format.
void dir(std::string_view arguments, std::string& out) {
    Options o;
    std::string error = parseArguments(arguments, o);
    if (!error.empty()) {
        addLine(out, error);
        return;
    }
    std::string path = o.paths.empty() ? std::string() : o.paths[0];
    // A drive letter other than C, in either case, is rejected before any search.
    if (path.size() >= 2 && path[1] == ':' &&
        dos::upperCase(static_cast<uint8_t>(path[0])) != 'C') {
        addLine(out, "Invalid drive specification");
        return;
    }
    Target target = targetOf(path);
    std::vector<Entry> entries = collect(target.pattern, o);
    stampDots(entries, target.dirPart);
    // Without /O the entries stay in the order the search returned them.
    if (o.sorted) sortEntries(entries, o.order);
    if (o.bare)
        formatBare(entries, o.lower, out);
    else
        formatListing(entries, o, target.dirPart, out);
}

}  // namespace shell
