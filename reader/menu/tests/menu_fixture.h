// A main screen for the panel and menu tests: a PC with the planar mode through the graphics
// library, the ROM font, a mouse, a keyboard, a DOS with its heap, and a menu table filled in
// place. The screen starts as noise, so that every pixel a panel operation touches or keeps shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/cp437.h"
#include "platform/gfx/graph.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/vga/vga_adapter.h"
#include "reader/menu/menu_file.h"
#include "reader/menu/menu_panels.h"
#include "reader/screen/mouse_cursor.h"
#include "reader/screen/text_drawing.h"
#include "reader/shell/tests/shell_bench.h"
#include "testing/planar.h"
#include "testing/temp_dir.h"
#include "testing/test_pc.h"

namespace nk96::menu::test {

struct Record {
    uint8_t level;
    std::string name;  // UTF-8
    uint16_t article;
};

class MenuScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        screen::ResetMouseCursorState();
        screen::ResetTextState();
        ResetPanelData();
        ResetMenuFileState();

        ASSERT_EQ(gfx::registerBgiDriver(gfx::egaVgaDriver()), gfx::VGA);
        int graphDriver = gfx::VGA, mode = gfx::VGAHi;
        gfx::initGraph(graphDriver, mode, "");
        ASSERT_EQ(gfx::graphResult(), gfx::grOk);
        screen::LoadRomFont();
        screen::InitCursorShape();
        shell::test::noise(adapter(), 1996);
    }

    void TearDown() override {
        FreeButtonImages();
        screen::ResetMouseCursorState();
        ResetPanelData();
        ResetMenuFileState();
    }

    // The mouse set-up of the opening screen, with or without a driver.
    void SetUpMouse(bool present) {
        driver.installed = present;
        screen::MousePresent = screen::ResetMouse() ? 1 : 0;
        screen::CursorVisible = 0;
        screen::CursorEnabled = 1;
        screen::InstallMouseHandler();
    }

    // The main screen after start-up: frames and the images of the empty slots.
    void StartUpPanels() {
        DrawPanelFrames();
        SaveButtonImages();
    }

    // The menu table holds these records as entries 1.. and nothing else.
    static void SetMenu(const std::vector<Record>& records) {
        ResetMenuFileState();
        uint16_t n = 0;
        for (const Record& r : records) {
            MenuEntry& e = MenuEntries[++n];
            e.Level = r.level;
            std::string name = platform::cp437::text(r.name);
            e.Name[0] = static_cast<uint8_t>(name.size());
            std::copy(name.begin(), name.end(), e.Name.begin() + 1);
            e.ArticleNumber = r.article;
        }
    }

    vga::Adapter& adapter() { return pc.adapter(); }
    int colour(int x, int y) { return qt_test::pixel(adapter(), x, y); }

    using Planes = qt_test::Planes;
    Planes planes() { return qt_test::planesOf(adapter()); }

    void restore(const Planes& p) {
        for (int k = 0; k < 4; ++k) std::copy(p[k].begin(), p[k].end(), adapter().plane(k).begin());
        adapter().touch();
    }

    // Glyph row r of character c in the ROM's 8x14 set.
    static uint8_t glyphRow(uint8_t c, int r) { return shell::test::romGlyphRow(c, r); }

    // Text of code page 437 bytes at (x, y): every glyph pixel has `ink`; every other pixel of
    // the cells has `paper` (when it is given).
    void expectText(int x, int y, const std::string& text, int ink, int paper = -1) {
        for (size_t i = 0; i < text.size(); ++i) {
            for (int r = 0; r < 14; ++r) {
                uint8_t g = glyphRow(static_cast<uint8_t>(text[i]), r);
                for (int b = 0; b < 8; ++b) {
                    int px = x + 8 * static_cast<int>(i) + b, py = y + r;
                    bool set = (g >> (7 - b)) & 1;
                    if (set) {
                        ASSERT_EQ(colour(px, py), ink) << "'" << text << "' at " << px << "," << py;
                    } else if (paper >= 0) {
                        ASSERT_EQ(colour(px, py), paper)
                            << "'" << text << "' at " << px << "," << py;
                    }
                }
            }
        }
    }

    // A cell that shows no character: all 8x14 pixels in one colour.
    void expectPlain(int x, int y, int paper) { expectText(x, y, " ", -1, paper); }

    qt_test::TempDir folder{"menu"};
    qt_test::TestPc pc{folder.path};
    mouse::Driver& driver = pc.mouse();
    keyboard::Buffer& keys = pc.keys();
};

}  // namespace nk96::menu::test
