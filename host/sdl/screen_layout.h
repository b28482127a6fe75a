// Where the emulated monitor sits in the window, and which monitor pixel lies under a point of
// the window. Plain arithmetic, kept apart from SDL so that it can be tested on its own.
//
// The monitor is 4:3 whatever the mode shows: 640x480 graphics and 720x400 text fill the same
// area, as on a real VGA monitor. The pointer maps to 640x480 in both, the coordinates the mouse
// driver works in.
#pragma once

namespace host::sdl {

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

inline constexpr int kMonitorWidth = 640;
inline constexpr int kMonitorHeight = 480;

// The largest 4:3 area centred in a drawable of `width` x `height` pixels; the rest stays black.
Rect pictureRect(int width, int height);

// The largest whole scale factor (at least 1) at which a 640x480 window, with room for its
// title bar, fits on a desktop of the given usable size.
int defaultScale(int usableWidth, int usableHeight);

// The monitor pixel (0..639, 0..479) under the window point (x, y), given in window
// coordinates; on HiDPI screens the drawable has more pixels than the window has points.
// Points on the black borders clamp to the nearest edge of the picture.
struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};
Point monitorPixel(int x, int y, int windowWidth, int windowHeight, int drawableWidth,
                   int drawableHeight);

// The window point (window coordinates) at the middle of monitor pixel (x, y): where the
// host's pointer goes to stand on that pixel. monitorPixel of it gives (x, y) back.
Point windowPoint(int x, int y, int windowWidth, int windowHeight, int drawableWidth,
                  int drawableHeight);

// Scaling a frame of `frameW` x `frameH` into `area`: when the area is a whole multiple of the
// frame in both directions the pixels are copied as blocks (nearest neighbour). Otherwise the
// frame is first blown up by these whole factors, the smallest that reach the area, and then
// reduced smoothly: pixels stay sharp and of even width, only their edges are blended.
struct Prescale {
    int x = 1, y = 1;
    bool exact = true;  // no second, smoothing step needed
    bool operator==(const Prescale&) const = default;
};
Prescale prescaleFor(int frameW, int frameH, const Rect& area);

}  // namespace host::sdl
