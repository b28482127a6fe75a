// What the emulated monitor shows, unscaled, as the adapter renders it for a host.
#pragma once

#include <cstdint>
#include <vector>

namespace vga {

// 640x480 in graphics modes, 720x400 in text mode.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row
};

}  // namespace vga
