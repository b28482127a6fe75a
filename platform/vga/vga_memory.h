// Processor access to the 64 KiB window at segment 0xA000: the latches, the two read modes and
// the four write modes with rotate, function, set/reset, bit mask and map mask. Inline (included
// by vga_adapter.h): text drawing reads and writes video memory byte by byte.
//
// Offsets are 16-bit: every address the processor can form lies inside the planes, so no
// write can reach outside them.
#pragma once

#include "platform/vga/vga_adapter.h"
#include "platform/vga/vga_internal.h"

namespace vga {

// A processor read: the latches and the read mode's answer.
inline uint8_t Adapter::read(uint16_t offset) {
    // Every read loads all four latches, whatever the read mode returns.
    latches_ = static_cast<uint32_t>(planes_[0][offset]) |
               static_cast<uint32_t>(planes_[1][offset]) << 8 |
               static_cast<uint32_t>(planes_[2][offset]) << 16 |
               static_cast<uint32_t>(planes_[3][offset]) << 24;
    if (!readMode1_) return planes_[readMap_][offset];
    // Read mode 1: a bit is 1 where the pixel's colour equals the colour compare register in
    // all planes that the colour don't care register includes.
    uint32_t differ = (latches_ ^ colourCompare32_) & colourDontCare32_;
    differ |= differ >> 16;
    differ |= differ >> 8;
    return static_cast<uint8_t>(~differ);
}

// A processor write through the write mode, function, bit mask and map mask. Inline, because
// text drawing writes byte by byte.
inline void Adapter::write(uint16_t offset, uint8_t value) {
    ++generation_;
    auto rotated = [&] {
        return static_cast<uint8_t>((value >> rotate_) | (value << ((8 - rotate_) & 7)));
    };
    uint32_t data;
    uint32_t mask = bitMask32_;
    switch (writeMode_) {
        case 0:
            data = (detail::replicate(rotated()) & ~enableSetReset32_) |
                   (setReset32_ & enableSetReset32_);
            break;
        case 1:  // the latches as they are; function and bit mask take no part
            storePlanes(offset, latches_);
            return;
        case 2:
            data = detail::expandPlanes(value);
            break;
        default:  // 3: the rotated data, ANDed with the bit mask, masks the set/reset colour
            data = setReset32_;
            mask &= detail::replicate(rotated());
            break;
    }
    switch (function_) {
        case 1:
            data &= latches_;
            break;
        case 2:
            data |= latches_;
            break;
        case 3:
            data ^= latches_;
            break;
        default:
            break;
    }
    storePlanes(offset, (data & mask) | (latches_ & ~mask));
}

inline void Adapter::storePlanes(uint16_t offset, uint32_t value) {
    // Read once: a byte store may alias any member, which would force a reload after each.
    const uint32_t planes = mapMask32_;
    if (planes & 0x000000FFu) planes_[0][offset] = static_cast<uint8_t>(value);
    if (planes & 0x0000FF00u) planes_[1][offset] = static_cast<uint8_t>(value >> 8);
    if (planes & 0x00FF0000u) planes_[2][offset] = static_cast<uint8_t>(value >> 16);
    if (planes & 0xFF000000u) planes_[3][offset] = static_cast<uint8_t>(value >> 24);
}

}  // namespace vga
