// Norlekt3: the third lesson: as the second, but an empty name is answered with a joke.
#pragma once

#include "platform/machine/program_runner.h"

namespace norlekt3 {

void Initialisiere();
void Ausgabe();
void Abfrage();
void Hauptprogramm();

// What --help says about the program.
inline constexpr const char* kBeschreibung =
    "the third \"Hallo Welt\" lesson: as the second, with an answer for no name";
inline constexpr const char* kTasten =
    "  a name + Enter     answers the question for the name (empty: a joke)\n";

inline constexpr platform::ProgramInfo kProgramm{
    "Norlekt3",    &Hauptprogramm, platform::ErrorReport::TurboPascal, false, true, nullptr,
    kBeschreibung, kTasten};

}  // namespace norlekt3
