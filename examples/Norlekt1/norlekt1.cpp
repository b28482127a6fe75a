#include "examples/Norlekt1/norlekt1.h"

#include "platform/console/crt_runtime.h"

namespace norlekt1 {

void Initialisiere() {
    crt::clrScr();
}

void Ausgabe() {
    crt::writeLn("Hallo Welt!");
    crt::readLn();  // waits for Enter; what was typed is dropped
}

void Hauptprogramm() {
    crt::init();
    Initialisiere();
    Ausgabe();
    crt::done();
}

}  // namespace norlekt1
