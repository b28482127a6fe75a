// The machine's side that faces its host: input events, the pointer, frames, the text screen,
// the console stream and what is said to the user outside the emulated screen.
#include <algorithm>
#include <iostream>

#include "platform/console/crt_runtime.h"
#include "platform/core/cp437.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"
#include "platform/machine/snapshot.h"
#include "platform/vga/vga_adapter.h"

namespace platform {

void Machine::report(std::string_view utf8) {
    *errorStream_ << program_ << ": " << utf8 << "\n";
    host_.notice(utf8);
}

void Machine::windowTitle(std::string_view cp437) {
    host_.setTitle(cp437::toUtf8(cp437));
}

void Machine::standardError(std::string_view cp437) {
    *errorStream_ << cp437::toUtf8(cp437) << "\n";
}

std::string Machine::snapshot(const std::string& name) {
    return writeSnapshot(options_.snapshots, name, adapter(), now());
}

void Machine::pumpHostEvents() {
    events_.clear();
    host_.pollEvents(events_);
    keyboard::Buffer& keys = pc_.keys();
    mouse::Driver& mouse = pc_.mouse();
    for (const Event& e : events_) {
        switch (e.type) {
            case Event::Type::Key:
                // A key the full buffer refuses (the PC beeps) never reached the program.
                if (keys.push({e.ch, e.scan}))
                    recorder_.record(script::describe({e.ch, e.scan}), now());
                if (e.down) keys.hold({e.ch, e.scan}, now());
                break;
            case Event::Type::KeyRelease:
                keys.release({e.ch, e.scan});
                break;
            case Event::Type::Wheel:
                mouse.turnWheel(e.wheel);
                if (mouse.wheelOn()) recorder_.record("wheel " + std::to_string(e.wheel), now());
                break;
            case Event::Type::MouseMove: {
                // The monitor shows video memory from the display start on: the driver works in
                // video rows.
                int row0 = pointerRow0();
                int y = e.y + row0;
                uint16_t oldX = mouse.x(), oldY = mouse.y();
                mouse.moveTo(e.x, y);
                // A move that leaves the driver where it was (at the edge of its range) is none.
                if (mouse.x() != oldX || mouse.y() != oldY)
                    recorder_.record(
                        "mouse " + std::to_string(mouse.x()) + " " + std::to_string(mouse.y()),
                        now());
                // Held back by the range: the host's pointer goes where the cursor stays.
                if (mouse.installed && (mouse.x() != e.x || mouse.y() != y))
                    host_.movePointer(mouse.x(), mouse.y() - row0, true);
                break;
            }
            case Event::Type::MouseButton:
                mouse.setButton(e.button, e.down);
                recorder_.record(
                    std::string(e.down ? "down " : "up ") + (e.button ? "right" : "left"), now());
                break;
            case Event::Type::Quit:
                recorder_.record("quit", now());
                throw PowerOff{e.signal};
        }
        work();
    }
}

int Machine::pointerRow0() {
    vga::Adapter& a = adapter();
    return a.mode() == vga::Mode::Planar16 ? a.displayStart() / 80 : 0;
}

void Machine::followProgramMouse() {
    mouse::Driver& mouse = pc_.mouse();
    if (!mouse.movedByProgram) return;
    mouse.movedByProgram = false;
    if (mouse.installed) host_.movePointer(mouse.x(), mouse.y() - pointerRow0(), false);
}

void Machine::consoleOutput(std::string_view bytes) {
    if (host_.takesTeletype()) host_.teletype(bytes);
}

void Machine::presentText() {
    vga::Adapter& a = adapter();
    if (!host_.showsText() || a.mode() != vga::Mode::Text80x25) return;
    frameGeneration_ = a.generation();
    host_.presentText(a.text(), a.cursorRow(), a.cursorCol());
}

void Machine::flushOutput() {
    crt::flush();
    host_.flush();
}

void Machine::presentIfDue() {
    if (virtualClock_) return;  // headless: snapshots render on demand
    Micros t = now();
    if (t < nextFrame_) return;
    vga::Adapter& a = adapter();
    if (host_.showsText()) {
        if (a.mode() != vga::Mode::Text80x25 || a.generation() == frameGeneration_) return;
        presentText();
        nextFrame_ = t + host_.refreshPeriod();
        return;
    }
    if (!a.needsFrame(frameGeneration_, lastFrameTime_, t)) return;
    a.renderSince(frame_, t, frameGeneration_, lastFrameTime_);
    frameGeneration_ = a.generation();
    lastFrameTime_ = t;
    host_.present(frame_);
    // A host that takes long to show a frame (a busy machine, a large window without a
    // graphics card) gets it less often: the program keeps at least half a frame's time of its
    // own between two, and its waits keep their deadlines; frames are dropped, time is not
    // stretched.
    Micros period = std::min(a.refreshPeriod(), host_.refreshPeriod());
    nextFrame_ = std::max(t + period, now() + period / 2);
}

}  // namespace platform
