// A main screen for the panel and menu tests: the planar mode through the graphics library, the
// ROM font, a mouse, a keyboard, a DOS with its heap, and a menu table filled in place. The
// screen starts as noise, so that every pixel a panel operation touches or keeps shows.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <array>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/cp437.h"
#include "platform/core/runtime.h"
#include "platform/dos/dos_system.h"
#include "platform/gfx/graph.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/vga/vga_adapter.h"
#include "platform/vga/vga_bios.h"
#include "reader/menu/menu_file.h"
#include "reader/menu/menu_panels.h"
#include "reader/screen/mouse_cursor.h"
#include "reader/screen/text_drawing.h"

namespace nk96::menu::test {

struct Record {
    uint8_t level;
    std::string name;  // UTF-8
    uint16_t article;
};

class MenuScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("nk96-menu-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        dosSystem = std::make_unique<dos::System>(dos::SystemOptions{folder, {}});
        previousSystem = dos::setSystem(dosSystem.get());
        vga::setAdapter(adapter.get());
        mouse::setDriver(&driver);
        keyboard::setBuffer(&keys);
        gfx::resetState();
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
        std::mt19937 rng(1996);
        for (int k = 0; k < 4; ++k)
            for (uint8_t& b : adapter->plane(k)) b = static_cast<uint8_t>(rng());
    }

    void TearDown() override {
        FreeButtonImages();
        gfx::resetState();
        keyboard::setBuffer(nullptr);
        mouse::setDriver(nullptr);
        vga::setAdapter(nullptr);
        dos::setSystem(previousSystem);
        dosSystem.reset();
        std::filesystem::remove_all(folder);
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

    int colour(int x, int y) const {
        size_t off = static_cast<size_t>(y * 80 + x / 8);
        int c = 0;
        for (int k = 0; k < 4; ++k) c |= ((adapter->plane(k)[off] >> (7 - x % 8)) & 1) << k;
        return c;
    }

    using Planes = std::array<std::vector<uint8_t>, 4>;
    Planes planes() const {
        Planes p;
        for (int k = 0; k < 4; ++k) p[k].assign(adapter->plane(k).begin(), adapter->plane(k).end());
        return p;
    }

    void restore(const Planes& p) {
        for (int k = 0; k < 4; ++k) std::copy(p[k].begin(), p[k].end(), adapter->plane(k).begin());
        adapter->touch();
    }

    // Glyph row r of character c in the ROM's 8x14 set.
    static uint8_t glyphRow(uint8_t c, int r) {
        return vga::bios::peekRom(vga::bios::kRomSegment,
                                  static_cast<uint16_t>(vga::bios::kFont8x14Offset + 14 * c + r));
    }

    // Text of code page 437 bytes at (x, y): every glyph pixel has `ink`; every other pixel of
    // the cells has `paper` (when it is given).
    void expectText(int x, int y, const std::string& text, int ink, int paper = -1) const {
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
    void expectPlain(int x, int y, int paper) const { expectText(x, y, " ", -1, paper); }

    std::filesystem::path folder;
    std::unique_ptr<dos::System> dosSystem;
    dos::System* previousSystem = nullptr;
    std::unique_ptr<vga::Adapter> adapter = std::make_unique<vga::Adapter>();
    mouse::Driver driver;
    keyboard::Buffer keys;
    platform::ManualRuntime runtime;
    platform::ScopedRuntime scopedRuntime{runtime};
};

}  // namespace nk96::menu::test
