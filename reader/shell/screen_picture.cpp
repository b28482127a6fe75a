// The main-screen picture, streamed from the file in chunks and run-length decoded straight
// into planar video memory, one plane line after another, with the screen blanked meanwhile.
#include "reader/shell/screen_picture.h"

#include <span>

#include "platform/core/runtime.h"
#include "platform/dos/dos_system.h"
#include "platform/vga/vga_adapter.h"
#include "reader/shell/shell_state.h"

namespace nk96::shell {

namespace {

// The attribute controller's index/data flip-flop goes to "index" on every read of 0x3DA.
void resetAttributeFlipFlop() {
    vga::in8(0x3DA);
}

bool readInto(dos::Handle h, std::span<uint8_t> buffer, size_t& count) {
    return dos::read(h, buffer, count) == 0;
}

}  // namespace

void DecodePictureChunk(uint16_t length) {
    PictureLoader& d = g_shell.Picture;
    uint16_t i = 0;
    while (i < length) {
        uint8_t v = d.Chunk[i++];
        if (d.PendingCount == 0) {
            d.PendingCount = 1;
            if (v >= 0xC0) {
                d.PendingCount = static_cast<uint8_t>(v - 0xC0);
                if (i == length) return;  // the run's value comes with the next chunk
                v = d.Chunk[i++];
            }
        }
        // One string store for the run. Offsets are 16-bit: a run that goes past the end of the
        // 64 KiB window wraps to its start, as the processor's offset does; nothing is written
        // outside video memory.
        vga::fill(d.WriteOffset, d.PendingCount, v);
        d.WriteOffset = static_cast<uint16_t>(d.WriteOffset + d.PendingCount);
        // Only a run that ends exactly at the line end changes the plane; runs across plane
        // lines are not guarded against, as in the format's own decoders.
        if (d.WriteOffset == d.LineEnd) {
            d.PlaneBit = static_cast<uint8_t>(d.PlaneBit * 2);
            if (d.PlaneBit <= 8) {
                d.WriteOffset = static_cast<uint16_t>(d.WriteOffset - 80);
            } else {
                d.LineEnd = static_cast<uint16_t>(d.LineEnd + 80);
                d.PlaneBit = 1;
            }
            platform::InterruptsOff cli;
            vga::out8(0x3C5, d.PlaneBit);
            vga::out16(0x3D4, static_cast<uint16_t>(0x0C | (d.LineEnd & 0xFF00)));
            vga::out16(0x3D4, static_cast<uint16_t>(0x0D | ((d.LineEnd & 0xFF) << 8)));
        }
        d.PendingCount = 0;
    }
}

void ShowScreenPicture(const platform::PString& name) {
    PictureLoader& d = g_shell.Picture;
    resetAttributeFlipFlop();
    vga::out8(0x3C0, 0x00);  // palette-address-source bit clear: the picture output is off

    bool shown = false;
    dos::Handle h = 0;
    if (dos::open(name.view(), dos::Access::Read, h) == 0) {
        size_t n = 0;
        bool ok = readInto(h, d.Header, n);  // how many came is not checked
        if (ok) {
            d.WriteOffset = 0;
            vga::out8(0x3C4, 2);
            d.PlaneBit = 1;
            vga::out8(0x3C5, 1);
            d.PendingCount = 0;
            d.LineEnd = 80;
            while ((ok = readInto(h, d.Chunk, n)) && n > 0)
                DecodePictureChunk(static_cast<uint16_t>(n));
        }
        // Closed on a failed read as well (the original left it open there), so that failed
        // loads cannot use up the DOS handles.
        dos::close(h);
        if (ok) {
            // Colours 15 down to 1 from the header; colour 0 keeps its register and DAC entry.
            for (uint8_t c = 15; c >= 1; --c) {
                resetAttributeFlipFlop();
                vga::out8(0x3C0, c);
                vga::out8(0x3C0, c);
                vga::out8(0x3C0, 0x20);  // picture output on again
                vga::out8(0x3C8, c);
                for (int k = 0; k < 3; ++k) vga::out8(0x3C9, d.Header[16 + 3 * c + k] >> 2);
            }
            shown = true;
        }
    }
    if (!shown) {
        // A picture that cannot be read would leave the display switched off for good, and
        // with it the menus drawn over it; we switch it back on over whatever video memory
        // holds, with the palette unchanged.
        resetAttributeFlipFlop();
        vga::out8(0x3C0, 0x20);
    }

    vga::out16(0x3C4, 0x0F02);  // map mask: all planes
    vga::out16(0x3D4, 0x000C);  // display start address 0
    vga::out16(0x3D4, 0x000D);
    vga::out16(0x3CE, 0x0005);  // write mode 0
    vga::out16(0x3CE, 0xFF08);  // bit mask 0xFF
}

}  // namespace nk96::shell
