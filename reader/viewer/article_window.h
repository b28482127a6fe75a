// Drawing the lines in view into the text band of the article window, smooth or by steps, with
// or without the colour markup, and the line counters of the title line.
#pragma once

#include <cstdint>

#include "reader/viewer/article_loader.h"

namespace nk96::viewer {

// Applies one step ('+' forward, '-' back, '/' none) and redraws every line in view.
void DrawArticleWindow(ViewerState& v, char step);
// Redraws the numbers of the first and last line in view.
void ShowLineCounters(const ViewerState& v);
// Draws line d whole at its place, in its markup colours.
void DrawColouredLine(const ViewerState& v, uint16_t d);
// Draws the visible rows of line d: part 2 = top line of the band, 1 = bottom line.
void DrawColouredLinePart(const ViewerState& v, uint16_t d, uint8_t part);
// Blanks WindowLines + 1 text rows of the text area from WindowTop.
void ClearTextArea(const ViewerState& v);

}  // namespace nk96::viewer
