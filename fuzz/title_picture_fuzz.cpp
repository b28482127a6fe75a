// The 256-colour title picture (PCX with the palette at its end), drawn through the user
// driver's 640x480 mode and faded in.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/reader_fixture.h"
#include "platform/gfx/graph.h"
#include "platform/gfx/user_driver.h"
#include "reader/shell/title_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qtfuzz::ReaderFixture& f = qtfuzz::ReaderFixture::get();
    f.begin();
    // The reader's own driver, as the issue carries it.
    static const std::vector<uint8_t> driver = gfx::buildDriverFile(gfx::svga256DriverInfo());
    f.putDataScrambled("NK.NKG", driver);
    f.putData("title.dat", std::span(data, size));
    qtfuzz::runProgram([] {
        if (nk96::shell::OpenTitleGraphics() != 1) return;
        nk96::shell::ShowTitlePicture(platform::PString("data\\title.dat"));
        gfx::closeGraph();
    });
    return 0;
}
