// The menu file "data\nk96menu.___": read at start-up, then the menu walked with the keys, so
// that every entry the file can hold reaches the panels, their lists and their scrolling.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/reader_fixture.h"
#include "reader/menu/menu_file.h"
#include "reader/menu/menu_navigation.h"
#include "reader/menu/menu_panels.h"
#include "reader/shell/program_flow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using qtfuzz::key;
    qtfuzz::ReaderFixture& f = qtfuzz::ReaderFixture::get();
    // Into the first root entry and three levels down, scroll, back out, the other roots; an
    // article that does not open answers with a note that the next key takes away.
    f.begin({key("A"),  key("A"),   key("A"), key("Down"), key("Down"), key("B"),   key("Esc"),
             key("Up"), key("C"),   key("I"), key("Esc"),  key("Esc"),  key("Esc"), key("B"),
             key("D"),  key("Esc"), key("C"), key("Esc"),  key("D"),    key("Esc"), key("Esc")});
    f.putData("nk96menu.___", std::span(data, size));
    qtfuzz::runProgram([&] {
        nk96::menu::LoadMenuFile();
        if (!f.planarScreen()) return;
        nk96::menu::DrawPanelFrames();
        nk96::menu::SaveButtonImages();
        nk96::menu::BuildPanelList(2, nk96::shell::RootTitle);
        nk96::menu::RunMenu(0, 0, 0, nk96::shell::RootTitle);
    });
    return 0;
}
