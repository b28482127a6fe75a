// arith: writes the results of four fixed calculations, then a closing line.
#pragma once

#include "platform/machine/program_runner.h"

namespace arith {

void Hauptprogramm();

inline constexpr platform::ProgramInfo kProgramm{"arith", &Hauptprogramm,
                                                 platform::ErrorReport::Basic, false, true};

}  // namespace arith
