/*
 * Draws a frame, a filled bar, a line, sixteen colour bars and one pixel on 640x480 16-colour
 * graphics, then leaves graphics after a key.
 */
#include "demo/demo.h"

#include "platform/gfx/graph.h"
#include "platform/input/keyboard.h"

namespace demo {

void Main() {
    if (gfx::registerBgiDriver(gfx::egaVgaDriver()) < 0) return;
    int driver = gfx::VGA, mode = gfx::VGAHi;
    gfx::initGraph(driver, mode, "");
    gfx::setColor(15);
    gfx::rectangle(10, 10, 629, 469);
    gfx::setFillStyle(gfx::SolidFill, 4);
    gfx::bar(100, 100, 299, 199);
    gfx::setColor(14);
    gfx::line(100, 300, 539, 420);
    // Each bar is 14 pixels wide on a 16-pixel pitch, so colour 9 spans x 484..497.
    for (int c = 0; c < 16; ++c) {
        gfx::setFillStyle(gfx::SolidFill, c);
        gfx::bar(340 + c * 16, 100, 353 + c * 16, 199);
    }
    gfx::putPixel(320, 240, 10);
    keyboard::readKey();
    gfx::closeGraph();
}

}  // namespace demo
