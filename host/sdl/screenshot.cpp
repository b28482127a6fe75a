/*
 * Refuses a frame whose pixel count does not match its size. It builds a name stem from the
 * program and the local time and encodes the PNG once. It then tries names in turn with exclusive
 * creation until one can be created. A partial file left by a failed write is removed, and r.path
 * names the last file tried even on error.
 */
#include "host/sdl/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/machine/snapshot.h"

namespace host::sdl {

ScreenshotResult saveScreenshot(const Frame& frame, const std::filesystem::path& dir,
                                std::time_t when, const std::string& program) {
    ScreenshotResult r;
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() != static_cast<size_t>(frame.width) * frame.height) {
        r.error = "nothing on the screen yet";
        return r;
    }
    std::tm local{};
    localtime_r(&when, &local);
    char time[32];
    std::strftime(time, sizeof time, "-%Y%m%d-%H%M%S", &local);
    std::string stamp = program + time;
    std::vector<uint8_t> png = platform::encodePng(frame);
    // n = 1 has no suffix; then -2 through -999 follow, and when all are taken the loop ends in
    // the error below.
    for (int n = 1; n < 1000; ++n) {
        std::string name = stamp + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
        r.path = dir / name;
        // "x": fails when the file exists, so an earlier screenshot is never overwritten.
        std::FILE* f = std::fopen(r.path.c_str(), "wbx");
        if (!f) {
            // Only a name already taken moves on; any other failure stops at once.
            if (errno == EEXIST) continue;
            r.error = "cannot create " + r.path.string() + ": " + std::strerror(errno);
            return r;
        }
        bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
        if (std::fclose(f) != 0) ok = false;
        if (!ok) {
            r.error = "cannot write " + r.path.string();
            // Removing the partial file means no broken PNG is left behind.
            std::filesystem::remove(r.path);
        }
        return r;
    }
    r.error = "too many screenshots named " + stamp;
    return r;
}

}  // namespace host::sdl
