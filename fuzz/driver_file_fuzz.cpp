// The graphics driver file: the check of its bytes, and the whole way of a user driver from the
// data directory into a graphics mode.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/reader_fixture.h"
#include "platform/gfx/graph.h"
#include "platform/gfx/user_driver.h"

namespace {

int detectSvga() {
    return 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    gfx::DriverInfo info;
    gfx::parseDriverFile(std::span(data, size), info);

    qtfuzz::ReaderFixture& f = qtfuzz::ReaderFixture::get();
    f.begin();
    f.putData("SVGA256.BGI", std::span(data, size));
    qtfuzz::runProgram([] {
        gfx::installUserDriver(platform::PString("SVGA256"), &detectSvga);
        int driver = gfx::Detect, mode = 0;
        gfx::initGraph(driver, mode, platform::PString("data\\"));
        if (gfx::graphResult() != gfx::grOk) return;
        gfx::setColor(15);
        gfx::line(0, 0, 639, 479);
        gfx::putPixel(320, 240, 7);
        gfx::closeGraph();
    });
    return 0;
}
