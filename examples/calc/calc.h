// calc: asks for two numbers and prints their sum, difference, product and quotient.
#pragma once

#include "platform/machine/program_runner.h"

namespace calc {

struct Zustand {
    float A = 0;  // the first number
    float B = 0;  // the second number
};

Zustand& zustand();
void ruecksetzen();

void Hauptprogramm();

// What --help says about the program.
inline constexpr const char* kBeschreibung =
    "asks for two numbers and writes their sum, difference, product and quotient";
inline constexpr const char* kTasten = "  a number + Enter   answers each of the two questions\n";

inline constexpr platform::ProgramInfo kProgramm{
    "calc",        &Hauptprogramm, platform::ErrorReport::Basic, false, true, nullptr,
    kBeschreibung, kTasten};

}  // namespace calc
