// Snapshot files: NAME.png (what the monitor shows, unscaled), and by mode NAME.vga (planes,
// DAC, attribute palette, picture-on byte, display start; or the 256-colour pixels and DAC), or
// NAME.txt and NAME.attr (the text screen).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/vga/frame.h"
#include "platform/vga/vga_adapter.h"

namespace platform {

// PNG bytes of a frame (8-bit RGB).
std::vector<uint8_t> encodePng(const vga::Frame& frame);

// Writes the snapshot files into `dir`; returns an error text, empty on success.
std::string writeSnapshot(const std::filesystem::path& dir, const std::string& name,
                          const vga::Adapter& adapter, int64_t now);

}  // namespace platform
