#include "host/web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/host_interface.h"
#include "host/mouse_buttons.h"
#include "host/web/web_keys.h"

// clang-format off
// The page's half. Events are queued by the page's DOM listeners (Module.qtWeb.events); the
// program takes them one by one.

// Fills `ints` (kind, mods, repeat, x, y, button, wheel) and the two strings of a key event
// (DOM key and code, UTF-8, 32 bytes each); 0 when the queue is empty.
// kind: 1 key down, 2 key up, 3 move, 4 button down, 5 button up, 6 wheel, 7 focus lost.
EM_JS(int, qt_web_next_event, (int* ints, char* key, char* code), {
    var q = Module.qtWeb.events;
    if (!q.length) return 0;
    var e = q.shift();
    var v = [ e.kind, e.mods | 0, e.repeat ? 1 : 0, e.x | 0, e.y | 0, e.button | 0, e.wheel | 0 ];
    for (var i = 0; i < v.length; i++) HEAP32[(ints >> 2) + i] = v[i];
    stringToUTF8(e.key || "", key, 32);
    stringToUTF8(e.code || "", code, 32);
    return 1;
});

EM_JS(int, qt_web_has_event, (), { return Module.qtWeb.events.length ? 1 : 0; });

// Sleeps until an event arrives or `ms` milliseconds pass: the browser's own event loop runs
// meanwhile, so an idle program costs nothing.
EM_JS(void, qt_web_wait, (int ms), {
    Asyncify.handleSleep(function(wakeUp) {
        var w = Module.qtWeb;
        var timer = 0;
        var done = function() {
            if (w.waker != done) return;
            w.waker = null;
            clearTimeout(timer);
            wakeUp();
        };
        w.waker = done;
        timer = setTimeout(done, ms);
    });
});

// Rows y0..y1 of an RGBA picture of `w` by `h` pixels onto the canvas.
EM_JS(void, qt_web_present, (const uint8_t* rgba, int w, int h, int y0, int y1), {
    Module.qtWeb.present(HEAPU8.subarray(rgba + y0 * w * 4, rgba + y1 * w * 4), w, h, y0, y1);
});

EM_JS(void, qt_web_notice, (const char* text), { Module.qtWeb.notice(UTF8ToString(text)); });

// The page's sound output (Module.qtWeb.audio): its sample rate, and pulling from the program
// (qt_web_audio_render, below) while the program plays.
EM_JS(int, qt_web_audio_rate, (), { return Module.qtWeb.audio.rate(); });
EM_JS(void, qt_web_audio_open, (), { Module.qtWeb.audio.open(); });
EM_JS(void, qt_web_audio_close, (), { Module.qtWeb.audio.close(); });
// A print job is complete in the file at `path` of the program's file system: the page offers
// it as a download.
EM_JS(void, qt_web_printed, (const char* path), { Module.qtWeb.printed(UTF8ToString(path)); });
EM_JS(void, qt_web_title, (const char* text), { document.title = UTF8ToString(text); });
// clang-format on

namespace host {
namespace {

// The browser's sound output. The page pulls samples on the browser's own thread, between the
// program's steps or while it sleeps in a wait, so there is never a second thread to lock out.
class WebAudioSink final : public AudioSink {
  public:
    WebAudioSink() { current_ = this; }
    ~WebAudioSink() override {
        close();
        current_ = nullptr;
    }
    WebAudioSink(const WebAudioSink&) = delete;
    WebAudioSink& operator=(const WebAudioSink&) = delete;

    int sampleRate() const override { return qt_web_audio_rate(); }
    bool open(AudioRender render) override {
        render_ = std::move(render);
        qt_web_audio_open();
        return true;
    }
    void close() override {
        if (!render_) return;
        qt_web_audio_close();
        render_ = nullptr;
    }
    void lock() override {}
    void unlock() override {}

    // `frames` stereo frames, rendered into a buffer the page reads at once.
    static const int16_t* render(int frames) {
        WebAudioSink* sink = current_;
        if (!sink || frames <= 0) return nullptr;
        sink->buffer_.assign(static_cast<size_t>(frames) * 2, 0);
        if (sink->render_) sink->render_(sink->buffer_);
        return sink->buffer_.data();
    }

  private:
    static inline WebAudioSink* current_ = nullptr;
    AudioRender render_;
    std::vector<int16_t> buffer_;
};

class WebHost final : public Host {
  public:
    bool realTime() const override { return true; }
    Micros clock() override { return static_cast<Micros>(emscripten_get_now() * 1000.0); }

    void pollEvents(std::vector<Event>& out) override {
        buttons_.due(clock(), out);
        std::array<int, 7> v{};
        char key[32], code[32];
        while (qt_web_next_event(v.data(), key, code)) handle(v, key, code, out);
    }

    void waitEvent(Micros timeout) override {
        timeout = buttons_.wait(clock(), timeout);
        if (timeout <= 0 || qt_web_has_event()) return;
        qt_web_wait(static_cast<int>((timeout + 999) / 1000));
    }

    void present(const Frame& frame) override {
        int w = frame.width, h = frame.height;
        bool resized = w != width_ || h != height_;
        if (resized) {
            width_ = w, height_ = h;
            last_.assign(frame.pixels.size(), 0);
            rgba_.assign(frame.pixels.size() * 4, 0);
        }
        // Only the band of rows that changed goes to the canvas.
        int y0 = h, y1 = 0;
        for (int y = 0; y < h; ++y) {
            auto row = frame.pixels.begin() + static_cast<std::ptrdiff_t>(y) * w;
            auto old = last_.begin() + static_cast<std::ptrdiff_t>(y) * w;
            if (!resized && std::equal(row, row + w, old)) continue;
            std::copy(row, row + w, old);
            uint8_t* dst = rgba_.data() + static_cast<size_t>(y) * w * 4;
            for (int x = 0; x < w; ++x) {
                uint32_t p = row[x];
                dst[x * 4] = static_cast<uint8_t>(p >> 16);
                dst[x * 4 + 1] = static_cast<uint8_t>(p >> 8);
                dst[x * 4 + 2] = static_cast<uint8_t>(p);
                dst[x * 4 + 3] = 255;
            }
            y0 = std::min(y0, y);
            y1 = y + 1;
        }
        if (y0 < y1) qt_web_present(rgba_.data(), w, h, y0, y1);
    }

    AudioSink& audio() override { return audio_; }
    void notice(std::string_view utf8) override { qt_web_notice(std::string(utf8).c_str()); }
    void setTitle(std::string_view utf8) override { qt_web_title(std::string(utf8).c_str()); }
    void printed(const std::filesystem::path& file) override { qt_web_printed(file.c_str()); }

  private:
    struct HeldKey {
        std::string code;
        keyboard::Keystroke key;
    };

    void handle(const std::array<int, 7>& v, const char* key, const char* code,
                std::vector<Event>& out) {
        switch (v[0]) {
            case 1: {
                auto k = web::translateDomKey(key, v[1]);
                if (!k) break;
                Event ev{Event::Type::Key};
                ev.ch = k->ch;
                ev.scan = k->scan;
                // The first keystroke of a key holds it; the browser's repeats are keystrokes.
                if (!v[2]) {
                    ev.down = true;
                    heldKeys_.push_back({code, *k});
                }
                buttons_.emit(ev, out);
                break;
            }
            case 2:
                for (size_t i = 0; i < heldKeys_.size(); ++i) {
                    if (heldKeys_[i].code != code) continue;
                    buttons_.emit(release(heldKeys_[i].key), out);
                    heldKeys_.erase(heldKeys_.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
                break;
            case 3:
                moveTo(v[3], v[4], out);
                break;
            case 4:
            case 5: {
                int button = v[5];
                if (button < 0 || button > 1) break;
                moveTo(v[3], v[4], out);
                buttons_.button(static_cast<uint8_t>(button), v[0] == 4, clock(), out);
                break;
            }
            case 6:
                if (v[6] != 0) {
                    Event ev{Event::Type::Wheel};
                    ev.wheel = v[6];
                    buttons_.emit(ev, out);
                }
                break;
            case 7:
                // Keys and buttons held while the page loses the focus would never be let go.
                for (const HeldKey& k : heldKeys_) buttons_.emit(release(k.key), out);
                heldKeys_.clear();
                buttons_.releaseAll(out);
                break;
            default:
                break;
        }
    }

    static Event release(keyboard::Keystroke k) {
        Event ev{Event::Type::KeyRelease};
        ev.ch = k.ch;
        ev.scan = k.scan;
        return ev;
    }

    void moveTo(int x, int y, std::vector<Event>& out) {
        if (width_ == 0) return;
        x = std::clamp(x, 0, width_ - 1);
        y = std::clamp(y, 0, height_ - 1);
        // The driver sees pixel steps.
        if (x == lastX_ && y == lastY_) return;
        lastX_ = x, lastY_ = y;
        Event ev{Event::Type::MouseMove};
        ev.x = x;
        ev.y = y;
        buttons_.emit(ev, out);
    }

    WebAudioSink audio_;
    int width_ = 0, height_ = 0;
    std::vector<uint32_t> last_;
    std::vector<uint8_t> rgba_;
    std::vector<HeldKey> heldKeys_;
    MouseButtons buttons_;
    int lastX_ = -1, lastY_ = -1;
};

}  // namespace

}  // namespace host

// Called by the page's sound output for the next samples: a pointer into the program's memory,
// valid until the next call; null when nothing plays.
extern "C" EMSCRIPTEN_KEEPALIVE const int16_t* qt_web_audio_render(int frames) {
    return host::WebAudioSink::render(frames);
}

namespace host {

std::unique_ptr<platform::Host> openWebHost(const platform::Options&) {
    return std::make_unique<WebHost>();
}

}  // namespace host
