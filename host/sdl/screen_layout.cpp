#include "host/sdl/screen_layout.h"

#include <algorithm>

namespace host::sdl {

Rect pictureRect(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    Rect r;
    if (static_cast<long>(width) * 3 >= static_cast<long>(height) * 4) {
        r.h = height;
        r.w = static_cast<int>(static_cast<long>(height) * 4 / 3);
    } else {
        r.w = width;
        r.h = static_cast<int>(static_cast<long>(width) * 3 / 4);
    }
    r.x = (width - r.w) / 2;
    r.y = (height - r.h) / 2;
    return r;
}

int defaultScale(int usableWidth, int usableHeight) {
    // Room for the window's title bar and frame, which the usable area does not subtract.
    constexpr int kDecoration = 40;
    int s = std::min(usableWidth / kMonitorWidth, (usableHeight - kDecoration) / kMonitorHeight);
    return std::max(s, 1);
}

Point monitorPixel(int x, int y, int windowWidth, int windowHeight, int drawableWidth,
                   int drawableHeight) {
    if (windowWidth <= 0 || windowHeight <= 0) return {};
    long px = static_cast<long>(x) * drawableWidth / windowWidth;
    long py = static_cast<long>(y) * drawableHeight / windowHeight;
    Rect r = pictureRect(drawableWidth, drawableHeight);
    if (r.w <= 0 || r.h <= 0) return {};
    // Floor division, so that points left of or above the picture do not round up to 0.
    auto scale = [](long v, long size, int pixels) {
        long n = v * pixels;
        long q = n >= 0 ? n / size : -((-n + size - 1) / size);
        return static_cast<int>(std::clamp<long>(q, 0, pixels - 1));
    };
    return {scale(px - r.x, r.w, kMonitorWidth), scale(py - r.y, r.h, kMonitorHeight)};
}

Prescale prescaleFor(int frameW, int frameH, const Rect& area) {
    if (frameW <= 0 || frameH <= 0 || area.w <= 0 || area.h <= 0) return {};
    if (area.w % frameW == 0 && area.h % frameH == 0) return {area.w / frameW, area.h / frameH};
    return {(area.w + frameW - 1) / frameW, (area.h + frameH - 1) / frameH, false};
}

}  // namespace host::sdl
