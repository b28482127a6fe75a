// The emulated PC: one object owns every device (the adapter, the graphics library's state,
// DOS, the keyboard, the mouse driver, the console and the run times of the examples, the
// sound device) and powers them on in a known state. While it lives, the programs' free
// functions (vga::out16, dos::open, gfx::bar, ...) reach its devices; a device used with no PC
// powered on ends the process (platform::noDevice). One PC at a time; a new one starts clean.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/core/runtime.h"
#include "platform/dos/dos_system.h"
#include "platform/sound/sound.h"

namespace vga {
class Adapter;
}
namespace keyboard {
class Buffer;
}
namespace mouse {
class Driver;
}
namespace gfx::detail {
struct GraphState;
}
namespace console {
struct State;
}
namespace basic {
struct State;
}
namespace crt::detail {
struct Output;
}

namespace platform {

struct PcOptions {
    std::filesystem::path driveC;  // drive C: and the current directory
    // Writes go to an overlay folder and drive C:'s folder stays unchanged (dos_overlay.h):
    // `driveCWrites`, or the default one when it is empty.
    bool writeOverlay = false;
    std::filesystem::path driveCWrites;
    // Receives LPT1's output, in the form its name asks for (platform/dos/printer.h); empty:
    // nothing keeps it.
    std::filesystem::path printer;
    bool printerMakesFolder = false;  // the printer file's folder is made with the first printout
    bool mouse = true;                // a mouse driver is installed
    // Where the sound device plays (the host's audio); nullptr: there is no sound device.
    sound::AudioSink* audio = nullptr;
    uint32_t heapBudget = dos::Heap::kDefaultBudget;
};

class Pc {
  public:
    // `clock` is the machine's time and poll points; it must outlive the PC.
    Pc(Runtime& clock, const PcOptions& options);
    ~Pc();
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;

    Runtime& clock() { return clock_; }
    vga::Adapter& adapter() { return *adapter_; }
    keyboard::Buffer& keys() { return *keys_; }
    mouse::Driver& mouse() { return *mouse_; }
    dos::System& dos() { return *dos_; }

    // Switches the sound device off (playback stopped, module released) before the host's
    // audio output closes; the program has ended.
    void stopSound();

  private:
    Runtime& clock_;
    std::unique_ptr<vga::Adapter> adapter_;
    std::unique_ptr<gfx::detail::GraphState> gfx_;
    std::unique_ptr<dos::System> dos_;
    std::unique_ptr<keyboard::Buffer> keys_;
    std::unique_ptr<mouse::Driver> mouse_;
    std::unique_ptr<console::State> console_;
    std::unique_ptr<basic::State> basic_;
    std::unique_ptr<crt::detail::Output> crt_;
    sound::PlayerDevice player_;
};

}  // namespace platform
