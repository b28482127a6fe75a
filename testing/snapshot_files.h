// Readers of the snapshot files a headless run writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/planar.h"

namespace qt_test {

// NAME.vga of the planar mode.
struct VgaSnapshot {
    Planes planes;
    std::vector<uint8_t> dac;  // 768 six-bit values
    std::vector<uint8_t> attributes;
    bool pictureOn = false;
    uint16_t displayStart = 0;
    bool valid = false;  // false when the file is missing or has the wrong size

    static VgaSnapshot load(const std::filesystem::path& file);
    int colour(int x, int y) const { return pixel(planes, x, y); }
};

// NAME.png as the snapshot writer makes it (8-bit RGB): 3 bytes a pixel, row by row.
struct PngImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    bool valid = false;
};
PngImage readPng(const std::filesystem::path& file);

// NAME.txt of the text mode: the rows as written (UTF-8, 80 characters each), none when the
// file is missing.
std::vector<std::string> readTextRows(const std::filesystem::path& file);
// The same as 25 rows, trailing blanks removed.
std::vector<std::string> readTextScreen(const std::filesystem::path& file);

}  // namespace qt_test
