#include "platform/console/crt_runtime.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/console/console.h"
#include "platform/core/cp437.h"
#include "platform/core/runtime.h"
#include "platform/input/keyboard.h"
#include "platform/vga/vga_adapter.h"

namespace crt {
namespace {

using detail::kBufferSize;
using detail::out;

bool isControl(uint8_t c) {
    return c == 7 || c == 8 || c == 10 || c == 13;
}

// Draws a chunk of output on the text screen exactly as console::write does character by
// character, but a run of printable characters is placed in one step: of a run that scrolls
// the window many times only what stays visible is drawn.
class ScreenWriter {
  public:
    ScreenWriter()
        : a_(vga::adapter()),
          t_(a_.text()),
          s_(console::state()),
          left_(s_.winLeft),
          top_(s_.winTop),
          width_(s_.winRight - s_.winLeft + 1),
          height_(std::min(s_.winBottom, 24) - s_.winTop + 1),
          row_(a_.cursorRow() - top_),
          col_(a_.cursorCol() - left_) {}

    // Only a cursor inside the window keeps to the window's arithmetic; console::write handles
    // the rest.
    bool usable() const {
        return a_.mode() == vga::Mode::Text80x25 && width_ > 0 && height_ > 0 && row_ >= 0 &&
               row_ < height_ && col_ >= 0 && col_ < width_;
    }

    void write(std::string_view s, bool controls) {
        if (!controls) {
            run(reinterpret_cast<const uint8_t*>(s.data()), s.size());
            finish();
            return;
        }
        const auto* p = reinterpret_cast<const uint8_t*>(s.data());
        size_t n = s.size(), i = 0;
        while (i < n) {
            uint8_t c = p[i];
            if (isControl(c)) {
                control(c);
                ++i;
                continue;
            }
            size_t j = i + 1;
            // Runs are long: skip eight bytes at a time while none of them is below 14.
            while (j + 8 <= n) {
                uint64_t x;
                std::memcpy(&x, p + j, 8);
                constexpr uint64_t k01 = 0x0101010101010101ull, k80 = 0x8080808080808080ull;
                if ((x - k01 * 14) & ~x & k80) break;
                j += 8;
            }
            while (j < n && !isControl(p[j])) ++j;
            run(p + i, j - i);
            i = j;
        }
        finish();
    }

  private:
    void finish() {
        a_.setCursor(top_ + row_, left_ + col_);
        a_.touch();
    }

    uint8_t* cell(int row, int col) {
        return &t_[static_cast<size_t>((top_ + row) * 80 + left_ + col) * 2];
    }

    void scroll(int rows) {
        rows = std::min(rows, height_);
        for (int r = 0; r + rows < height_; ++r)
            std::memmove(cell(r, 0), cell(r + rows, 0), static_cast<size_t>(width_) * 2);
        for (int r = height_ - rows; r < height_; ++r) {
            uint8_t* c = cell(r, 0);
            for (int k = 0; k < width_; ++k) {
                c[2 * k] = ' ';
                c[2 * k + 1] = s_.textAttr;
            }
        }
    }

    void control(uint8_t c) {
        switch (c) {
            case 8:
                if (col_ > 0) --col_;
                break;
            case 10:
                if (++row_ == height_) {
                    scroll(1);
                    row_ = height_ - 1;
                }
                break;
            case 13:
                col_ = 0;
                break;
            default:
                break;  // the bell
        }
    }

    // Printable characters from the cursor on. Think of the window as one long line: the run
    // ends at linear position `end`; every row that ends above the window's last row scrolls
    // out once, and characters that scroll out are never drawn.
    void run(const uint8_t* p, size_t n) {
        const int64_t w = width_, h = height_;
        const int64_t start = row_ * w + col_;
        const int64_t end = start + static_cast<int64_t>(n);
        int64_t scrolled = end / w >= h ? end / w - h + 1 : 0;
        if (scrolled > 0) scroll(static_cast<int>(std::min(scrolled, h)));
        int64_t first = std::max<int64_t>(start, scrolled * w);
        const uint8_t attr = s_.textAttr;
        if (first < end) {
            int64_t shown = first - scrolled * w;
            int row = static_cast<int>(shown / w), col = static_cast<int>(shown % w);
            uint8_t* c = cell(row, col);
            for (int64_t q = first; q < end; ++q) {
                c[0] = p[q - start];
                c[1] = attr;
                c += 2;
                if (++col == width_) {
                    col = 0;
                    if (++row < height_) c = cell(row, 0);
                }
            }
        }
        int64_t cursor = end - scrolled * w;
        row_ = static_cast<int>(cursor / w);
        col_ = static_cast<int>(cursor % w);
    }

    vga::Adapter& a_;
    std::span<uint8_t, 4000> t_;
    const console::State& s_;
    int left_, top_, width_, height_;
    int row_, col_;
};

void put(std::string_view s) {
    size_t at = 0;
    while (at < s.size()) {
        if (out().used == kBufferSize) {
            flush();
            // A long stream of output is a chance for the host to show it and take a Ctrl+C.
            platform::runtime().poll(platform::PollKind::Other);
        }
        size_t n = std::min(s.size() - at, kBufferSize - out().used);
        std::memcpy(out().bytes.data() + out().used, s.data() + at, n);
        out().used += n;
        out().controls = true;  // not worth a look here: this is not the path of long output
        at += n;
    }
}

}  // namespace

void init() {
    out().used = 0;
    out().controls = false;
}

void done() {
    flush();
}

void flush() {
    if (out().used == 0) return;
    std::string_view chunk(out().bytes.data(), out().used);
    bool controls = out().controls;
    out().used = 0;  // a host that fails to take the output must not see it again
    out().controls = false;
    platform::work();
    ScreenWriter screen;
    if (!screen.usable()) {
        console::write(chunk);
        return;
    }
    platform::runtime().consoleOutput(chunk);
    screen.write(chunk, controls);
}

void clrScr() {
    flush();
    console::clrScr();
}

void write(std::string_view cp437) {
    put(cp437);
}

void writeField(const platform::PString& s, int width) {
    for (int pad = width - s.size(); pad > 0; --pad) put(" ");
    put(s.view());
}

void writeLn(std::string_view cp437) {
    put(cp437);
    put("\r\n");
}

void writeText(std::string_view utf8) {
    write(platform::cp437::text(utf8));
}

void writeTextLn(std::string_view utf8) {
    writeLn(platform::cp437::text(utf8));
}

void readLn(platform::PString& s) {
    s.setSize(0);
    for (;;) {
        flush();
        uint8_t c = keyboard::readKey();
        if (c == 0) {
            keyboard::readKey();  // an extended key: its scan code, not taken into the line
            continue;
        }
        if (c == 13) break;
        if (c == 8) {
            if (!s.empty()) {
                s.setSize(static_cast<uint8_t>(s.size() - 1));
                put("\b \b");
            }
            continue;
        }
        if (c < 0x20 || s.size() == 255) continue;
        s += static_cast<char>(c);
        char echo = static_cast<char>(c);
        put(std::string_view(&echo, 1));
    }
    put("\r\n");
    flush();
}

void readLn() {
    platform::PString dropped;
    readLn(dropped);
}

void rangeError(platform::SourceLocation where) {
    flush();
    platform::runError(201, where);
}

detail::Output* setOutput(detail::Output* o) {
    detail::Output* prev = detail::g_out;
    detail::g_out = o;
    return prev;
}

}  // namespace crt
