// The screenshot key: the emulated monitor's picture, unscaled, as a PNG file in a folder
// (the screenshot folder), named after the program and the moment, never over an existing file.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

#include "host/host_interface.h"

namespace host::sdl {

struct ScreenshotResult {
    std::filesystem::path path;  // the file written
    std::string error;           // empty on success
};

// Writes PROGRAM-YYYYMMDD-HHMMSS.png (local time `when`) into `dir`; when that name is taken,
// PROGRAM-YYYYMMDD-HHMMSS-2.png, -3, ...
ScreenshotResult saveScreenshot(const Frame& frame, const std::filesystem::path& dir,
                                std::time_t when, const std::string& program);

}  // namespace host::sdl
