// The window host of the programs: the emulated monitor in a window, the host's keyboard and
// mouse as the PC's, the host's sound device. Nothing outside host/sdl sees SDL.
#pragma once

#include <memory>

#include "platform/machine/host.h"
#include "platform/machine/program_runner.h"

namespace host {

// The window for a run of `info`, or nullptr (the reason said on standard error) when no
// window can be opened.
std::unique_ptr<platform::Host> openWindowHost(const platform::Options& options,
                                               const platform::ProgramInfo& info);

}  // namespace host
