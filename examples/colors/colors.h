// colors: writes three lines, each in new foreground and background colours.
#pragma once

#include "platform/machine/program_runner.h"

namespace colors {

void Hauptprogramm();

inline constexpr platform::ProgramInfo kProgramm{"colors", &Hauptprogramm,
                                                 platform::ErrorReport::Basic, false, true};

}  // namespace colors
