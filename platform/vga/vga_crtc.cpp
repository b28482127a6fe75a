// The CRT controller (display start, text cursor) and the timing that the input status
// register reports: vertical retrace and blanking follow the mode's refresh on the
// runtime's clock.
#include "platform/vga/vga_adapter.h"

namespace vga {

namespace {

struct Timing {
    int64_t period;  // microseconds per frame
    int64_t lines;   // scan lines per frame
    int64_t shown;   // lines with picture
};

// 640x480 at 60 Hz: 525 lines; 720x400 at 70 Hz: 449 lines. Both about 31.8 us per line.
constexpr Timing kGraphics{16667, 525, 480};
constexpr Timing kText{14286, 449, 400};
// The retrace pulse: the last 22 lines of each frame, about 0.7 ms.
constexpr int64_t kRetraceLines = 22;

const Timing& timingOf(Mode m) {
    return m == Mode::Text80x25 ? kText : kGraphics;
}

int64_t phase(int64_t now, int64_t period) {
    int64_t t = now % period;
    return t < 0 ? t + period : t;
}

}  // namespace

void Adapter::writeCrtc(uint8_t value) {
    if (crtcIndex_ >= crtc_.size()) return;
    crtc_[crtcIndex_] = value;
    // Start address, cursor shape and cursor location change the picture.
    if (crtcIndex_ >= 0x0A && crtcIndex_ <= 0x0F) ++generation_;
}

uint16_t Adapter::displayStart() const {
    return static_cast<uint16_t>(crtc_[0x0C] << 8 | crtc_[0x0D]);
}

void Adapter::setCursor(int row, int col) {
    uint16_t loc = static_cast<uint16_t>(row * 80 + col);
    crtc_[0x0E] = static_cast<uint8_t>(loc >> 8);
    crtc_[0x0F] = static_cast<uint8_t>(loc);
    ++generation_;
}

int Adapter::cursorRow() const {
    return (crtc_[0x0E] << 8 | crtc_[0x0F]) / 80;
}

int Adapter::cursorCol() const {
    return (crtc_[0x0E] << 8 | crtc_[0x0F]) % 80;
}

int64_t Adapter::refreshPeriod() const {
    return timingOf(mode_).period;
}

uint8_t Adapter::inputStatus(int64_t now) const {
    const Timing& tm = timingOf(mode_);
    // Position in the frame in units of 1/period of a line: line = scaled / period.
    const int64_t scaled = phase(now, tm.period) * tm.lines;
    const int64_t line = scaled / tm.period;
    const bool retrace = line >= tm.lines - kRetraceLines;
    // The last fifth of each line is horizontal blanking (160 of 800 dot clocks).
    const bool hblank = (scaled % tm.period) * 5 >= tm.period * 4;
    const bool blank = line >= tm.shown || hblank;
    return static_cast<uint8_t>((retrace ? 0x08 : 0x00) | (blank ? 0x01 : 0x00));
}

int64_t Adapter::nextRetrace(int64_t now) const {
    if (inRetrace(now)) return now;
    const Timing& tm = timingOf(mode_);
    const int64_t frameStart = now - phase(now, tm.period);
    // First microsecond t of the frame with t * lines / period >= lines - kRetraceLines.
    const int64_t first = ((tm.lines - kRetraceLines) * tm.period + tm.lines - 1) / tm.lines;
    return frameStart + first;
}

}  // namespace vga
