// Norlekt1: the first lesson's "Hallo Welt": clears the screen, greets the world and waits for
// Enter.
#pragma once

#include "platform/machine/program_runner.h"

namespace norlekt1 {

void Initialisiere();
void Ausgabe();
void Hauptprogramm();

inline constexpr platform::ProgramInfo kProgramm{"Norlekt1", &Hauptprogramm,
                                                 platform::ErrorReport::TurboPascal, false, true};

}  // namespace norlekt1
