// Norlekt2: the second lesson: greets the world, then asks for the user's name and greets the
// user.
#pragma once

#include "platform/machine/program_runner.h"

namespace norlekt2 {

void Initialisiere();
void Ausgabe();
void Abfrage();
void Hauptprogramm();

// What --help says about the program.
inline constexpr const char* kBeschreibung =
    "the second \"Hallo Welt\" lesson: asks for your name and greets you";
inline constexpr const char* kTasten = "  a name + Enter     answers the question for the name\n";

inline constexpr platform::ProgramInfo kProgramm{
    "Norlekt2",    &Hauptprogramm, platform::ErrorReport::TurboPascal, false, true, nullptr,
    kBeschreibung, kTasten};

}  // namespace norlekt2
