// arith: writes the results of four fixed calculations, then a closing line.
#pragma once

#include "platform/machine/program_runner.h"

namespace arith {

void Hauptprogramm();

// What --help says about the program.
inline constexpr const char* kBeschreibung = "writes the results of four fixed calculations";
inline constexpr const char* kTasten = "  none: the program asks nothing\n";

inline constexpr platform::ProgramInfo kProgramm{
    "arith",       &Hauptprogramm, platform::ErrorReport::Basic, false, true, nullptr,
    kBeschreibung, kTasten};

}  // namespace arith
