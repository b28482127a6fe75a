// The title step: the user driver "SVGA256" is unscrambled, installed and used for the 640x480
// 256-colour mode, the title picture is drawn while every colour is black and then faded in.
#include "reader/shell/title_picture.h"

#include <algorithm>

#include "platform/console/console.h"
#include "platform/core/cp437.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_system.h"
#include "platform/gfx/graph.h"
#include "platform/vga/vga_adapter.h"
#include "reader/shell/data_files.h"

namespace nk96::shell {

using platform::PString;
namespace cp437 = platform::cp437;

namespace {

const PString kDriverFile{"data\\SVGA256.BGI"};
const PString kDriverPath{"data\\"};
const PString kDriverName{"SVGA256"};
const PString kDriverSource{"data\\NK.NKG"};
const PString kTitleSource{"data\\intro96.nkg"};

constexpr uint16_t kDecodeBufferSize = 30000;
constexpr uint16_t kHeaderSize = 128;
constexpr uint16_t kPaletteSize = 768;
constexpr uint16_t kPictureWidth = 640;

// The driver file exists only between the rename and the delete of OpenTitleGraphics. If an
// earlier run was interrupted in between, it is still there, and the original's rename then
// failed on every later start with a run-time error. It can only be our own leftover, so that
// one file is removed first; whatever else goes wrong with the rename is reported as before.
void RemoveStaleDriverFile() {
    dos::IoCheckOff unchecked;
    dos::File stale;
    dos::assign(stale, kDriverFile);
    dos::erase(stale);
    (void)dos::ioResult();  // usually "file not found": nothing was left behind
}

// The decoder's drawing position: one pixel through the graphics library, then the next
// column; the picture is taken to be 640 wide whatever its header says.
struct PixelCursor {
    uint16_t x = 0;
    uint16_t y = 0;

    void Plot(uint8_t colour) {
        gfx::putPixel(x, y, colour);
        ++x;
        if (x == kPictureWidth) {
            x = 0;
            ++y;
        }
    }
};

void WaitForKey() {
    while (!console::keyPressed()) {
    }
}

}  // namespace

void ShowTitle() {
    if (OpenTitleGraphics() == 1) {
        DecodeDataFile(kTitleSource, DataKey);
        ShowTitlePicture(ScratchFile);
        WaitForKey();  // keyboard only: the mouse is not set up yet
        while (console::keyPressed()) console::readKey();
        gfx::closeGraph();
    } else {
        console::writeLn();
        console::writeLn(cp437::P(
            "Neee... doch nicht :-(. Konnte den passenden Grafikmodus leider nicht finden."));
        console::writeLn(
            cp437::P("Schaff Dir doch mal ne Karte/Moni an, der auch 480x640x256 schafft!"));
        console::writeLn();
        console::writeLn(
            cp437::P("Nungut... starte Quelltakt 96 OHNE Titelbild (nach Tastendruck)!"));
        WaitForKey();
        // One character only: an extended key leaves its scan code for the imprint box.
        console::readKey();
    }
}

uint8_t OpenTitleGraphics() {
    console::clrScr();
    // From here on text goes through the video BIOS, which draws in any video mode.
    console::state().directVideo = false;

    DecodeDataFile(kDriverSource, DataKey);
    RemoveStaleDriverFile();
    dos::File scratch;
    dos::assign(scratch, ScratchFile);
    dos::rename(scratch, kDriverFile.view());

    gfx::installUserDriver(kDriverName, &DetectTitleMode);  // its number is not needed
    int driver = gfx::Detect;
    int mode = 0;
    gfx::initGraph(driver, mode, kDriverPath);

    dos::File loaded;
    dos::assign(loaded, kDriverFile);
    dos::erase(loaded);

    return gfx::graphResult() == gfx::grOk ? 1 : 0;
}

int DetectTitleMode() {
    int adapter = 0;
    int mode = 0;
    gfx::detectGraph(adapter, mode);
    if (adapter == gfx::VGA || adapter == gfx::MCGA) return 2;  // 640x480, 256 colours
    return gfx::grError;                                        // this driver's adapter is absent
}

void ShowTitlePicture(const PString& name) {
    // Every colour black, so the order of the drawing is never seen.
    vga::out8(0x3C8, 0);
    for (uint16_t i = 0; i < kPaletteSize; ++i) vga::out8(0x3C9, 0);

    dos::File f;
    dos::assign(f, name);
    {
        dos::IoCheckOff unchecked;
        dos::reset(f, 1);
        if (dos::ioResult() != 0) return;  // no picture: the screen stays black
    }

    auto* buffer = static_cast<uint8_t*>(dos::allocate(kDecodeBufferSize));
    dos::blockRead(f, buffer, kHeaderSize);
    if (buffer[0] != 10) {  // not a PCX file
        dos::close(f);
        dos::free(buffer, kDecodeBufferSize);
        return;
    }

    // Run-length data to the end of the file: the palette marker and the palette itself are
    // decoded too and land in rows below the screen, where nothing is drawn.
    uint8_t count = 0;
    PixelCursor at;
    uint16_t n = 0;
    do {
        dos::blockRead(f, buffer, kDecodeBufferSize, n);
        for (uint16_t i = 0; i < n; ++i) {
            uint8_t b = buffer[i];
            if (count > 0) {
                for (; count > 0; --count) at.Plot(b);
            } else if (b >= 0xC0) {
                // 0xC0 counts nothing, so the byte after it is read as a code of its own.
                count = static_cast<uint8_t>(b - 0xC0);
            } else {
                at.Plot(b);
            }
        }
    } while (n != 0);

    // The closing palette: 8-bit components, the DAC takes 6. A file shorter than the palette
    // fails the seek and ends the program with the I/O error report.
    std::array<uint8_t, kPaletteSize> palette{};
    dos::seek(f, dos::fileSize(f) - kPaletteSize);
    dos::blockRead(f, palette.data(), kPaletteSize);
    for (uint8_t& v : palette) v = static_cast<uint8_t>(v >> 2);
    FadeInPalette(palette);

    dos::free(buffer, kDecodeBufferSize);
    dos::close(f);
}

void FadeInPalette(const std::array<uint8_t, 768>& palette) {
    vga::out8(0x3C8, 0);  // once: 768 writes bring the index back round to entry 0
    for (uint8_t level = 0; level <= 63; ++level) {
        while ((vga::in8(0x3DA) & 0x08) == 0) {
        }
        for (uint16_t i = 0; i < kPaletteSize; ++i) vga::out8(0x3C9, std::min(palette[i], level));
        console::delay(5);
    }
}

}  // namespace nk96::shell
