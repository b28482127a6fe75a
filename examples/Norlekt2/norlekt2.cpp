/*
 * Clears the screen, greets the world and waits for Enter. It then reads a name after a prompt,
 * greets that name and waits again, all between crt::init and crt::done.
 */
#include "examples/Norlekt2/norlekt2.h"

#include "platform/console/crt_runtime.h"
#include "platform/core/pstring.h"

namespace norlekt2 {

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
    crt::write("Hallo ");
    crt::writeLn(Name);
    // Without this wait the program would end straight after the greeting.
    crt::readLn();
}

void Hauptprogramm() {
    crt::init();
    Initialisiere();
    Ausgabe();
    Abfrage();
    crt::done();
}

}  // namespace norlekt2
