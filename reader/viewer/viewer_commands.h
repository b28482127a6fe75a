// The article viewer as the menu sees it: load, command loop, printing, leave.
#pragma once

#include <cstdint>

#include "platform/core/pstring.h"
#include "platform/dos/dos_files.h"
#include "reader/viewer/article_loader.h"

namespace nk96::viewer {

enum ViewerCommand : uint8_t {
    CmdLineUp = 1,
    CmdPageUp = 2,
    CmdPageDown = 3,
    CmdLineDown = 4,
    CmdPrint = 5,
    CmdGrow = 6,
    CmdShrink = 7,
    CmdToggleSmooth = 8,
    CmdToggleColour = 9,
    CmdQuit = 27,
};

// The viewer's program-wide state: the printer, opened once at start-up.
struct ViewerGlobals {
    dos::TextFile Printer;
    // Line commands still to come from the mouse wheel: three per notch, negative for back.
    int16_t WheelSteps = 0;
};
extern ViewerGlobals Viewer;
void ResetViewer();

// Opens the DOS device LPT1 as raw text output. StartUp calls it once, before the menu runs
// (program_flow.cpp); a printer that cannot be opened leaves printing without effect.
void OpenPrinter();

// a, b, c: the open menu path of the caller; returns when the user leaves the article, with the
// mouse confined to the caller's panel again.
void ShowArticle(uint16_t a, uint16_t b, uint16_t c, platform::PString Title,
                 uint16_t ArticleNumber);
// The first view of a loaded article: FirstLine 1, as many lines as the band shows.
void ShowFirstView(ViewerState& v);
// Carries out v.Command on the view (CmdQuit does nothing here).
void CarryOutCommand(ViewerState& v);
// Waits for the next command from mouse or keyboard; never 0.
uint8_t GetViewerCommand();
// Sends every line, indented by seven blanks, to the printer, as one print job.
void PrintArticle(const ViewerState& v);

}  // namespace nk96::viewer
