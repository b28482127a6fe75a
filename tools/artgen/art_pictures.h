// The sample issue's pictures and previews of how the reader shows them.
#pragma once

#include "tools/formats/picture.h"

namespace nk96art {

// The main-screen picture: 640x801 in 16 colours. Rows 0..439 lie under the menu panels,
// rows 440..481 become the article window's top edge, rows 482..800 hold the viewer's left
// column (its five mouse fields) and the window's sides and bottom.
nk96tools::IndexedImage renderMainPicture();

// The title picture: 640x480 in 256 colours.
nk96tools::IndexedImage renderTitlePicture();

// What the reader makes of the main picture (for looking at the design; drawn with the
// reader's geometry): the main screen with the panel frames and some buttons, and the screen
// with an article window open.
nk96tools::IndexedImage previewMainScreen(const nk96tools::IndexedImage& main);
nk96tools::IndexedImage previewArticleWindow(const nk96tools::IndexedImage& main);

}  // namespace nk96art
