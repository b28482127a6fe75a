// The menu definition file: plain 24-byte records read straight into the entry table.
#include "reader/menu/menu_file.h"

#include <algorithm>

#include "platform/console/console.h"
#include "platform/core/cp437.h"
#include "platform/dos/dos_files.h"

namespace nk96::menu {

void ResetMenuFileState() {
    g_menuFile = MenuFileState{};
}

const MenuEntry& Entry(uint16_t number) {
    static const MenuEntry none{};
    return number >= 1 && number <= MenuEntryCount ? MenuEntries[number] : none;
}

platform::PString EntryName(const MenuEntry& entry) {
    platform::PString name;
    uint8_t n = std::min<uint8_t>(entry.Name[0], 20);
    std::copy_n(entry.Name.begin() + 1, n, name.data());
    name.setSize(n);
    return name;
}

void LoadMenuFile() {
    dos::File f;
    dos::assign(f, "data\\nk96menu.___");
    {
        dos::IoCheckOff unchecked;
        dos::reset(f, sizeof(MenuEntry));
        if (dos::ioResult() != 0) dos::exit(0);  // no menu, no reader; and no word about it
    }
    uint16_t n = 0;
    while (!dos::eof(f)) {
        if (n == MenuEntryCount) {
            console::clrScr();
            console::textColor(0x84);  // red, blinking
            console::writeLn(platform::cp437::text("Plimm!...! Zuviele Buttons deklariert!"));
            console::textColor(7);
            dos::exit(0);
        }
        ++n;
        dos::read(f, MenuEntries[n]);
    }
    dos::close(f);
}

}  // namespace nk96::menu
