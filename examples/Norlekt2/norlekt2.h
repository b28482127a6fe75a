// Norlekt2: the second lesson: greets the world, then asks for the user's name and greets the
// user.
#pragma once

#include "platform/machine/program_runner.h"

namespace norlekt2 {

void Initialisiere();
void Ausgabe();
void Abfrage();
void Hauptprogramm();

inline constexpr platform::ProgramInfo kProgramm{"Norlekt2", &Hauptprogramm,
                                                 platform::ErrorReport::TurboPascal, false, true};

}  // namespace norlekt2
