#include "host/sdl/sdl_window_host.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <numeric>

#include "host/headless/wav_sink.h"
#include "host/sdl/screen_layout.h"
#include "host/sdl/screenshot.h"
#include "host/sdl/sdl_audio.h"
#include "host/sdl/sdl_keys.h"
#include "platform/machine/settings.h"

namespace host {
namespace sdl {
namespace {

// Host events are fetched from the window system at most this often while the program polls
// busily; an idle wait fetches them as soon as they arrive.
constexpr Micros kPumpInterval = 1000;
// Milliseconds between looks for events while waiting where no window system can wake us
// (tests, benchmarks): events come only from other threads or signals there.
constexpr Micros kLookInterval = 20;
// How long a notice stays in the title.
constexpr Micros kNoticeTime = 5'000'000;
// Moves against the edge of the mouse's range after which the pointer is let go (about a
// tenth of a second of pushing on): a single jump is brought back, a steady push leaves.
constexpr int kPushesToLeave = 8;
// A warp counts as arrived when the pointer is then this close to where it was sent (window
// points; the user may move it a little meanwhile), and warps that miss so many times in a row
// show that the window system does not move the pointer.
constexpr int kWarpSlack = 4;
constexpr int kMissedWarps = 2;

// True when the renderer draws through OpenGL on a software rasteriser (Mesa's llvmpipe or
// softpipe, as on a machine without a graphics card or a virtual X server).
bool paintsInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo ri{};
    if (SDL_GetRendererInfo(renderer, &ri) != 0 || !ri.name) return false;
    if (std::strncmp(ri.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const auto* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name) return false;
    std::string n = name;
    return n.find("llvmpipe") != std::string::npos || n.find("softpipe") != std::string::npos ||
           n.find("Software Rasterizer") != std::string::npos;
}

// Ctrl+C in the terminal, SIGTERM and SIGHUP switch the PC off as closing the window does, and
// the program ends with 128 + the signal. A handler can only leave a note in static storage;
// the next look for events takes it.
volatile std::sig_atomic_t g_quitSignal = 0;
constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

void onQuitSignal(int sig) {
    g_quitSignal = sig;
}

// Our handlers go in where nobody else has one (then SDL leaves the signals alone too).
void catchQuitSignals() {
    g_quitSignal = 0;
    for (int sig : kQuitSignals) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) {
            struct sigaction sa {};
            sa.sa_handler = onQuitSignal;
            sigemptyset(&sa.sa_mask);
            sigaction(sig, &sa, nullptr);
        }
    }
}

void releaseQuitSignals() {
    for (int sig : kQuitSignals) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == onQuitSignal)
            std::signal(sig, SIG_DFL);
    }
}

Micros steadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

WindowHost::WindowHost(std::string program) : program_(std::move(program)) {
    start_ = steadyMicros();
}

std::unique_ptr<WindowHost> WindowHost::create(const platform::Options& options,
                                               const platform::ProgramInfo& info,
                                               std::string& error) {
    SDL_SetMainReady();
    catchQuitSignals();
    // A program that waits at its menu for hours must not keep the screen saver away.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The click that brings the window to the front is a click for the program too.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Wayland puts the pointer nowhere for a program: SDL's stand-in for that would hold the
    // pointer in place behind our back. The window follows by motion there instead.
#ifdef SDL_HINT_VIDEO_WAYLAND_EMULATE_MOUSE_WARP
    SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_EMULATE_MOUSE_WARP, "0");
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<WindowHost> h(new WindowHost(info.name));
    int scale = options.scale;
    if (scale == 0) {
        SDL_Rect usable{};
        scale = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? defaultScale(usable.w, usable.h) : 1;
    }
    int width = kMonitorWidth * scale, height = kMonitorHeight * scale;
    if (options.windowWidth > 0 && options.windowHeight > 0) {
        // The size the window had when it was last closed, but never below its minimum.
        width = std::max(options.windowWidth, kMonitorWidth / 2);
        height = std::max(options.windowHeight, kMonitorHeight / 2);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    h->title_ = std::string(info.name) + " \u2013 Quelltakt 96";
    h->window_ = SDL_CreateWindow(h->title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  width, height, flags);
    if (!h->window_) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(h->window_, kMonitorWidth / 2, kMonitorHeight / 2);
    // Fullscreen hides the window's own size: leaving fullscreen returns to the one asked for.
    h->windowedW_ = width;
    h->windowedH_ = height;
    h->rememberSize_ = options.userSettings;
    h->screenshots_ = options.screenshots;
    // No vsync: presenting must never hold up the emulated PC; the machine paces the frames.
    h->renderer_ = SDL_CreateRenderer(h->window_, -1, SDL_RENDERER_ACCELERATED);
    if (!h->renderer_) h->renderer_ = SDL_CreateRenderer(h->window_, -1, 0);
    if (!h->renderer_) {
        error = SDL_GetError();
        return nullptr;
    }
    if (paintsInSoftware(h->renderer_) && !SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
        // Without a graphics card the GL renderer paints every pixel of the window for each
        // frame, even for a blinking cursor. SDL's own software renderer paints into the
        // window's pixels, which stay from one frame to the next: only the rows that changed
        // are drawn again.
        SDL_DestroyRenderer(h->renderer_);
        // The window's own pixels, not a texture that the GL renderer would paint again.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        h->renderer_ = SDL_CreateRenderer(h->window_, -1, SDL_RENDERER_SOFTWARE);
        if (!h->renderer_) h->renderer_ = SDL_CreateRenderer(h->window_, -1, 0);
        if (!h->renderer_) {
            error = SDL_GetError();
            return nullptr;
        }
    }
    SDL_RendererInfo ri{};
    if (SDL_GetRendererInfo(h->renderer_, &ri) == 0) {
        h->targets_ = (ri.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        h->software_ = (ri.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(h->window_);
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
        h->refreshPeriod_ = 1'000'000 / mode.refresh_rate;
    // The window systems of the desktops wake a waiting program when an event arrives; others
    // (offscreen, dummy, a bare console) have to be looked at.
    std::string video = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    h->nativeWait_ = video == "x11" || video == "wayland" || video == "windows" || video == "cocoa";
    h->pointerOver_ = SDL_GetMouseFocus() == h->window_;
    h->canWarp_ = video != "wayland";
    h->checkWarps_ = video == "x11";
    if (const char* how = std::getenv("QUELLTAKT96_POINTER"); how && *how) {
        if (std::strcmp(how, "relative") == 0)
            h->canWarp_ = false;
        else
            std::fprintf(stderr,
                         "%s: QUELLTAKT96_POINTER=%s is not known (only 'relative' is); ignored\n",
                         info.name, how);
    }
    SDL_StartTextInput();
    h->draw();
    SDL_RenderPresent(h->renderer_);

    if (options.mute) {
        // Silent, but --wav still gets what would have been played, rendered as time passes.
        if (options.wav.empty())
            h->audio_ = std::make_unique<headless::SilentSink>(SdlAudioSink::kRate);
        else
            h->audio_ = std::make_unique<headless::WavSink>(options.wav, SdlAudioSink::kRate);
    } else {
        h->audio_ = std::make_unique<SdlAudioSink>(info.name, options.wav, options.volume);
    }
    if (auto* wav = dynamic_cast<headless::WavSink*>(h->audio_.get()); wav && !wav->error().empty())
        std::fprintf(stderr, "%s: %s\n", info.name, wav->error().c_str());
    return h;
}

WindowHost::~WindowHost() {
    audio_.reset();
    if (window_ && rememberSize_ && windowedW_ > 0 && windowedH_ > 0 &&
        !platform::settings::saveWindowSize({windowedW_, windowedH_}))
        std::fprintf(stderr, "%s: cannot remember the window's size in %s\n", program_.c_str(),
                     platform::settings::windowStateFile().c_str());
    if (scaled_) SDL_DestroyTexture(scaled_);
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) {
        letGo();
        SDL_StopTextInput();
        SDL_ShowCursor(SDL_ENABLE);
        SDL_DestroyWindow(window_);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    releaseQuitSignals();
}

void WindowHost::notice(std::string_view utf8) {
    if (!window_) return;
    SDL_SetWindowTitle(window_, (title_ + " \u2013 " + std::string(utf8)).c_str());
    noticeUntil_ = std::max<Micros>(clock() + kNoticeTime, 1);
}

void WindowHost::setTitle(std::string_view utf8) {
    title_ = utf8;
    if (!noticeUntil_) SDL_SetWindowTitle(window_, title_.c_str());
}

void WindowHost::programEnded() {
    // Until a key goes, the window would look like a program that hangs.
    setTitle(title_ + " \u2013 ended, press a key to close");
}

Micros WindowHost::clock() {
    return steadyMicros() - start_;
}

void WindowHost::emit(const Event& e, std::vector<Event>& out) {
    buttons_.emit(e, out);
}

void WindowHost::pollEvents(std::vector<Event>& out) {
    if (int sig = g_quitSignal) {
        g_quitSignal = 0;
        Event quit{Event::Type::Quit};
        quit.signal = sig;
        out.push_back(quit);
    }
    Micros t = clock();
    if (noticeUntil_ && t >= noticeUntil_) {
        noticeUntil_ = 0;
        SDL_SetWindowTitle(window_, title_.c_str());
    }
    buttons_.due(t, out);
    if (pumpNow_ || t - lastPump_ >= kPumpInterval) {
        SDL_PumpEvents();
        lastPump_ = t;
        pumpNow_ = false;
    }
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(e, out);
}

void WindowHost::waitEvent(Micros timeout) {
    timeout = buttons_.wait(clock(), timeout);
    if (timeout <= 0) return;
    pumpNow_ = true;
    if (nativeWait_) {
        // Sleeps in the window system until an event arrives; the event stays queued for the
        // next pollEvents.
        SDL_WaitEventTimeout(nullptr, static_cast<int>((timeout + 999) / 1000));
        return;
    }
    // Without a window system to wake us (SDL would look every millisecond), look for events
    // a few times in the wait: they come from other threads or signals only.
    Micros end = clock() + timeout;
    for (;;) {
        SDL_PumpEvents();
        if (g_quitSignal || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
        Micros left = end - clock();
        if (left <= 0) return;
        SDL_Delay(static_cast<Uint32>(std::min<Micros>((left + 999) / 1000, kLookInterval)));
    }
}

void WindowHost::handle(const SDL_Event& e, std::vector<Event>& out) {
    switch (e.type) {
        case SDL_QUIT:
            out.push_back({Event::Type::Quit});
            break;
        case SDL_KEYDOWN: {
            dropText_ = false;
            textKey_ = SDL_SCANCODE_UNKNOWN;
            KeyDown k = translateKeyDown(e.key.keysym.sym, e.key.keysym.mod);
            switch (k.action) {
                case KeyAction::None:
                    if (!e.key.repeat) textKey_ = e.key.keysym.scancode;
                    break;
                case KeyAction::Keystroke: {
                    Event ev{Event::Type::Key};
                    ev.ch = k.key.ch;
                    ev.scan = k.key.scan;
                    // The first keystroke of a key holds it; the window system's repeats are
                    // keystrokes only.
                    if (!e.key.repeat) {
                        ev.down = true;
                        heldKeys_.push_back({e.key.keysym.scancode, k.key});
                    }
                    emit(ev, out);
                    dropText_ = true;
                    break;
                }
                case KeyAction::Fullscreen:
                    if (!e.key.repeat) toggleFullscreen();
                    dropText_ = true;
                    break;
                case KeyAction::Screenshot:
                    if (!e.key.repeat) screenshot();
                    dropText_ = true;
                    break;
            }
            break;
        }
        case SDL_KEYUP:
            dropText_ = false;
            for (size_t i = 0; i < heldKeys_.size(); ++i) {
                if (heldKeys_[i].code != e.key.keysym.scancode) continue;
                Event ev{Event::Type::KeyRelease};
                ev.ch = heldKeys_[i].key.ch;
                ev.scan = heldKeys_[i].key.scan;
                emit(ev, out);
                heldKeys_.erase(heldKeys_.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
            break;
        case SDL_TEXTINPUT: {
            if (dropText_) break;
            auto keys = translateText(e.text.text);
            for (size_t i = 0; i < keys.size(); ++i) {
                Event ev{Event::Type::Key};
                ev.ch = keys[i].ch;
                ev.scan = keys[i].scan;
                // A character typed by one key-down holds that key.
                if (i == 0 && keys.size() == 1 && textKey_ != SDL_SCANCODE_UNKNOWN) {
                    ev.down = true;
                    heldKeys_.push_back({textKey_, keys[i]});
                }
                emit(ev, out);
            }
            textKey_ = SDL_SCANCODE_UNKNOWN;
            break;
        }
        case SDL_MOUSEWHEEL: {
            int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? e.wheel.y : -e.wheel.y;
            if (notches == 0) break;
            Event ev{Event::Type::Wheel};
            ev.wheel = notches;
            emit(ev, out);
            break;
        }
        case SDL_MOUSEMOTION: {
            // With a button held the window keeps getting moves from beyond its edges.
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window_, &ww, &wh);
            pointerOver_ = e.motion.x >= 0 && e.motion.y >= 0 && e.motion.x < ww && e.motion.y < wh;
            // A pointer that is not held in place can leave while it moves the cursor.
            if (!pointerOver_) letGo();
            if (byMotion_)
                moveBy(e.motion.xrel, e.motion.yrel, out);
            else
                moveTo(e.motion.x, e.motion.y, out);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            int button = e.button.button == SDL_BUTTON_LEFT    ? 0
                         : e.button.button == SDL_BUTTON_RIGHT ? 1
                                                               : -1;
            if (button < 0) break;
            // Following by motion, the click is where the program's cursor is.
            if (!byMotion_) moveTo(e.button.x, e.button.y, out);
            buttons_.button(static_cast<uint8_t>(button), e.type == SDL_MOUSEBUTTONDOWN, clock(),
                            out);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    if (!fullscreen() && !(SDL_GetWindowFlags(window_) &
                                           (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)))
                        SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
                    if (byMotion_) {
                        // The cursor stays on its pixel of the monitor, wherever that lies now.
                        Sizes z = sizes();
                        Point w = windowPoint(lastMouseX_, lastMouseY_, z.ww, z.wh, z.dw, z.dh);
                        cursorX_ = w.x;
                        cursorY_ = w.y;
                    }
                    draw();
                    SDL_RenderPresent(renderer_);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                    draw();
                    SDL_RenderPresent(renderer_);
                    break;
                case SDL_WINDOWEVENT_ENTER:
                    // Back over the window, the pointer is the mouse again.
                    pointerOver_ = true;
                    pushes_ = 0;
                    pushedSinceMove_ = false;
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    pointerOver_ = false;
                    letGo();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // Switching to another window frees a pointer held in place.
                    letGo();
                    releaseKeys(out);
                    buttons_.releaseAll(out);
                    break;
                default:
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
            markStale(0, textureH_);
            draw();
            SDL_RenderPresent(renderer_);
            break;
        case SDL_RENDER_DEVICE_RESET:
            // Every texture is gone: build them again from the last frame.
            if (scaled_) SDL_DestroyTexture(scaled_);
            if (texture_) SDL_DestroyTexture(texture_);
            scaled_ = texture_ = nullptr;
            textureW_ = textureH_ = scaledW_ = scaledH_ = 0;
            uploadRows(0, lastFrame_.height);
            draw();
            SDL_RenderPresent(renderer_);
            break;
        default:
            break;
    }
}

void WindowHost::releaseKeys(std::vector<Event>& out) {
    // Keys held while the window loses the focus would never be let go either.
    for (const HeldKey& k : heldKeys_) {
        Event ev{Event::Type::KeyRelease};
        ev.ch = k.key.ch;
        ev.scan = k.key.scan;
        emit(ev, out);
    }
    heldKeys_.clear();
    textKey_ = SDL_SCANCODE_UNKNOWN;
}

void WindowHost::movePointer(int x, int y, bool heldBack) {
    // Outside the window the pointer is the desktop's.
    if (!pointerOver_) return;
    if (heldBack) {
        pushedSinceMove_ = true;
        if (++pushes_ > kPushesToLeave) {
            letGo();
            return;
        }
    } else {
        pushes_ = 0;
    }
    if (canWarp_) warpTo(x, y);
    // (The warp may just have shown that the pointer does not go where it is sent.)
    if (!canWarp_) followByMotion(x, y);
}

WindowHost::Sizes WindowHost::sizes() const {
    Sizes z;
    SDL_GetWindowSize(window_, &z.ww, &z.wh);
    if (SDL_GetRendererOutputSize(renderer_, &z.dw, &z.dh) != 0) z.dw = z.ww, z.dh = z.wh;
    return z;
}

void WindowHost::warpTo(int x, int y) {
    Sizes z = sizes();
    Point w = windowPoint(x, y, z.ww, z.wh, z.dw, z.dh);
    Point p = monitorPixel(w.x, w.y, z.ww, z.wh, z.dw, z.dh);
    // The motion the warp causes lands on the pixel the PC knows already: no event.
    lastMouseX_ = p.x;
    lastMouseY_ = p.y;
    SDL_WarpMouseInWindow(window_, w.x, w.y);
    if (checkWarps_) checkWarp(w);
}

void WindowHost::checkWarp(Point w) {
    // The X server has done the warp by the time it answers where the pointer is.
    int wx = 0, wy = 0, gx = 0, gy = 0;
    SDL_GetWindowPosition(window_, &wx, &wy);
    SDL_GetGlobalMouseState(&gx, &gy);
    bool arrived =
        std::abs(gx - (wx + w.x)) <= kWarpSlack && std::abs(gy - (wy + w.y)) <= kWarpSlack;
    missedWarps_ = arrived ? 0 : missedWarps_ + 1;
    if (missedWarps_ >= kMissedWarps) canWarp_ = false;
}

void WindowHost::followByMotion(int x, int y) {
    // Over the text screen the program draws no cursor and the pointer is the only one shown:
    // it stays the mouse, and its next motion brings the mouse back under it.
    if (!pointerHidden_) return;
    Sizes z = sizes();
    Point w = windowPoint(x, y, z.ww, z.wh, z.dw, z.dh);
    Point p = monitorPixel(w.x, w.y, z.ww, z.wh, z.dw, z.dh);
    lastMouseX_ = p.x;
    lastMouseY_ = p.y;
    cursorX_ = w.x;
    cursorY_ = w.y;
    if (byMotion_) return;
    byMotion_ = true;
    // Held in place, the pointer can neither leave the window nor stop at the edge of the
    // screen while the cursor still has a way to go. Where it cannot be held, its motion moves
    // the cursor all the same.
    locked_ = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
}

void WindowHost::moveBy(int dx, int dy, std::vector<Event>& out) {
    Sizes z = sizes();
    if (z.ww <= 0 || z.wh <= 0 || z.dw <= 0 || z.dh <= 0) return;
    cursorX_ += dx;
    cursorY_ += dy;
    // Beyond the picture the cursor stops at its edge, and pushing on there for a while lets
    // the pointer go, as crossing the window's edge does when the pointer is the mouse.
    Rect r = pictureRect(z.dw, z.dh);
    auto beyond = [](long point, long points, long pixels, int from, int size) {
        long n = point * pixels;
        long px = n >= 0 ? n / points : -((-n + points - 1) / points);
        return px < from || px >= from + size;
    };
    bool beyondX = beyond(cursorX_, z.ww, z.dw, r.x, r.w);
    bool beyondY = beyond(cursorY_, z.wh, z.dh, r.y, r.h);
    if (beyondX || beyondY) {
        Point p = monitorPixel(cursorX_, cursorY_, z.ww, z.wh, z.dw, z.dh);
        Point edge = windowPoint(p.x, p.y, z.ww, z.wh, z.dw, z.dh);
        if (beyondX) cursorX_ = edge.x;
        if (beyondY) cursorY_ = edge.y;
        pushedSinceMove_ = true;
        if (++pushes_ > kPushesToLeave) {
            letGo();
            return;
        }
    }
    moveTo(cursorX_, cursorY_, out);
}

void WindowHost::letGo() {
    if (!byMotion_) return;
    byMotion_ = false;
    if (locked_) SDL_SetRelativeMouseMode(SDL_FALSE);
    locked_ = false;
}

void WindowHost::moveTo(int windowX, int windowY, std::vector<Event>& out) {
    Sizes z = sizes();
    Point p = monitorPixel(windowX, windowY, z.ww, z.wh, z.dw, z.dh);
    // Several points of the window lie on one monitor pixel; the driver sees pixel steps.
    if (p.x == lastMouseX_ && p.y == lastMouseY_) return;
    // A move the range did not hold back ends a push against its edge.
    if (!pushedSinceMove_) pushes_ = 0;
    pushedSinceMove_ = false;
    lastMouseX_ = p.x;
    lastMouseY_ = p.y;
    Event ev{Event::Type::MouseMove};
    ev.x = p.x;
    ev.y = p.y;
    emit(ev, out);
}

void WindowHost::present(const Frame& frame) {
    const auto w = static_cast<size_t>(std::max(frame.width, 0));
    const int h = std::max(frame.height, 0);
    if (frame.pixels.size() != w * static_cast<size_t>(h)) return;
    int top = 0, bottom = h;
    if (texture_ && frame.width == lastFrame_.width && frame.height == lastFrame_.height) {
        // Only the rows that changed go to the texture (a blinking cursor is two rows of one
        // cell); a frame that looks as before is not drawn at all.
        auto differs = [&](int y) {
            return std::memcmp(frame.pixels.data() + y * w, lastFrame_.pixels.data() + y * w,
                               w * 4) != 0;
        };
        while (top < h && !differs(top)) ++top;
        if (top == h) return;
        while (!differs(bottom - 1)) --bottom;
        std::copy(frame.pixels.begin() + top * w, frame.pixels.begin() + bottom * w,
                  lastFrame_.pixels.begin() + top * w);
    } else {
        lastFrame_.width = frame.width;
        lastFrame_.height = frame.height;
        lastFrame_.pixels = frame.pixels;
    }
    uploadRows(top, bottom);
    draw(top, bottom);
    SDL_RenderPresent(renderer_);
    // In graphics modes the programs draw their own mouse cursor, and that is the only pointer
    // over the window; over the text screen, where none is drawn, the host's pointer shows.
    bool hide = frame.width == kMonitorWidth;
    if (hide != pointerHidden_) {
        if (!hide) letGo();
        SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
        pointerHidden_ = hide;
    }
}

void WindowHost::markStale(int top, int bottom) {
    staleTop_ = std::max(std::min(staleTop_, top), 0);
    staleBottom_ = std::min(std::max(staleBottom_, bottom), textureH_);
}

void WindowHost::uploadRows(int top, int bottom) {
    const Frame& f = lastFrame_;
    if (f.width <= 0 || f.height <= 0 ||
        f.pixels.size() != static_cast<size_t>(f.width) * static_cast<size_t>(f.height))
        return;
    if (!texture_ || textureW_ != f.width || textureH_ != f.height) {
        top = 0;
        bottom = f.height;
        if (texture_) SDL_DestroyTexture(texture_);
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, f.width, f.height);
        if (!texture_) return;
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        // The frame is opaque: copied, not blended (blending costs a read of every pixel of
        // the window on a renderer without a graphics card).
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        textureW_ = f.width;
        textureH_ = f.height;
        staleTop_ = kNoRows;  // rows of the old size mean nothing now
        staleBottom_ = 0;
    }
    SDL_Rect rows{0, top, f.width, bottom - top};
    SDL_UpdateTexture(texture_, &rows, f.pixels.data() + static_cast<size_t>(top) * f.width,
                      f.width * 4);
    markStale(top, bottom);
}

void WindowHost::draw(int top, int bottom) {
    int dw = 0, dh = 0;
    if (SDL_GetRendererOutputSize(renderer_, &dw, &dh) != 0) return;
    // Only rows [top, bottom) of the frame changed; the window's pixels are still those of the
    // last frame only with the software renderer, and only until the window changes.
    bool rowsOnly =
        software_ && intact_ && (top > 0 || bottom < textureH_) && dw == drawnW_ && dh == drawnH_;
    drawnW_ = dw;
    drawnH_ = dh;
    Rect area = pictureRect(dw, dh);
    SDL_Rect dst{area.x, area.y, area.w, area.h};
    SDL_Texture* source = texture_;
    if (texture_) {
        Prescale p = prescaleFor(textureW_, textureH_, area);
        SDL_RendererInfo ri{};
        SDL_GetRendererInfo(renderer_, &ri);
        int sw = textureW_ * p.x, sh = textureH_ * p.y;
        bool fits = (ri.max_texture_width == 0 || sw <= ri.max_texture_width) &&
                    (ri.max_texture_height == 0 || sh <= ri.max_texture_height);
        if (!p.exact && targets_ && fits) {
            if (!scaled_ || scaledW_ != sw || scaledH_ != sh) {
                if (scaled_) SDL_DestroyTexture(scaled_);
                scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_TARGET, sw, sh);
                scaledW_ = sw;
                scaledH_ = sh;
                markStale(0, textureH_);
                if (scaled_) {
                    SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
                    SDL_SetTextureBlendMode(scaled_, SDL_BLENDMODE_NONE);
                }
            }
            if (scaled_ && staleTop_ < staleBottom_) {
                // Whole factors first, with hard pixel edges, for the rows that changed; the
                // smooth step comes after.
                if (SDL_SetRenderTarget(renderer_, scaled_) == 0) {
                    int n = staleBottom_ - staleTop_;
                    SDL_Rect from{0, staleTop_, textureW_, n};
                    SDL_Rect to{0, staleTop_ * p.y, sw, n * p.y};
                    SDL_RenderCopy(renderer_, texture_, &from, &to);
                    SDL_SetRenderTarget(renderer_, nullptr);
                    staleTop_ = kNoRows;
                    staleBottom_ = 0;
                }
            }
            if (scaled_ && staleTop_ >= staleBottom_) source = scaled_;
        }
    }
    if (rowsOnly && source && top < bottom) {
        // The band of the source that holds the changed rows, widened to whole periods of the
        // scaling (so many source rows to so many window rows): each period is scaled from its
        // own rows alone, so the band comes out as it does in the whole picture.
        int sourceH = 0, sourceW = 0;
        SDL_QueryTexture(source, nullptr, nullptr, &sourceW, &sourceH);
        int rowScale = sourceH / std::max(textureH_, 1);
        int g = std::gcd(sourceH, area.h);
        int sp = sourceH / g, dp = area.h / g;
        int s0 = top * rowScale / sp * sp;
        int s1 = std::min((bottom * rowScale + sp - 1) / sp * sp, sourceH);
        SDL_Rect from{0, s0, sourceW, s1 - s0};
        SDL_Rect to{area.x, area.y + s0 / sp * dp, area.w, (s1 - s0) / sp * dp};
        SDL_RenderCopy(renderer_, source, &from, &to);
        return;
    }
    // The black borders; a picture that fills the window covers everything anyway.
    if (!source || area.w != dw || area.h != dh) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    if (source) SDL_RenderCopy(renderer_, source, nullptr, &dst);
    intact_ = source != nullptr;
}

bool WindowHost::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void WindowHost::toggleFullscreen() {
    SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    draw();
    SDL_RenderPresent(renderer_);
}

void WindowHost::screenshot() {
    namespace fs = std::filesystem;
    fs::path dir = screenshots_.empty() ? platform::settings::defaultScreenshotFolder()
                                        : fs::path(screenshots_);
    std::error_code ec;
    fs::create_directories(dir, ec);
    ScreenshotResult r = saveScreenshot(lastFrame_, dir, std::time(nullptr), program_);
    if (r.error.empty()) {
        std::fprintf(stderr, "%s: screenshot %s\n", program_.c_str(), r.path.c_str());
        notice("screenshot " + r.path.filename().string());
    } else {
        std::fprintf(stderr, "%s: no screenshot: %s\n", program_.c_str(), r.error.c_str());
        notice("no screenshot: " + r.error);
    }
}

std::vector<uint32_t> WindowHost::readWindow(int& width, int& height, bool redraw) {
    width = height = 0;
    int dw = 0, dh = 0;
    if (SDL_GetRendererOutputSize(renderer_, &dw, &dh) != 0) return {};
    if (redraw || !software_) draw();
    std::vector<uint32_t> pixels(static_cast<size_t>(dw) * static_cast<size_t>(dh));
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), dw * 4) !=
        0)
        return {};
    if (redraw || !software_) SDL_RenderPresent(renderer_);
    width = dw;
    height = dh;
    return pixels;
}

}  // namespace sdl

std::unique_ptr<Host> openWindowHost(const platform::Options& options,
                                     const platform::ProgramInfo& info) {
    using sdl::WindowHost;
    std::string error;
    auto h = WindowHost::create(options, info, error);
    if (!h) {
        std::fprintf(stderr, "%s: cannot open the window: %s\n", info.name, error.c_str());
        // Whatever SDL set up before the failure goes again.
        SDL_Quit();
        sdl::releaseQuitSignals();
    }
    return h;
}

}  // namespace host
