// The window host of the programs: the emulated monitor in a window, the host's keyboard and
// mouse as the PC's, the host's sound device. The programs' mains register it; nothing outside
// host/sdl sees SDL.
#pragma once

namespace host {

// Makes the programs open the window (by default, or with --window for console programs);
// call before platform::runProgram.
void registerWindowHost();

}  // namespace host
