// The title step of the start-up: the 256-colour title picture in 640x480, shown through the
// user driver "SVGA256" that the reader carries scrambled in its data directory, faded in with
// the vertical retrace; or, when that mode cannot be set, a message in text mode.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/pstring.h"

namespace nk96::shell {

// The whole title step: picture and a key, or the fallback message and a key. Always ends in
// text mode, with console output going through the video BIOS from here on.
void ShowTitle();

// Clears the text screen, switches console output to the BIOS, unscrambles the driver, renames
// it to "data\SVGA256.BGI", installs it as user driver "SVGA256", initialises graphics through
// it and deletes the file again. 1 when the 640x480 256-colour mode is set, else 0.
uint8_t OpenTitleGraphics();

// Detection routine of the user driver: 2 (640x480x256) on a VGA or MCGA adapter, else -11.
int DetectTitleMode();

// Draws the 256-colour PCX picture `name` pixel by pixel while all colours are black, then fades
// its palette in.
void ShowTitlePicture(const platform::PString& name);

// Raises every DAC entry from black to `palette` (768 six-bit values), one level per retrace.
void FadeInPalette(const std::array<uint8_t, 768>& palette);

}  // namespace nk96::shell
