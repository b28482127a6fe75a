// colors: writes three lines, each in new foreground and background colours.
#pragma once

#include "platform/machine/program_runner.h"

namespace colors {

void Hauptprogramm();

// What --help says about the program.
inline constexpr const char* kBeschreibung = "writes three lines in three colour settings";
inline constexpr const char* kTasten = "  none: the program asks nothing\n";

inline constexpr platform::ProgramInfo kProgramm{
    "colors",      &Hauptprogramm, platform::ErrorReport::Basic, false, true, nullptr,
    kBeschreibung, kTasten};

}  // namespace colors
