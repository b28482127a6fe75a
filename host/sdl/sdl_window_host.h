// The window host over SDL: the emulated monitor in an SDL window, the host's keyboard and
// mouse as the PC's, and SDL audio as the sound device.
//
// The window ("PROGRAM – Quelltakt 96") shows the monitor at 4:3 (graphics and text fill the same
// area), by default at the largest whole scale that fits the desktop (--scale N chooses), sharp
// pixels, black borders when the window's shape differs (resized, fullscreen). Alt+Enter
// toggles fullscreen, F12 saves a screenshot into the screenshot folder. The window's size is
// remembered for the next run when the user's settings were read. Closing the window
// switches the PC off: the program ends at once with exit status 0; Ctrl+C in the terminal,
// SIGTERM and SIGHUP do the same with 128 + the signal.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "host/host_interface.h"
#include "host/mouse_buttons.h"
#include "host/sdl/screen_layout.h"
#include "host/sdl/window_host.h"
#include "platform/machine/program_runner.h"

namespace host::sdl {

class WindowHost final : public Host {
  public:
    // The window host for a run, or nullptr (with the reason in `error`) when no window can be
    // opened.
    static std::unique_ptr<WindowHost> create(const platform::Options& options,
                                              const platform::ProgramInfo& info,
                                              std::string& error);
    ~WindowHost() override;
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    bool realTime() const override { return true; }
    Micros clock() override;
    void pollEvents(std::vector<Event>& out) override;
    void waitEvent(Micros timeout) override;
    void present(const Frame& frame) override;
    Micros refreshPeriod() const override { return refreshPeriod_; }
    AudioSink& audio() override { return *audio_; }
    // Shown after the title for a few seconds.
    void notice(std::string_view utf8) override;
    // Replaces the title "PROGRAM – Quelltakt 96" the window opens with.
    void setTitle(std::string_view utf8) override;
    // The title says that the window waits for a key.
    void programEnded() override;
    // The pointer over the window is the mouse: it goes where the program puts the mouse, and
    // back to where the range holds the cursor, while it is over the window. Pushing on
    // against the range for a while lets it go, so that it can leave the window.
    //
    // Where the window system cannot put the pointer anywhere (Wayland; a system whose warps
    // are seen not to arrive; QUELLTAKT96_POINTER=relative), the program's cursor instead
    // moves by the pointer's motion from where the program put it, while the pointer is over
    // the window and the program draws its own cursor; clicks land where that cursor is.
    // Pushing on against the range or the window's edge for a while lets the pointer go there
    // too.
    void movePointer(int x, int y, bool heldBack) override;

    // For tests and the curious: the window, the last frame presented, and the window's
    // picture drawn whole now (0xAARRGGBB, drawable size); with `redraw` false, the pixels the
    // software renderer's window holds as they are (drawn in parts).
    SDL_Window* window() const { return window_; }
    const Frame& lastFrame() const { return lastFrame_; }
    bool fullscreen() const;
    bool softwareRenderer() const { return software_; }
    // The pointer cannot be put where the program moves the mouse; it moves the mouse by its
    // motion instead.
    bool followsByMotion() const { return !canWarp_; }
    std::vector<uint32_t> readWindow(int& width, int& height, bool redraw = true);

  private:
    WindowHost(std::string program);
    void handle(const SDL_Event& e, std::vector<Event>& out);
    void moveTo(int windowX, int windowY, std::vector<Event>& out);
    void emit(const Event& e, std::vector<Event>& out);
    void releaseKeys(std::vector<Event>& out);
    // The window's size in points and its drawable's in pixels.
    struct Sizes {
        int ww = 0, wh = 0, dw = 0, dh = 0;
    };
    Sizes sizes() const;
    void warpTo(int x, int y);
    // Whether the pointer arrived where the last warp sent it (window point `w`).
    void checkWarp(Point w);
    // The program's cursor at monitor pixel (x, y) from now on moves by the pointer's motion.
    void followByMotion(int x, int y);
    void moveBy(int dx, int dy, std::vector<Event>& out);
    // The pointer is the desktop's again, wherever the program's cursor is.
    void letGo();
    // Draws the picture into the window; with the software renderer, only frame rows
    // [top, bottom) when nothing else changed since the last drawing.
    void draw(int top = 0, int bottom = kNoRows);
    void uploadRows(int top, int bottom);
    void markStale(int top, int bottom);
    void toggleFullscreen();
    void screenshot();

    std::string program_;
    std::string screenshots_;  // the folder for F12; empty: the default one
    // The window's size outside fullscreen, remembered for the next run when `rememberSize_`.
    int windowedW_ = 0, windowedH_ = 0;
    bool rememberSize_ = false;
    std::string title_;       // what the title says without a notice
    Micros noticeUntil_ = 0;  // when a notice in the title goes again (0: none shown)
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;  // the frame, unscaled
    SDL_Texture* scaled_ = nullptr;   // the frame blown up by whole factors, when needed
    int textureW_ = 0, textureH_ = 0;
    int scaledW_ = 0, scaledH_ = 0;
    // Rows [staleTop_, staleBottom_) of the frame are not yet in `scaled_`.
    static constexpr int kNoRows = 1 << 30;
    int staleTop_ = kNoRows, staleBottom_ = 0;
    bool targets_ = false;   // the renderer can draw into textures
    bool software_ = false;  // SDL's software renderer: the window keeps its pixels
    bool intact_ = false;    // the window shows the last picture drawn whole
    int drawnW_ = 0, drawnH_ = 0;
    Frame lastFrame_;
    std::unique_ptr<AudioSink> audio_;
    Micros refreshPeriod_ = 16667;
    Micros start_ = 0;
    Micros lastPump_ = 0;
    bool pumpNow_ = true;
    bool nativeWait_ = false;  // SDL_WaitEventTimeout sleeps in the window system
    // Text input right after a key-down that already made a keystroke (or was the host's own
    // key) belongs to that key and is dropped.
    bool dropText_ = false;
    bool pointerHidden_ = false;
    int lastMouseX_ = -1, lastMouseY_ = -1;
    MouseButtons buttons_;
    // Keys held down (by the window system's scan code), with the keystroke each one gave,
    // so that letting go of one can be told to the PC. A key whose keystroke comes as text
    // input waits in `textKey_` for it.
    struct HeldKey {
        SDL_Scancode code;
        keyboard::Keystroke key;
    };
    std::vector<HeldKey> heldKeys_;
    SDL_Scancode textKey_ = SDL_SCANCODE_UNKNOWN;
    // Moves of the pointer that the mouse's range held back, one after another.
    bool pointerOver_ = false;  // the pointer is over the window
    int pushes_ = 0;
    bool pushedSinceMove_ = false;
    // Whether the window system puts the pointer where the program moves the mouse; on X11
    // each warp is checked, and warps that keep missing switch to following by motion.
    bool canWarp_ = true;
    bool checkWarps_ = false;
    int missedWarps_ = 0;
    // Following by motion: the program put its cursor where the pointer could not go, and
    // until the pointer is let go the cursor moves by the pointer's motion from there.
    // `locked_`: SDL's relative mode holds the pointer in place meanwhile.
    bool byMotion_ = false;
    bool locked_ = false;
    int cursorX_ = 0, cursorY_ = 0;  // the program's cursor, in window points
};

}  // namespace host::sdl
