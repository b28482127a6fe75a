// The sequencer: the map mask that selects the planes a processor write reaches, and the
// clocking mode whose screen-off bit blanks the picture.
#include "platform/vga/vga_adapter.h"
#include "platform/vga/vga_internal.h"

namespace vga {

void Adapter::writeSequencer(uint8_t value) {
    switch (seqIndex_) {
        case 1:  // clocking mode: bit 5 turns the screen off
            seq_[1] = value;
            ++generation_;
            break;
        case 2:  // map mask
            seq_[2] = value & 0x0F;
            mapMask32_ = detail::expandPlanes(seq_[2]);
            break;
        default:
            seq_[seqIndex_] = value;
            break;
    }
}

}  // namespace vga
