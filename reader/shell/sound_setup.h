// The sound setup file "data\setup.nkm" (nine 16-bit words written by the separate SETUP
// program): MusicOff, FastWindow and MusicName (in shellState()) and the player's device.
#pragma once

#include "reader/shell/shell_state.h"

namespace nk96::shell {

// Reads the setup file once at start-up; a missing or short file ends the program (exit 0)
// with its German message on the text screen.
void ReadSoundSetup();

}  // namespace nk96::shell
