// The real machine under the emulated PC, as the machine uses it: a screen to present frames
// on, input events, a clock and an audio sink. The hosts under host/ implement it; the platform
// never knows which one it runs on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/sound/audio_sink.h"
#include "platform/vga/frame.h"

namespace platform {

// Input as the PC sees it. Keys arrive already translated to what the BIOS would deliver:
// `ch` the character (0 for an extended key) and `scan` the scan code.
struct Event {
    enum class Type : uint8_t { Key, MouseMove, MouseButton, Quit, KeyRelease, Wheel };
    Type type = Type::Key;
    uint8_t ch = 0;
    uint8_t scan = 0;
    int x = 0, y = 0;    // MouseMove: pixel of the emulated monitor (before display start)
    uint8_t button = 0;  // MouseButton: 0 left, 1 right
    // MouseButton: pressed. Key: the key stays held down after this keystroke until a
    // KeyRelease with the same ch and scan (false: a keystroke with no key to hold).
    bool down = false;
    int signal = 0;  // Quit: the signal that asked the PC off (0: the window was closed)
    int wheel = 0;   // Wheel: notches, positive towards the user (the text moves up)
};

class Host {
  public:
    virtual ~Host() = default;
    // True when program time is real time (a window); false for the virtual clock.
    virtual bool realTime() const = 0;
    // Microseconds of real time since some fixed start (used when realTime()).
    virtual Micros clock() = 0;
    // Appends the events that arrived since the last call.
    virtual void pollEvents(std::vector<Event>& out) = 0;
    // Blocks until an event arrives or `timeout` microseconds pass (real-time hosts).
    virtual void waitEvent(Micros timeout) = 0;
    // Shows a frame; called only when it changed.
    virtual void present(const vga::Frame& frame) = 0;
    // Refresh period of the display the frames go to.
    virtual Micros refreshPeriod() const { return 16667; }
    virtual sound::AudioSink& audio() = 0;

    // A terminal shows the text screen itself (cells of character and attribute, 80x25)
    // instead of frames, while the program is in text mode.
    virtual bool showsText() const { return false; }
    virtual void presentText(std::span<const uint8_t> cells, int cursorRow, int cursorCol) {
        (void)cells, (void)cursorRow, (void)cursorCol;
    }
    // A pipe takes what the program writes to the console as a stream of code page 437 bytes.
    virtual bool takesTeletype() const { return false; }
    virtual void teletype(std::string_view bytes) { (void)bytes; }
    // A short message for the user about something the program cannot show itself (where a
    // printout or a screenshot went, that it failed): a window shows it in its title for a few
    // seconds. UTF-8.
    virtual void notice(std::string_view utf8) { (void)utf8; }
    // Sends out what the host still holds back of the program's output, at the end of the
    // program; output that cannot be written ends it with the device write fault (160).
    virtual void flush() {}
    // The window's title, when the host has a window.
    virtual void setTitle(std::string_view utf8) { (void)utf8; }
    // The program has ended and its last screen waits for a key: a window says so.
    virtual void programEnded() {}
    // True once no input will ever arrive (standard input of a pipe at its end): a program that
    // then waits for input is ended as when a headless script is used up.
    virtual bool inputEnded() const { return false; }
    // The program moved the mouse to monitor pixel (x, y), or its range held a move of the
    // host's pointer back there (`heldBack`): a host whose pointer is the mouse puts it there
    // too, so that the cursor the user sees is where the next click goes.
    virtual void movePointer(int x, int y, bool heldBack) { (void)x, (void)y, (void)heldBack; }
    // A print job is complete in `file` (a host file): a host without the user's file system
    // (a browser's page) hands it over; the others leave it where it is.
    virtual void printed(const std::filesystem::path& file) { (void)file; }
};

}  // namespace platform
