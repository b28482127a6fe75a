// The article viewer's text window, brought in and out by moving the display start address.
#include "reader/shell/screen_effects.h"

#include <initializer_list>

#include "platform/console/console.h"
#include "platform/dos/dos_system.h"
#include "platform/gfx/graph.h"
#include "platform/vga/vga_adapter.h"
#include "reader/screen/text_drawing.h"
#include "reader/shell/shell_state.h"

namespace nk96::shell {

TextWindowBuffers TextWindow;

void ResetTextWindow() {
    TextWindow = TextWindowBuffers{};
}

namespace {

constexpr uint16_t kStripOffset = 35200;       // video row 440
constexpr uint16_t kBackgroundOffset = 25520;  // video row 319

// Low byte first, then high byte, as the slide writes them.
void SetDisplayStart(uint16_t offset) {
    vga::out16(0x3D4, static_cast<uint16_t>(((offset & 0xFF) << 8) | 0x0D));
    vga::out16(0x3D4, static_cast<uint16_t>((offset & 0xFF00) | 0x0C));
}

uint8_t PlaneMask(int p) {
    return static_cast<uint8_t>(1 << (p - 1));
}

// The slide's steps that copy the strip have no pause of their own; on the original machine the
// copy of 13 KB through the adapter took about as long as the 2 ms of the scrolling steps. The
// same pace here keeps the climbing strip visible on a fast machine instead of a jump.
void StripStepPace() {
    console::delay(2);
}

void VerticalLines(std::initializer_list<int> xs) {
    for (int x : xs) gfx::line(x, 479, x, 362);
}

}  // namespace

void OpenTextWindow() {
    for (int p = 1; p <= 4; ++p) {
        TextWindow.WindowStrip[p] = static_cast<uint8_t*>(dos::allocate(kWindowStripSize));
        TextWindow.WindowBackground[p] =
            static_cast<uint8_t*>(dos::allocate(kWindowBackgroundSize));
        screen::ReadPlaneBytes(TextWindow.WindowStrip[p], kStripOffset, kWindowStripSize,
                               static_cast<uint8_t>(p - 1));
        screen::ReadPlaneBytes(TextWindow.WindowBackground[p], kBackgroundOffset,
                               kWindowBackgroundSize, static_cast<uint8_t>(p - 1));
    }
    if (FastWindow) {
        vga::out16(0x3D4, 0x000D);
        vga::out16(0x3D4, (100 << 8) | 0x0C);  // display start 25600: row 320 at the top
        for (int p = 1; p <= 4; ++p)
            screen::WritePlaneBytes(TextWindow.WindowStrip[p], 35120, kWindowStripSize, 0,
                                    PlaneMask(p));
        for (int p = 1; p <= 4; ++p)
            screen::WritePlaneBytes(TextWindow.WindowStrip[p], 25600, kWindowStripSize, 0,
                                    PlaneMask(p));
        // The window's interior and sides, which the slide takes from the strip's last row.
        gfx::setFillStyle(gfx::SolidFill, 0);
        gfx::bar(0, 362, 639, 479);
        gfx::setLineStyle(gfx::SolidLn, 0, gfx::NormWidth);
        gfx::setColor(15);
        VerticalLines({62, 624, 63, 625, 64, 626});
        gfx::line(6, 476, 62, 476);
        gfx::line(5, 476, 5, 479);
        gfx::setColor(7);
        VerticalLines({65, 627, 66, 628, 67, 629, 68, 630});
        gfx::line(6, 478, 65, 478);
        gfx::line(6, 477, 65, 477);
        gfx::setColor(8);
        VerticalLines({69, 631, 70, 632, 71, 633});
        gfx::line(6, 479, 62, 479);
        return;
    }
    gfx::setLineStyle(gfx::SolidLn, 0, gfx::NormWidth);
    for (uint16_t i = 0; i <= 319; ++i) {
        SetDisplayStart(static_cast<uint16_t>(80 * i));
        if (i <= 198) {
            console::delay(2);
            continue;
        }
        // The bevel of the window's lower left corner, over the copies of the strip's last row.
        if (i == 201) {
            gfx::setColor(8);
            gfx::line(6, 479, 62, 479);
            gfx::putPixel(5, 479, 15);
        } else if (i == 202) {
            gfx::setColor(7);
            gfx::line(6, 478, 65, 478);
            gfx::putPixel(5, 478, 15);
        } else if (i == 203) {
            gfx::setColor(7);
            gfx::line(6, 477, 65, 477);
            gfx::putPixel(5, 477, 15);
        } else if (i == 204) {
            gfx::setColor(15);
            gfx::line(6, 476, 62, 476);
            gfx::putPixel(5, 476, 15);
        }
        for (uint16_t j = 0; j <= 41; ++j)
            for (int p = 1; p <= 4; ++p)
                screen::WritePlaneBytes(TextWindow.WindowStrip[p],
                                        static_cast<uint16_t>(80 * (638 - i + j)), 80,
                                        static_cast<uint16_t>(80 * j), PlaneMask(p));
        StripStepPace();
    }
}

void CloseTextWindow() {
    if (FastWindow) {
        vga::out16(0x3D4, 0x000D);
        vga::out16(0x3D4, 0x000C);
        for (int p = 1; p <= 4; ++p)
            screen::WritePlaneBytes(TextWindow.WindowBackground[p], kBackgroundOffset,
                                    kWindowBackgroundSize, 0, PlaneMask(p));
        for (int p = 1; p <= 4; ++p)
            screen::WritePlaneBytes(TextWindow.WindowStrip[p], kStripOffset, kWindowStripSize, 0,
                                    PlaneMask(p));
    } else {
        for (int i = 319; i >= 0; --i) {
            SetDisplayStart(static_cast<uint16_t>(80 * i));
            if (i <= 198) {
                console::delay(2);
                continue;
            }
            for (int j = 0; j <= 41; ++j)
                for (int p = 1; p <= 4; ++p)
                    screen::WritePlaneBytes(TextWindow.WindowStrip[p],
                                            static_cast<uint16_t>(80 * (639 - i + j)), 80,
                                            static_cast<uint16_t>(80 * j), PlaneMask(p));
            // The saved row just above the strip goes back to its place.
            for (int p = 1; p <= 4; ++p)
                screen::WritePlaneBytes(TextWindow.WindowBackground[p],
                                        static_cast<uint16_t>(80 * (638 - i)), 80,
                                        static_cast<uint16_t>(80 * (319 - i)), PlaneMask(p));
            StripStepPace();
        }
    }
    for (int p = 1; p <= 4; ++p) {
        dos::free(TextWindow.WindowStrip[p], kWindowStripSize);
        dos::free(TextWindow.WindowBackground[p], kWindowBackgroundSize);
        TextWindow.WindowStrip[p] = nullptr;
        TextWindow.WindowBackground[p] = nullptr;
    }
}

}  // namespace nk96::shell
