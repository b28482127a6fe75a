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

inline constexpr platform::ProgramInfo kProgramm{"calc", &Hauptprogramm,
                                                 platform::ErrorReport::Basic, false, true};

}  // namespace calc
