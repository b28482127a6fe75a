// The two fades that end the reader's run on the 16-colour screen.
#pragma once

namespace nk96::shell {

// DAC entries 1..15 fall to black in 64 steps while the music volume falls from 63 to 0.
void FadeOutScreen();
// Clears the screen to colour 0, then raises DAC entry 0 from black to white in 64 steps.
void FadeToWhite();

}  // namespace nk96::shell
