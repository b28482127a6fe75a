// nk96: the reader of "Quelltakt 96 - Februar 1996".
#include "host/launcher/launcher.h"
#include "reader/launch/issue_folder.h"
#include "reader/shell/program_flow.h"

// main only fills in a ProgramInfo and hands it, with argc and argv, to host::launch, whose result
// becomes the program's exit code.
int main(int argc, char** argv) {
    platform::ProgramInfo info{"nk96", &nk96::shell::Main, platform::ErrorReport::TurboPascal,
                               true};
    // findIssue is installed as the prepare step; as the description below says, FOLDER may name
    // either the issue's folder or its data folder.
    info.prepare = &nk96::launch::findIssue;
    info.description =
        "the reader of the disk magazine \"Quelltakt 96\" (FOLDER: the issue's folder or its "
        "data folder)";
    // The key list has two sections, Menu and Article; every description starts at the 22nd
    // column, and continuation lines are indented to that column.
    info.keys =
        "  Menu:\n"
        "  mouse              left button chooses a button or scrolls on the arrows,\n"
        "                     right button goes back one panel\n"
        "  A-I                choose the visible buttons from the top\n"
        "  Up, Down           scroll the panel\n"
        "  Esc                goes back one panel; on the first panel ends the program\n"
        "  Article:\n"
        "  PgUp, PgDn or I, Q page back and forward\n"
        "  Up, Down or H, P   line back and forward (the mouse wheel too)\n"
        "  + and -            make the text band one line taller or lower\n"
        "  Z                  smooth or line-by-line scrolling\n"
        "  F                  colours in the text on or off\n"
        "  D                  print the article (see --printer)\n"
        "  Esc                close the article (the right button too)\n"
        "  mouse              the symbols on the left: page and line back and forward,\n"
        "                     print; the arrows make the text band taller or lower\n";
    return host::launch(argc, argv, info);
}
