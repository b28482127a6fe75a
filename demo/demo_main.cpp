// qt-demo: a look at the graphics library on the emulated PC. The 256-colour user driver shows
// all colours of its palette; then the linked-in VGA driver draws lines, frames, bars and moves a
// saved image. A key goes on to the next picture and ends the program.
#include <cstdint>
#include <vector>

#include "host/launcher/launcher.h"
#include "platform/gfx/graph.h"
#include "platform/gfx/user_driver.h"
#include "platform/input/keyboard.h"

namespace {

void waitKey() {
    while (!keyboard::keyPressed()) {
    }
    if (keyboard::readKey() == 0) keyboard::readKey();  // the scan code of an extended key
}

int detect256() {
    int driver = 0, mode = 0;
    gfx::detectGraph(driver, mode);
    return driver == gfx::VGA || driver == gfx::MCGA ? 2 : gfx::grError;
}

void colourPicture() {
    // The driver image is registered from memory, so no driver file is needed.
    static const std::vector<uint8_t> svga = gfx::buildDriverFile(gfx::svga256DriverInfo());
    gfx::installUserDriver("SVGA256", detect256);
    gfx::registerBgiDriver(svga);
    int driver = gfx::Detect, mode = 0;
    gfx::initGraph(driver, mode, "");
    if (gfx::graphResult() != gfx::grOk) return;
    for (int c = 0; c < 256; ++c) {
        int x = (c % 16) * 40, y = (c / 16) * 30;
        gfx::setFillStyle(gfx::SolidFill, c);
        gfx::bar(x + 2, y + 2, x + 37, y + 27);
    }
    waitKey();
    gfx::closeGraph();
}

void linePicture() {
    if (gfx::registerBgiDriver(gfx::egaVgaDriver()) < 0) return;
    int driver = gfx::VGA, mode = gfx::VGAHi;
    gfx::initGraph(driver, mode, "");
    if (gfx::graphResult() != gfx::grOk) return;
    // A fan of lines from the centre, a frame of nested rectangles and a row of bars.
    for (int i = 0; i <= 64; ++i) {
        gfx::setColor(1 + i % 15);
        gfx::line(320, 240, i * 10, 0);
        gfx::line(320, 240, 639 - i * 10, 479);
    }
    for (int i = 0; i < 8; ++i) {
        gfx::setColor(8 + i);
        gfx::rectangle(200 + i * 3, 180 + i * 3, 440 - i * 3, 300 - i * 3);
    }
    for (int c = 0; c < 16; ++c) {
        gfx::setFillStyle(c < 12 ? c : gfx::SolidFill, c == 0 ? 15 : c);
        gfx::bar(8 + c * 39, 420, 40 + c * 39, 470);
    }
    // The centre saved and copied to the four corners.
    std::vector<uint8_t> image(gfx::imageSize(280, 210, 360, 270));
    gfx::getImage(280, 210, 360, 270, image);
    gfx::putImage(5, 5, image, gfx::CopyPut);
    gfx::putImage(553, 5, image, gfx::XorPut);
    waitKey();
    gfx::closeGraph();
}

void demo() {
    colourPicture();
    linePicture();
}

}  // namespace

int main(int argc, char** argv) {
    platform::ProgramInfo info;
    info.name = "qt-demo";
    info.main = demo;
    info.description = "a look at the graphics library of the emulated PC";
    info.keys = "  any key            the next picture; after the last one, ends the program\n";
    return host::launch(argc, argv, info);
}
