// Norlekt3: the third lesson: as the second, but an empty name is answered with a joke.
#pragma once

#include "platform/machine/program_runner.h"

namespace norlekt3 {

void Initialisiere();
void Ausgabe();
void Abfrage();
void Hauptprogramm();

inline constexpr platform::ProgramInfo kProgramm{"Norlekt3", &Hauptprogramm,
                                                 platform::ErrorReport::TurboPascal, false, true};

}  // namespace norlekt3
