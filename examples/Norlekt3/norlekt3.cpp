/*
 * Runs a console greeting lesson: Hauptprogramm opens the crt runtime, clears the screen, greets
 * and waits for Enter, then asks for a name and answers it, before closing the runtime.
 */
#include "examples/Norlekt3/norlekt3.h"

#include "platform/console/crt_runtime.h"
#include "platform/core/pstring.h"

namespace norlekt3 {

void Initialisiere() {
    crt::clrScr();
}

void Ausgabe() {
    crt::writeLn("Hallo Welt!");
    crt::readLn();  // waits for Enter; what was typed is dropped
}

void Abfrage() {
    platform::PString Name;
    crt::writeText("Wie heißt Du? ");
    crt::readLn(Name);
    // Only a zero-length entry counts as empty; a name of blanks still gets "Hallo", as the pipe
    // test shows.
    if (Name.empty()) {
        crt::writeText("Einen Applaus für unseren Scherzbold...!");
    } else {
        crt::write("Hallo ");
        crt::write(Name);
    }
    crt::writeLn();
    crt::readLn();
}

void Hauptprogramm() {
    crt::init();
    Initialisiere();
    Ausgabe();
    Abfrage();
    crt::done();
}

}  // namespace norlekt3
