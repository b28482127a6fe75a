// The viewer's command loop: load the article, scroll, page, resize, toggle, print, leave.
#include "reader/viewer/viewer_commands.h"

#include <algorithm>
#include <cstdint>

#include "platform/console/console.h"
#include "platform/core/cp437.h"
#include "platform/dos/dos_system.h"
#include "platform/dos/printer.h"
#include "platform/gfx/graph.h"
#include "platform/input/keyboard.h"
#include "platform/vga/vga_adapter.h"
#include "reader/menu/menu_file.h"
#include "reader/menu/menu_panels.h"
#include "reader/screen/mouse_cursor.h"
#include "reader/screen/text_drawing.h"
#include "reader/shell/screen_effects.h"
#include "reader/shell/shell_state.h"
#include "reader/viewer/article_window.h"

namespace nk96::viewer {

using platform::PString;
using namespace nk96::screen;

ViewerGlobals Viewer;

void ResetViewer() {
    Viewer = ViewerGlobals{};
}

void OpenPrinter() {
    dos::assign(Viewer.Printer, "LPT1");
    dos::IoCheckOff unchecked;
    dos::rewrite(Viewer.Printer);
    (void)dos::ioResult();  // a printer that is not there fails every print silently
}

void PrintArticle(const ViewerState& v) {
    // After the first failed write the others are skipped; the error is then dropped.
    dos::IoCheckOff unchecked;
    for (int32_t i = 1; i <= v.LineCount; ++i) {
        dos::write(Viewer.Printer, "       ");
        dos::write(Viewer.Printer, LineText(v, static_cast<uint16_t>(i)));
        dos::writeLn(Viewer.Printer);
    }
    (void)dos::ioResult();
    // The printout is complete: a page printer starts the next one on a new sheet, and heads
    // its pages with the article's title. The bytes sent are the original's.
    dos::endPrintJob(v.Title.view());
}

namespace {

bool Within(uint16_t value, uint16_t low, uint16_t high) {
    return value >= low && value <= high;
}

uint8_t MouseCommand() {
    uint16_t x = MouseX;
    uint16_t y = MouseY;
    uint8_t command = 0;
    if (Within(y, 482, 538)) command = CmdPageUp;
    if (Within(y, 544, 598)) command = CmdLineUp;
    if (Within(y, 604, 658)) command = CmdLineDown;
    if (Within(y, 664, 718)) command = CmdPageDown;
    if (Within(y, 724, 800)) command = CmdPrint;
    if (Within(y, 371, 396) && Within(x, 11, 27)) command = CmdGrow;
    if (Within(y, 398, 423) && Within(x, 11, 27)) command = CmdShrink;
    if (Within(y, 436, 458) && Within(x, 27, 41)) command = CmdToggleSmooth;
    if (Within(y, 436, 458) && Within(x, 11, 25)) command = CmdToggleColour;
    return command;
}

// The command of a keystroke, 0 for a key without one. The plain letters H, I, P and Q reach
// the second comparison like the scan codes of the cursor keys they share their codes with.
uint8_t CommandOfKey(uint8_t ch, uint8_t scan) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<uint8_t>(ch - 32);
    switch (ch) {
        case 27:
            return CmdQuit;
        case 'D':
            return CmdPrint;
        case '+':
            return CmdGrow;
        case '-':
            return CmdShrink;
        case 'Z':
            return CmdToggleSmooth;
        case 'F':
            return CmdToggleColour;
        default:
            break;
    }
    if (ch == 0) ch = scan;
    switch (ch) {
        case 73:
            return CmdPageUp;
        case 72:
            return CmdLineUp;
        case 80:
            return CmdLineDown;
        case 81:
            return CmdPageDown;
        default:
            return 0;
    }
}

uint8_t KeyCommand() {
    uint8_t ch = console::readKey();
    return CommandOfKey(ch, ch == 0 ? console::readKey() : 0);
}

// A line key held down scrolls on at the pace of a held mouse field, not at that of the
// keyboard's auto-repeat; the other keys act once per keystroke, as before.
uint8_t HeldKeyCommand() {
    keyboard::Keystroke k;
    if (!keyboard::keyHeld(k)) return 0;
    uint8_t command = CommandOfKey(k.ch, k.scan);
    return command == CmdLineUp || command == CmdLineDown ? command : 0;
}

// The mouse wheel, a modern mouse's extra: each notch gives three line commands.
uint8_t WheelCommand() {
    constexpr int kLinesPerNotch = 3;
    Viewer.WheelSteps = static_cast<int16_t>(
        std::clamp(Viewer.WheelSteps + kLinesPerNotch * TakeWheelMotion(), -3000, 3000));
    if (Viewer.WheelSteps > 0) {
        --Viewer.WheelSteps;
        return CmdLineDown;
    }
    if (Viewer.WheelSteps < 0) {
        ++Viewer.WheelSteps;
        return CmdLineUp;
    }
    return 0;
}

// Waits for the start of the n-th vertical retrace from now.
void WaitFrames(int n) {
    for (int i = 0; i < n; ++i) {
        while ((vga::in8(0x3DA) & 0x08) != 0) {
        }
        while ((vga::in8(0x3DA) & 0x08) == 0) {
        }
    }
}

// The pace of line scrolling. The original stepped as fast as it could redraw the view, which
// on the machines of its day gave a readable speed and here would race through an article in
// a moment. Smooth mode moves one pixel row per display frame (60 a second in this mode, some
// four lines a second); step mode one line every fourth frame (15 lines a second), about what
// a 486 with its adapter on the ISA bus took to redraw 28 lines of text through the planes.
void LineStepPace() {
    constexpr int kStepModeFrames = 4;
    WaitFrames(shell::SmoothScroll == 1 ? 1 : kStepModeFrames);
}

PString HeightText(uint16_t windowLines) {
    PString digits = NumberText(windowLines + 1);
    return windowLines < 9 ? PString("0") + digits : digits;
}

// The resize commands' redraw of the height indicator and both arrows.
void ShowHeight(ViewerState& v, uint16_t upColour, uint16_t downColour, bool downFirst) {
    v.HeightText = HeightText(v.WindowLines);
    CursorOff();
    DrawTextOpaque(5, 390, 15, v.HeightText);
    if (downFirst) {
        DrawText(15, 400, downColour, PString("\x19"));
        DrawText(15, 380, upColour, PString("\x18"));
    } else {
        DrawText(15, 380, upColour, PString("\x18"));
        DrawText(15, 400, downColour, PString("\x19"));
    }
    CursorOn(MouseX, MouseY);
}

void PlaceBand(ViewerState& v) {
    v.WindowTop = static_cast<uint16_t>((440 - 14 * v.WindowLines) / 2 + 350);
    v.WindowBottom = static_cast<uint16_t>(v.WindowTop + 14 * v.WindowLines);
}

}  // namespace

void CarryOutCommand(ViewerState& v) {
    const int32_t n = v.LineCount;
    const int32_t w = v.WindowLines;
    const bool smooth = shell::SmoothScroll == 1;
    switch (v.Command) {
        case CmdLineUp:
            if (v.FirstLine > 1 || (v.FirstLine == 1 && v.PixelOffset > 1 && smooth)) {
                DrawArticleWindow(v, '-');
                LineStepPace();
            }
            break;
        case CmdLineDown:
            if (v.LastLine < n || (v.LastLine == n && v.PixelOffset < 14 && smooth)) {
                DrawArticleWindow(v, '+');
                LineStepPace();
            }
            break;
        case CmdPageUp:
            if (v.FirstLine > w) {
                v.FirstLine = static_cast<uint16_t>(v.FirstLine - w);
                v.LastLine = static_cast<uint16_t>(v.LastLine - w);
                DrawArticleWindow(v, '/');
            } else if (v.FirstLine > 1) {
                uint16_t back = static_cast<uint16_t>(v.FirstLine - 1);
                v.FirstLine = static_cast<uint16_t>(v.FirstLine - back);
                v.LastLine = static_cast<uint16_t>(v.LastLine - back);
                DrawArticleWindow(v, '/');
            } else if (smooth && v.PixelOffset != 1) {
                v.PixelOffset = 1;
                DrawArticleWindow(v, '/');
            }
            console::delay(50);
            break;
        case CmdPageDown:
            if (v.LastLine < n - w - 1) {
                v.FirstLine = static_cast<uint16_t>(v.FirstLine + w);
                v.LastLine = static_cast<uint16_t>(v.LastLine + w);
                DrawArticleWindow(v, '/');
            } else if (v.LastLine < n) {
                uint16_t forward = static_cast<uint16_t>(n - v.LastLine);
                v.FirstLine = static_cast<uint16_t>(v.FirstLine + forward);
                v.LastLine = static_cast<uint16_t>(v.LastLine + forward);
                DrawArticleWindow(v, '/');
            } else if (smooth && v.PixelOffset != 14) {
                v.PixelOffset = 14;
                DrawArticleWindow(v, '/');
            }
            console::delay(50);
            break;
        case CmdPrint:
            PrintArticle(v);
            // The original went on printing copies for as long as the field was held (a file
            // takes a copy per pass of the loop: hundreds a click); one press prints once.
            if (MousePresent) WaitLeftRelease();
            break;
        case CmdGrow:
            if (w < 27 && w < n) {
                ClearTextArea(v);
                ++v.WindowLines;
                if (v.LastLine + 1 <= n)
                    ++v.LastLine;
                else if (v.FirstLine != 1)
                    --v.FirstLine;
                PlaceBand(v);
                DrawArticleWindow(v, '/');
                uint16_t wl = v.WindowLines;
                bool full = wl == 27 || wl == n;
                ShowHeight(v, full ? 12 : 15, (wl == 1 || wl == n) ? 12 : 15, false);
                console::delay(50);
            }
            break;
        case CmdShrink:
            if (w > 1 && w < n) {
                ClearTextArea(v);
                --v.WindowLines;
                --v.LastLine;
                PlaceBand(v);
                DrawArticleWindow(v, '/');
                uint16_t wl = v.WindowLines;
                ShowHeight(v, (wl == 27 || wl == n) ? 8 : 15, (wl == 1 || wl == n) ? 8 : 15, true);
                console::delay(50);
            }
            break;
        case CmdToggleSmooth:
            ClearTextArea(v);
            if (shell::SmoothScroll == 1) {
                v.WindowTop = static_cast<uint16_t>(v.WindowTop - 7);
                v.WindowBottom = static_cast<uint16_t>(v.WindowBottom - 7);
                shell::SmoothScroll = 0;
            } else {
                v.WindowTop = static_cast<uint16_t>(v.WindowTop + 7);
                v.WindowBottom = static_cast<uint16_t>(v.WindowBottom + 7);
                shell::SmoothScroll = 1;
            }
            CursorOff();
            DrawText(30, 440, shell::SmoothScroll == 1 ? 15 : 8, PString("Z"));
            CursorOn(MouseX, MouseY);
            if (MousePresent) WaitLeftRelease();
            v.PixelOffset = 1;
            DrawArticleWindow(v, '/');
            break;
        case CmdToggleColour:
            shell::ColourMarkup = static_cast<uint8_t>(1 - shell::ColourMarkup);
            CursorOff();
            DrawText(15, 440, shell::ColourMarkup == 1 ? 15 : 8, PString("F"));
            CursorOn(MouseX, MouseY);
            if (MousePresent) WaitLeftRelease();
            DrawArticleWindow(v, '/');
            break;
        default:
            break;
    }
}

void ShowFirstView(ViewerState& v) {
    v.FirstLine = 0;
    v.LastLine =
        v.LineCount > v.WindowLines ? v.WindowLines : static_cast<uint16_t>(v.LineCount - 1);
    DrawArticleWindow(v, '+');
}

namespace {

// The article's file could not be read at all (the scratch file does not open): a short note
// over the menu screen until a key or a mouse button, then the screen as it was. Silence would
// leave the user wondering why the click did nothing.
void ReportUnreadableArticle() {
    constexpr int left = 140, top = 204, right = 499, bottom = 255;
    uint16_t size = gfx::imageSize(left, top, right, bottom);
    auto* saved = static_cast<uint8_t*>(dos::system().heap().tryAllocate(size));
    if (saved == nullptr) return;  // no room to keep what the note covers: no note
    gfx::getImage(left, top, right, bottom, std::span<uint8_t>(saved, size));
    gfx::setFillStyle(gfx::SolidFill, 0);
    gfx::bar(left, top, right, bottom);
    gfx::setLineStyle(gfx::SolidLn, 0, gfx::NormWidth);
    gfx::setColor(15);
    gfx::rectangle(left + 2, top + 2, right - 2, bottom - 2);
    PString first = platform::cp437::P("Dieser Artikel kann nicht geöffnet werden.");
    PString second = platform::cp437::P("Weiter mit einer Taste oder der Maus.");
    DrawText(static_cast<uint16_t>(320 - 4 * first.size()), top + 12, 15, first);
    DrawText(static_cast<uint16_t>(320 - 4 * second.size()), top + 28, 7, second);
    for (;;) {
        if (console::keyPressed()) {
            if (console::readKey() == 0) console::readKey();
            break;
        }
        if (MousePresent && (LeftButtonDown() || RightButtonDown())) {
            WaitLeftRelease();
            WaitRightRelease();
            break;
        }
    }
    gfx::putImage(left, top, std::span<const uint8_t>(saved, size), gfx::CopyPut);
    dos::system().heap().release(saved, size);
}

// The exit steps that need no open window.
void GiveScreenBack(uint16_t a, uint16_t b, uint16_t c) {
    gfx::setFillStyle(gfx::SolidFill, 8);
    gfx::bar(63, 478, 69, 480);
    gfx::bar(625, 478, 631, 480);
    if (MousePresent) {
        TakeWheelMotion();  // turned in the article: not for the menu
        uint16_t entry = c != 0 ? c : b != 0 ? b : a != 0 ? a : 2;
        menu::SetMouseLimits(menu::Entry(entry).Level);
        CursorOn(MouseX, MouseY);
        CursorEnabled = 1;
    }
}

}  // namespace

uint8_t GetViewerCommand() {
    uint8_t command;
    do {
        command = 0;
        if (MousePresent) {
            if (LeftButtonDown())
                command = MouseCommand();
            else if (RightButtonDown())
                command = CmdQuit;
        }
        if (console::keyPressed()) {
            uint8_t key = KeyCommand();
            if (key != 0) command = key;
        }
        if (command == 0) command = HeldKeyCommand();
        if (command == 0 && MousePresent) command = WheelCommand();
    } while (command == 0);
    // Keys that piled up by auto-repeat are dropped.
    while (console::keyPressed()) console::readKey();
    return command;
}

void ShowArticle(uint16_t a, uint16_t b, uint16_t c, PString Title, uint16_t ArticleNumber) {
    ViewerState v;
    v.Title = Title;
    v.ArticleNumber = ArticleNumber;
    v.PathA = a;
    v.PathB = b;
    v.PathC = c;
    if (!LoadArticle(v)) {
        CursorOff();
        if (MousePresent) CursorEnabled = 0;
        ReportUnreadableArticle();
        GiveScreenBack(a, b, c);
        return;
    }
    Viewer.WheelSteps = 0;
    if (MousePresent) {
        TakeWheelMotion();  // turned in the menu: not for the article
        CursorOff();
        SetMouseRange(0, 59, 361, 800);
        SetMousePosition(20, 600);
        MouseX = 20;
        MouseY = 600;
        CursorOn(20, 600);
    }
    ShowFirstView(v);
    do {
        v.Command = GetViewerCommand();
        CarryOutCommand(v);
    } while (v.Command != CmdQuit);

    if (MousePresent) WaitRightRelease();
    for (int32_t i = 1; i <= v.LineCount; ++i) {
        dos::free(v.Lines[static_cast<uint16_t>(i)], kLineBlockSize);
        v.Lines[static_cast<uint16_t>(i)] = nullptr;
    }
    ClearTextArea(v);
    gfx::setFillStyle(gfx::SolidFill, 13);
    gfx::bar(25, 333, 614, 347);
    CursorOff();
    if (MousePresent) CursorEnabled = 0;
    shell::CloseTextWindow();
    GiveScreenBack(a, b, c);
}

}  // namespace nk96::viewer
