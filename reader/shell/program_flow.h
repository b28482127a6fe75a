// The reader's main routine and the two sequences that frame the user's work: the start-up from
// the DOS prompt to the main screen with the root menu, and the shutdown back to a text screen
// with the closing text.
#pragma once

#include "platform/core/pstring.h"
#include "reader/shell/shell_state.h"

namespace nk96::shell {

// StartUp, the root menu, ShutDown, exit code 0.
void Main();
// Everything up to the main screen with the root menu in panel 1.
void StartUp();
// Registers the linked-in 16-colour driver and enters 640x480 with 16 colours.
void StartGraphics();
// The main-screen picture with the imprint box; sets up the mouse, starts the music and waits
// for a key or click.
void ShowImprint();
// Fades the screen and the music out, stops the music, back to text mode, closing text.
void ShutDown();
// The 23 lines of the closing text, on the console.
void ShowClosingText();

}  // namespace nk96::shell
