// qt-demo: a small program that draws with the graphics library and waits for a key; it shows
// that the platform works from end to end.
#pragma once

namespace demo {
void Main();
}
