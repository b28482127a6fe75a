// The emulated PC for tests of devices and program parts: every device powered on through the
// machine's one owner, on a manual clock that keeps what the program writes to the console.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/runtime.h"
#include "platform/machine/pc.h"

namespace qt_test {

// A manual clock (polls advance it by `pollStep`) that keeps the console output. A test can
// watch or act at every poll point and every delay (a user letting go of a button, the palette
// at each wait of a fade): the hooks run before the clock moves on.
class CaptureRuntime : public platform::ManualRuntime {
  public:
    void consoleOutput(std::string_view bytes) override { out += bytes; }
    void poll(platform::PollKind kind) override {
        if (onPoll) onPoll(kind);
        ManualRuntime::poll(kind);
    }
    void delay(platform::Micros us) override {
        if (onDelay) onDelay(us);
        ManualRuntime::delay(us);
    }
    std::string out;
    std::function<void(platform::PollKind)> onPoll;
    std::function<void(platform::Micros)> onDelay;
};

class TestPc {
  public:
    explicit TestPc(const platform::PcOptions& options = {}) : pc(clock, options) {}
    // A PC whose drive C: is `driveC`.
    explicit TestPc(const std::filesystem::path& driveC) : pc(clock, withDrive(driveC)) {}

    vga::Adapter& adapter() { return pc.adapter(); }
    keyboard::Buffer& keys() { return pc.keys(); }
    mouse::Driver& mouse() { return pc.mouse(); }
    dos::System& dos() { return pc.dos(); }

    CaptureRuntime clock;
    platform::Pc pc;

  private:
    static platform::PcOptions withDrive(const std::filesystem::path& driveC) {
        platform::PcOptions o;
        o.driveC = driveC;
        return o;
    }
};

}  // namespace qt_test
