// The menu definition file "data\nk96menu.___" (24-byte records, the tree listed depth first)
// and its source form: an indented text file, one entry a line.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/formats/diag.h"

namespace nk96tools {

constexpr size_t kMenuRecordSize = 24;
constexpr size_t kMaxMenuRecords = 150;
constexpr size_t kMaxRootEntries = 4;
constexpr size_t kMaxNameLength = 20;
constexpr size_t kMaxRootNameLength = 18;  // the width of a button of the top panel
constexpr int kMaxLevel = 4;

struct MenuRecord {
    uint8_t level = 0;
    std::array<uint8_t, 21> name{};  // counted string: name[0] is the length
    uint16_t article = 0;

    std::string nameText() const;  // the name's code page 437 bytes
    bool operator==(const MenuRecord&) const = default;
};

struct ArticleRef {
    uint16_t number = 0;
    std::string file;  // as written in the menu source, relative to it
    int line = 0;      // where the menu source names it first
};

struct MenuSource {
    std::vector<MenuRecord> records;   // record 1 first
    std::vector<ArticleRef> articles;  // one per article number that has a source file
};

// Parses the menu source; throws FormatError "file:line: ..." for every broken invariant.
MenuSource parseMenuSource(std::string_view text, const std::string& file, Warnings& warnings);

std::vector<uint8_t> encodeMenuFile(const std::vector<MenuRecord>& records);
// Throws FormatError (naming `file`) for a length that is not a multiple of 24 or more than
// 150 records.
std::vector<MenuRecord> decodeMenuFile(std::span<const uint8_t> bytes, const std::string& file);

// The source text for `records`; `files` gives the source file of each article number (numbers
// without one are written as "#N"). The result parses back to the same records when the
// records keep the invariants; callers check that.
std::string formatMenuSource(const std::vector<MenuRecord>& records,
                             const std::map<uint16_t, std::string>& files);

}  // namespace nk96tools
