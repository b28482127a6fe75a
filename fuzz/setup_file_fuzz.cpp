// The sound setup file "data\setup.nkm": nine words that choose the device, its port, interrupt
// and channel, the music module and the text window's animation.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz/reader_fixture.h"
#include "reader/shell/sound_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qtfuzz::ReaderFixture& f = qtfuzz::ReaderFixture::get();
    f.begin();
    f.putData("setup.nkm", std::span(data, size));
    qtfuzz::runProgram([] { nk96::shell::ReadSoundSetup(); });
    return 0;
}
