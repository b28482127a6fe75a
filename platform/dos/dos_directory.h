// Directory searches (DOS find first / find next) over the drive folder, for the command
// interpreter's DIR and anything else that lists files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

constexpr uint8_t kAttrReadOnly = 0x01;
constexpr uint8_t kAttrHidden = 0x02;  // host names that start with a dot
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;

struct DirEntry {
    std::string name;  // code page 437: the host's 8.3 name as it spells it, or its alias
    uint32_t size = 0;
    uint8_t attributes = 0;
    uint16_t date = 0;  // DOS packed: (year - 1980) << 9 | month << 5 | day
    uint16_t time = 0;  // DOS packed: hour << 11 | minute << 5 | second / 2
};

struct Search {
    std::vector<DirEntry> matches;
    size_t next = 0;
};

// Finds the entries of a directory that match the final component of `pattern` ("?" and "*"
// as in DOS, without regard to case), by the names DOS sees (see listFolder). Directories and
// hidden entries are included only when `attributes` asks for them; what is neither a file nor
// a directory is never listed. Entries come in name order. Errors: 3 when the directory does
// not exist, 18 when nothing matches (and at the end, from findNext).
uint16_t findFirst(std::string_view pattern, uint8_t attributes, Search& search, DirEntry& entry);
uint16_t findNext(Search& search, DirEntry& entry);

// DOS wildcard matching of one name: the part before the last dot and the extension are
// matched separately; "*" matches the rest of its part, "?" one character or none at the end.
bool wildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace dos
