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

Point windowPoint(int x, int y, int windowWidth, int windowHeight, int drawableWidth,
                  int drawableHeight) {
    Rect r = pictureRect(drawableWidth, drawableHeight);
    if (r.w <= 0 || r.h <= 0 || windowWidth <= 0 || windowHeight <= 0) return {};
    x = std::clamp(x, 0, kMonitorWidth - 1);
    y = std::clamp(y, 0, kMonitorHeight - 1);
    // The middle of the pixel in drawable pixels, then in window points; rounding may land
    // one point off, so the nearest point that maps back to the pixel is taken.
    long dx = r.x + (2L * x + 1) * r.w / (2L * kMonitorWidth);
    long dy = r.y + (2L * y + 1) * r.h / (2L * kMonitorHeight);
    Point w{static_cast<int>(dx * windowWidth / drawableWidth),
            static_cast<int>(dy * windowHeight / drawableHeight)};
    auto mapped = [&](int wx, int wy) {
        return monitorPixel(wx, wy, windowWidth, windowHeight, drawableWidth, drawableHeight);
    };
    for (int d : {0, 1, -1, 2, -2}) {
        if (mapped(w.x + d, w.y).x == x) {
            w.x += d;
            break;
        }
    }
    for (int d : {0, 1, -1, 2, -2}) {
        if (mapped(w.x, w.y + d).y == y) {
            w.y += d;
            break;
        }
    }
    return w;
}

Prescale prescaleFor(int frameW, int frameH, const Rect& area) {
    if (frameW <= 0 || frameH <= 0 || area.w <= 0 || area.h <= 0) return {};
    if (area.w % frameW == 0 && area.h % frameH == 0) return {area.w / frameW, area.h / frameH};
    return {(area.w + frameW - 1) / frameW, (area.h + frameH - 1) / frameH, false};
}

}  // namespace host::sdl
