// The graphics controller registers. Every register that takes part in a memory access is kept
// expanded (one byte per plane) so that read() and write() need no per-plane decisions.
#include "platform/vga/vga_adapter.h"
#include "platform/vga/vga_internal.h"

namespace vga {

void Adapter::writeGraphics(uint8_t value) {
    if (gcIndex_ >= gc_.size()) return;  // indices 9..15 do not exist on a VGA
    gc_[gcIndex_] = value;
    // Only the register written is expanded again: text drawing changes the bit mask for
    // nearly every byte it writes.
    switch (gcIndex_) {
        case 0:
            setReset32_ = detail::expandPlanes(value & 0x0F);
            break;
        case 1:
            enableSetReset32_ = detail::expandPlanes(value & 0x0F);
            break;
        case 2:
            colourCompare32_ = detail::expandPlanes(value & 0x0F);
            break;
        case 3:
            rotate_ = value & 0x07;
            function_ = (value >> 3) & 0x03;
            break;
        case 4:
            readMap_ = value & 0x03;
            break;
        case 5:
            writeMode_ = value & 0x03;
            readMode1_ = (value & 0x08) != 0;
            break;
        case 7:
            colourDontCare32_ = detail::expandPlanes(value & 0x0F);
            break;
        case 8:
            bitMask32_ = detail::replicate(value);
            break;
        default:
            break;
    }
}

void Adapter::expandRegisters() {
    mapMask32_ = detail::expandPlanes(seq_[2] & 0x0F);
    setReset32_ = detail::expandPlanes(gc_[0] & 0x0F);
    enableSetReset32_ = detail::expandPlanes(gc_[1] & 0x0F);
    colourCompare32_ = detail::expandPlanes(gc_[2] & 0x0F);
    rotate_ = gc_[3] & 0x07;
    function_ = (gc_[3] >> 3) & 0x03;
    readMap_ = gc_[4] & 0x03;
    writeMode_ = gc_[5] & 0x03;
    readMode1_ = (gc_[5] & 0x08) != 0;
    colourDontCare32_ = detail::expandPlanes(gc_[7] & 0x0F);
    bitMask32_ = detail::replicate(gc_[8]);
}

}  // namespace vga
