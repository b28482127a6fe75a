// Runs of processor writes (read() and write() themselves are inline in vga_memory.h).
#include <algorithm>
#include <cstring>

#include "platform/vga/vga_adapter.h"

namespace vga {

void Adapter::fill(uint16_t offset, uint16_t count, uint8_t value) {
    // With write mode 0, no rotation, no set/reset, replace and every bit, each enabled plane
    // simply receives the byte, and the latches take no part.
    const bool plainStore = writeMode_ == 0 && rotate_ == 0 && function_ == 0 &&
                            enableSetReset32_ == 0 && bitMask32_ == 0xFFFFFFFFu;
    if (!plainStore) {
        for (uint16_t k = 0; k < count; ++k) write(static_cast<uint16_t>(offset + k), value);
        return;
    }
    generation_ += count;
    const size_t first = std::min<size_t>(count, kPlaneSize - offset);  // before the wrap
    const uint32_t planes = mapMask32_;
    for (int k = 0; k < 4; ++k) {
        if ((planes >> (8 * k) & 0xFF) == 0) continue;
        uint8_t* plane = planes_[k].data();
        std::memset(plane + offset, value, first);
        if (count > first) std::memset(plane, value, count - first);
    }
}

}  // namespace vga
