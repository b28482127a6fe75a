/*
 * Builds a DIR command from three typed entries and has the command interpreter run it with its
 * output sent to c:\DIR.TXT. Anzeige then reads that file back, so Abfrage, the shell call and
 * Anzeige must run in this order.
 */
#include "examples/dirlist/dirlist.h"

#include "platform/console/basic_runtime.h"
#include "platform/dos/dos_basic_files.h"

namespace dirlist {
namespace {

Zustand g_zustand;

}  // namespace

Zustand& zustand() {
    return g_zustand;
}

void ruecksetzen() {
    g_zustand = Zustand{};
}

void Abfrage() {
    Zustand& z = g_zustand;
    z.Verzeichnis = basic::inputText("Verzeichnis ");
    z.Maske = basic::inputText("Dateimaske ");
    z.Sortierung = basic::inputText("Sortieren nach ");
    // No separator between directory and mask: the user types the closing backslash.
    z.Befehl = "DIR " + z.Verzeichnis + z.Maske + "/o:" + z.Sortierung + " >c:\\DIR.TXT";
}

void Anzeige() {
    Zustand& z = g_zustand;
    dos::basic::openInput(1, "c:\\dir.txt");
    // Five INPUT# reads skip the header; a file with fewer items ends in an error (62 in the
    // tests).
    for (int i = 1; i <= 5; ++i) z.Kopf = dos::basic::input(1);
    z.Zeile = 1;
    while (!dos::basic::eof(1)) {
        std::string zeile = dos::basic::lineInput(1);
        // The check comes before storing, so entry 1000 is stored and shown and the 1001st line
        // raises the error.
        if (z.Zeile > 1000) platform::runError(basic::kSubscriptOutOfRange);
        z.Zeilen[static_cast<size_t>(z.Zeile)] = zeile;
        basic::print(z.Zeilen[static_cast<size_t>(z.Zeile)]);
        basic::printLine();
        ++z.Zeile;
    }
}

void Hauptprogramm() {
    basic::begin();
    ruecksetzen();
    basic::cls();
    basic::color(7, 0);
    Abfrage();
    basic::shell(g_zustand.Befehl);
    Anzeige();
    dos::basic::closeAll();  // c:\DIR.TXT stays on the disk
}

}  // namespace dirlist
