// The bevelled frame: black outlines, a raised outer bevel, the grey band and a sunken inner
// bevel, all with the graphics library's lines. The order of the lines decides the corners.
#include "reader/screen/frames.h"

#include "platform/gfx/graph.h"

namespace nk96::screen {

void DrawFrame(uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint16_t top,
               uint16_t bottom, uint16_t left, uint16_t right) {
    const int X = x, Y = y, T = top, Bo = bottom, L = left, Ri = right;
    const int R = X + width;
    const int B = Y + height;
    gfx::setWriteMode(gfx::CopyPut);
    gfx::setLineStyle(gfx::SolidLn, 0, gfx::NormWidth);

    gfx::setColor(0);
    gfx::rectangle(X + 1, Y + 1, R - 1, B - 1);
    gfx::rectangle(X + 4 + L, Y + 4 + T, R - 4 - Ri, B - 4 - Bo);

    gfx::setColor(7);
    for (int i = 1; i <= T; ++i) gfx::line(X + 3, Y + 2 + i, R - 3, Y + 2 + i);
    for (int i = 1; i <= Bo; ++i) gfx::line(X + 3, B - 2 - i, R - 3, B - 2 - i);
    for (int i = 1; i <= L; ++i) gfx::line(X + 2 + i, Y + 3, X + 2 + i, B - 3);
    for (int i = 1; i <= Ri; ++i) gfx::line(R - 2 - i, Y + 3, R - 2 - i, B - 3);

    gfx::setColor(15);
    gfx::line(X + 2, Y + 2, R - 2, Y + 2);
    gfx::line(X + 2, Y + 2, X + 2, B - 3);
    gfx::line(X + 3 + L, B - 3 - Bo, R - 3 - Ri, B - 3 - Bo);
    gfx::line(R - 3 - Ri, Y + 4 + T, R - 3 - Ri, B - 3 - Bo);

    gfx::setColor(8);
    gfx::line(R - 2, Y + 3, R - 2, B - 2);
    gfx::line(X + 2, B - 2, R - 2, B - 2);
    gfx::line(X + 3 + L, Y + 3 + T, R - 3 - Ri, Y + 3 + T);
    gfx::line(X + 3 + L, Y + 3 + T, X + 3 + L, B - 4 - Bo);
}

}  // namespace nk96::screen
