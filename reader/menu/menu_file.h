// The menu definition file "data\nk96menu.___": the whole menu tree as 24-byte records,
// depth first, read once at start-up into MenuEntries.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "platform/core/pstring.h"

namespace nk96::menu {

// Identical in the file and in memory (the file's 16-bit field is little-endian).
struct MenuEntry {
    uint8_t Level;                 // 1..4, also the panel that shows the entry; 0 = no entry
    std::array<uint8_t, 21> Name;  // counted string: length 0..20, then the characters
    uint16_t ArticleNumber;        // 0: a sub-menu (or nothing); else the article it opens
};
static_assert(sizeof(MenuEntry) == 24);
static_assert(std::endian::native == std::endian::little);

inline constexpr uint16_t MenuEntryCount = 150;

struct MenuFileState {
    // Entries 1..150; index 0 and 151 stay zero, so the entry after the last reads as level 0.
    std::array<MenuEntry, MenuEntryCount + 2> MenuEntries{};
};

inline MenuFileState g_menuFile;
inline MenuFileState& menuFileState() {
    return g_menuFile;
}
void ResetMenuFileState();  // all entries zero again; for tests
inline std::array<MenuEntry, MenuEntryCount + 2>& MenuEntries = g_menuFile.MenuEntries;

// Entry `number` of the table; 0 and every number past 150 read as an all-zero entry.
const MenuEntry& Entry(uint16_t number);
// The entry's name as a counted string (a length byte above 20 is cut to 20).
platform::PString EntryName(const MenuEntry& entry);

// Reads the menu file; ends the program (exit 0) when it is missing or has over 150 records.
void LoadMenuFile();

}  // namespace nk96::menu
