// The 16-colour main-screen picture (PCX in four planes), decoded straight into video memory.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/reader_fixture.h"
#include "reader/shell/screen_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qtfuzz::ReaderFixture& f = qtfuzz::ReaderFixture::get();
    f.begin();
    f.putData("Zwischli.dat", std::span(data, size));
    qtfuzz::runProgram([&] {
        if (!f.planarScreen()) return;
        nk96::shell::ShowScreenPicture(platform::PString("data\\Zwischli.dat"));
    });
    return 0;
}
