// Norlekt1: the first lesson's "Hallo Welt": clears the screen, greets the world and waits for
// Enter.
#pragma once

#include "platform/machine/program_runner.h"

namespace norlekt1 {

void Initialisiere();
void Ausgabe();
void Hauptprogramm();

// What --help says about the program.
inline constexpr const char* kBeschreibung = "the first \"Hallo Welt\" lesson: greets the world";
inline constexpr const char* kTasten = "  Enter              ends the program after the greeting\n";

inline constexpr platform::ProgramInfo kProgramm{
    "Norlekt1",    &Hauptprogramm, platform::ErrorReport::TurboPascal, false, true, nullptr,
    kBeschreibung, kTasten};

}  // namespace norlekt1
