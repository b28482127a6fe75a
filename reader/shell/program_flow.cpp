// The reader's main routine: StartUp from the DOS prompt to the main screen with the root menu,
// the menu loop, and ShutDown back to a text screen with the closing text.
#include "reader/shell/program_flow.h"

#include <span>
#include <string>
#include <string_view>

#include "platform/console/console.h"
#include "platform/core/cp437.h"
#include "platform/dos/dos_system.h"
#include "platform/gfx/graph.h"
#include "platform/sound/sound.h"
#include "reader/menu/menu_file.h"
#include "reader/menu/menu_navigation.h"
#include "reader/menu/menu_panels.h"
#include "reader/screen/frames.h"
#include "reader/screen/mouse_cursor.h"
#include "reader/screen/text_drawing.h"
#include "reader/shell/data_files.h"
#include "reader/shell/identity_file.h"
#include "reader/shell/screen_fades.h"
#include "reader/shell/screen_picture.h"
#include "reader/shell/sound_setup.h"
#include "reader/shell/title_picture.h"
#include "reader/viewer/viewer_commands.h"

namespace nk96::shell {

namespace {

using platform::cp437::P;
using namespace nk96::screen;

const platform::PString MainPicture{"data\\main96.nkg"};

// Where the imprint's ten lines stand: the top of their character cells, and x, or 0 for a
// line centred on x = 320.
struct ImprintPlace {
    uint16_t y, x;
};
constexpr ImprintPlace kImprintPlaces[10] = {{120, 0},   {130, 0},   {150, 0},   {210, 150},
                                             {210, 280}, {235, 280}, {260, 280}, {320, 0},
                                             {335, 0},   {350, 0}};

std::string repeat(std::string_view utf8, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += utf8;
    return s;
}

// An indent and a text of the program's own, in code page 437.
platform::PString indented(size_t indent, std::string_view utf8) {
    return platform::PString(std::string(indent, ' ') + platform::cp437::text(utf8));
}

// The two rectangles at the bottom edge that the article window's frame shows in the
// picture's own colours; everywhere else they are covered with colour 8.
struct Rect {
    int left, top, right, bottom;
};
constexpr Rect kEdgeRects[2] = {{63, 478, 69, 480}, {625, 478, 631, 480}};

void coverEdgePatches() {
    gfx::setFillStyle(gfx::SolidFill, 8);
    for (const Rect& r : kEdgeRects) gfx::bar(r.left, r.top, r.right, r.bottom);
}

// Centred on x = 320 in 8-pixel cells.
uint16_t centred(const platform::PString& text) {
    return static_cast<uint16_t>(320 - 4 * text.size());
}

}  // namespace

void ResetShellState() {
    g_shell = ShellState{};
}

void Main() {
    StartUp();
    menu::RunMenu(0, 0, 0, RootTitle);
    ShutDown();
    dos::exit(0);
}

void StartUp() {
    SmoothScroll = 1;
    ColourMarkup = 1;
    viewer::OpenPrinter();  // LPT1 for the article viewer's printing, open for the whole run
    ReadIdentityFile();     // the issue's own texts, if it has them; else the built-in ones
    menu::LoadMenuFile();
    ReadSoundSetup();
    if (!MusicOff) {
        DecodeDataFile(MusicName, DataKey);
        sound::PlayerLoadModule(ScratchFile);  // a missing module switches the player's music off
    }
    console::write(P("Starte Quelltakt 96... einige Sekunden Geduld bitte!"));
    console::delay(1000);
    ShowTitle();
    StartGraphics();
    InitCursorShape();
    ShowImprint();
    CursorOff();
    if (MousePresent) CursorEnabled = 0;  // the loader uses the cursor's adapter registers
    DecodeDataFile(MainPicture, DataKey);
    ShowScreenPicture(ScratchFile);
    coverEdgePatches();
    if (MousePresent) CursorEnabled = 1;
    menu::DrawPanelFrames();
    menu::SaveButtonImages();
    menu::BuildPanelList(2, RootTitle);
}

void StartGraphics() {
    // A failed registration leaves graphics uninitialised, unreported, as the result of the
    // initialisation is not looked at either.
    if (gfx::registerBgiDriver(gfx::egaVgaDriver()) < 0) return;
    int driver = gfx::VGA;
    int mode = gfx::VGAHi;
    gfx::initGraph(driver, mode, platform::PString());
}

void ShowImprint() {
    LoadRomFont();
    DecodeDataFile(MainPicture, DataKey);
    ShowScreenPicture(ScratchFile);

    for (size_t k = 0; k < 2; ++k) {
        const Rect& r = kEdgeRects[k];
        EdgePatch& patch = EdgePatches[k];
        patch.Size = gfx::imageSize(r.left, r.top, r.right, r.bottom);
        patch.Image = static_cast<uint8_t*>(dos::allocate(patch.Size));
        gfx::getImage(r.left, r.top, r.right, r.bottom, std::span(patch.Image, patch.Size));
    }
    coverEdgePatches();

    DrawFrame(100, 100, 440, 280, 5, 5, 5, 5);
    gfx::setFillStyle(gfx::SolidFill, 0);
    gfx::bar(110, 110, 530, 370);

    for (size_t k = 0; k < ImprintLines.size(); ++k) {
        const platform::PString& line = ImprintLines[k];
        DrawText(kImprintPlaces[k].x != 0 ? kImprintPlaces[k].x : centred(line),
                 kImprintPlaces[k].y, 15, line);
    }

    // The handler is registered whether a mouse answered or not.
    MousePresent = ResetMouse() ? 1 : 0;
    CursorVisible = 0;
    CursorEnabled = 1;
    InstallMouseHandler();
    if (!MusicOff) {
        sound::PlayerInitDevice();
        sound::PlayerStart();
    }
    MouseX = 320;
    MouseY = 240;
    CursorOn(320, 240);

    // A key or a button ends the wait; a button is not waited for to be released.
    if (MousePresent) {
        while (!RightButtonDown() && !LeftButtonDown() && !console::keyPressed()) {
        }
    } else {
        while (!console::keyPressed()) {
        }
    }
    if (console::keyPressed()) console::readKey();  // only the first byte of an extended key
}

void ShutDown() {
    if (MousePresent) CursorEnabled = 0;  // the cursor stays and fades with the screen
    menu::FreeButtonImages();
    FadeOutScreen();
    FadeToWhite();
    // The driver must not keep calling into a program that has ended.
    RemoveMouseHandler();
    if (!MusicOff) {
        sound::PlayerStop();
        sound::PlayerFree();
    }
    gfx::closeGraph();
    ShowClosingText();
}

void ShowClosingText() {
    // Every line that is not empty is 72 characters: its indent, its text, blanks to the end.
    for (const platform::PString& line : ClosingLines) {
        if (line.empty()) {
            console::writeLn();
            continue;
        }
        std::string s = line.str();
        if (s.size() < 72) s.resize(72, ' ');
        console::writeLn(s);
    }
}

// The imprint of this edition: the responsible editor and the editorial address, all made up.
std::array<platform::PString, 10> BuiltinImprint() {
    return {P("Quelltakt - Ein Forum für Programmierer"),
            platform::PString(std::string(51, '\xC4')),
            P("Ausgabe 6 - Februar '96"),
            P("Verantwortlich:"),
            P("Henrike Wassermann"),
            P("Kalkbrennerweg 7"),
            P("29471 Quellbrück"),
            platform::PString(std::string(52, '\xC4')),
            P("Quelltakt kann, darf und soll"),
            P("möglichst weitergegeben werden!")};
}

// The closing text of this edition, with its contact: a person and a place made up.
std::array<platform::PString, 23> BuiltinClosingText() {
    return {
        indented(32, "╔" + repeat("═", 12) + "╗"),
        indented(32, "║ -= NK96 =- ║"),
        indented(6, "┌" + repeat("─", 15) + repeat("═", 10) + "╩" + repeat("═", 3) +
                        repeat("■", 5) + repeat("═", 4) + "╩" + repeat("═", 10) + repeat("─", 15) +
                        "┐"),
        indented(6, "└- - - ∙ ∙" + repeat(" ", 10) + "Quelltakt 96 - Februar 96" + repeat(" ", 11) +
                        "∙ ∙ - - ─┘"),
        platform::PString(),
        indented(8, "Quelltakt  ist  DAS  Programmierermagazin, eine  Fundgrube für"),
        indented(8, "jeden  Programmierfreak  oder  für  solche, die es  mal werden"),
        indented(8, "wollen.  Assembler.  BASIC.  Pascal.  Theorien.  Tips. Tricks."),
        indented(8, "Grafix. Doch: Themen nicht nur übers Programmieren."),
        platform::PString(),
        indented(22, "Und das beste: K-O-S-T-E-N-L-O-S!"),
        platform::PString(),
        indented(8, "Die  Addy für alle Schreibsüchtigen, Hilfesuchenden, sonstigen"),
        indented(8, "Interessierten und natürlich auch für Programmierer:"),
        platform::PString(),
        indented(34, "Quelltakt"),
        indented(31, "c/o Jannik Oltmanns"),
        indented(27, "Am Mühlengraben 23"),
        indented(27, "26835 Fehnhusen"),
        indented(20, "Email:  qt96@fehnnet.example.org"),
        indented(6, "┌- - - ∙ ∙" + repeat(" ", 46) + "∙ ∙ - - ─┐"),
        indented(6, "└" + repeat("─", 15) + repeat("═", 14) + repeat("■", 5) + repeat("═", 14) +
                        repeat("─", 16) + "┘"),
        // The freeware line with this edition's copyright notice.
        indented(3, "Quelltakt ist FREEWARE. (c) 1996 Redaktion Quelltakt und die Autoren."),
    };
}

platform::PString BuiltinRootTitle() {
    return platform::PString("Quelltakt 96 - Februar 1996");
}

}  // namespace nk96::shell
