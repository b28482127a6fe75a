// The reader's main loop: one menu level in its panel, chosen from with the mouse or the letter
// keys, scrolled with the arrows or the cursor keys; an entry with an article number opens the
// viewer, an entry with a sub-menu opens the next level (RunMenu calls itself, at most four
// levels deep). Esc or the right button leaves a level.
#pragma once

#include <cstdint>

#include "platform/core/pstring.h"

namespace nk96::menu {

// Selection results: an entry number, nothing yet, or leaving the level.
inline constexpr int16_t kNoSelection = 0;
inline constexpr int16_t kLeaveLevel = -1;

// a, b, c: the first entries of the open level-2, -3 and -4 lists (0 = not open); the root
// level is RunMenu(0, 0, 0, root title). Returns when the user leaves the level.
void RunMenu(uint16_t a, uint16_t b, uint16_t c, const platform::PString& title);
// Polls mouse and keyboard until a button is chosen (its entry number) or the level is left (-1).
int16_t WaitSelection(uint8_t panel);
// A click released over a visible slot, a scroll on the arrow zones (0), or the right button (-1).
int16_t MouseSelect(uint8_t panel);
// A letter for a visible slot, a scroll by the cursor keys (0), or Esc (-1).
int16_t KeySelect(uint8_t panel);

}  // namespace nk96::menu
