// Shared by the viewer's and the text window's tests: a run of a test body on the emulated PC
// with the 16-colour screen set up by hand, and readers of the video memory and the ROM font.
// The drive folder is the shell tests' one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/pstring.h"
#include "platform/gfx/graph.h"
#include "platform/machine/program_runner.h"
#include "platform/vga/vga_adapter.h"
#include "reader/menu/menu_file.h"
#include "reader/menu/menu_panels.h"
#include "reader/screen/mouse_cursor.h"
#include "reader/screen/text_drawing.h"
#include "reader/shell/screen_effects.h"
#include "reader/shell/shell_state.h"
#include "reader/shell/tests/shell_bench.h"
#include "reader/viewer/viewer_commands.h"
#include "testing/headless.h"
#include "testing/planar.h"

namespace nk96::testing {

namespace fs = std::filesystem;
using shell::test::Drive;

// Lines joined with CR LF, each line ending with one.
inline std::string DosText(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// Every global of the reader back to its start, as a fresh program has it.
inline void ResetReader() {
    shell::ResetShellState();
    shell::ResetTextWindow();
    screen::ResetMouseCursorState();
    screen::ResetTextState();
    menu::ResetMenuFileState();
    menu::ResetPanelData();
    viewer::ResetViewer();
}

// The 640x480 16-colour screen and the ROM font, as the start-up leaves them, with both viewer
// switches on.
inline void SetUpScreen() {
    ASSERT_GE(gfx::registerBgiDriver(gfx::egaVgaDriver()), 0);
    int driver = gfx::VGA;
    int mode = gfx::VGAHi;
    gfx::initGraph(driver, mode, platform::PString());
    ASSERT_EQ(gfx::graphResult(), gfx::grOk);
    screen::LoadRomFont();
    shell::SmoothScroll = 1;
    shell::ColourMarkup = 1;
}

inline std::function<void()>& Body() {
    static std::function<void()> body;
    return body;
}
inline void RunBody() {
    Body()();
}

// Runs `body` as the program on the headless machine with the drive folder; more platform
// options may follow (a script, --printer, ...). Returns the run's result.
inline platform::RunResult RunOnMachine(const Drive& drive, std::function<void()> body,
                                        std::vector<std::string> extra = {}) {
    ResetReader();
    Body() = std::move(body);
    std::vector<std::string> args{"--headless", "--drive-c", drive.root.string(), "--snapshots",
                                  drive.root.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    auto result = qt_test::runProgram(args, platform::ProgramInfo{"viewer-test", &RunBody});
    Body() = nullptr;
    ResetReader();
    return result;
}

// The colour index of pixel (x, y) of video memory; rows below 479 are the hidden ones.
inline int Pixel(int x, int y) {
    return qt_test::pixel(vga::adapter(), x, y);
}

// Sets pixel (x, y) of video memory to colour c.
inline void SetPixel(int x, int y, int c) {
    qt_test::setPixel(vga::adapter(), x, y, c);
}

// Fills video rows first..last of every plane with a pattern that differs by row and plane.
inline void FillRows(int first, int last, uint8_t seed = 0) {
    for (int k = 0; k < 4; ++k)
        for (int y = first; y <= last; ++y)
            for (int b = 0; b < 80; ++b)
                vga::adapter().plane(k)[static_cast<size_t>(y * 80 + b)] =
                    static_cast<uint8_t>(y * 7 + b * 13 + k * 61 + seed);
    vga::adapter().touch();
}

// Video rows first..last of all four planes, plane by plane.
inline std::vector<uint8_t> Rows(int first, int last) {
    std::vector<uint8_t> out;
    for (int k = 0; k < 4; ++k) {
        auto p = vga::adapter().plane(k);
        out.insert(out.end(), p.begin() + first * 80, p.begin() + (last + 1) * 80);
    }
    return out;
}

// Row r (0..13) of the ROM font's glyph for character c.
inline uint8_t GlyphRow(uint8_t c, int r) {
    return shell::test::romGlyphRow(c, r);
}

// The cell at pixel (x, y) shows glyph c in colour fg on colour bg, all 8x14 pixels of it.
inline ::testing::AssertionResult CellShows(int x, int y, uint8_t c, int fg, int bg) {
    for (int r = 0; r < 14; ++r)
        for (int i = 0; i < 8; ++i) {
            int want = (GlyphRow(c, r) & (0x80 >> i)) ? fg : bg;
            int got = Pixel(x + i, y + r);
            if (got != want)
                return ::testing::AssertionFailure()
                       << "glyph " << int(c) << " at (" << x << "," << y << "): pixel (" << x + i
                       << "," << y + r << ") is " << got << ", expected " << want;
        }
    return ::testing::AssertionSuccess();
}

// The text at pixel (x, y) in colour fg on colour bg, cell by cell.
inline ::testing::AssertionResult TextShows(int x, int y, const std::string& text, int fg, int bg) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto r = CellShows(x + 8 * static_cast<int>(i), y, static_cast<uint8_t>(text[i]), fg, bg);
        if (!r) return r << " (text \"" << text << "\")";
    }
    return ::testing::AssertionSuccess();
}

// The colours of the set pixels of glyph c drawn transparently at (x, y): one colour expected.
inline std::set<int> GlyphColours(int x, int y, uint8_t c) {
    std::set<int> colours;
    for (int r = 0; r < 14; ++r)
        for (int i = 0; i < 8; ++i)
            if (GlyphRow(c, r) & (0x80 >> i)) colours.insert(Pixel(x + i, y + r));
    return colours;
}

}  // namespace nk96::testing
