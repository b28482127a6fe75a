/*
 * Builds the emulated PC. The constructor creates each device, then makes each the process-wide
 * current one through its namespace's set function, and the destructor unhooks them in exactly the
 * reverse order before clearing the powered-on flag. That file-local flag lets only one PC exist
 * at a time, and a second one aborts the process. systemOptions copies what DOS needs from the PC
 * options and routes DOS's messages to the runtime clock. stopSound may run before destruction,
 * and the destructor calls it again harmlessly.
 */
#include "platform/machine/pc.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/console/basic_runtime.h"
#include "platform/console/console.h"
#include "platform/console/crt_runtime.h"
#include "platform/gfx/gfx_state.h"
#include "platform/gfx/graph.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/vga/vga_adapter.h"

namespace platform {
namespace {

// True from a PC's constructor to its destructor.
bool g_poweredOn = false;

dos::SystemOptions systemOptions(const PcOptions& o, Runtime& clock) {
    dos::SystemOptions s;
    s.driveFolder = o.driveC;
    s.printerFile = o.printer;
    s.heapBudget = o.heapBudget;
    s.printerMakesFolder = o.printerMakesFolder;
    s.messages = &clock;
    s.writeOverlay = o.writeOverlay;
    s.writesFolder = o.driveCWrites;
    return s;
}

}  // namespace

Pc::Pc(Runtime& clock, const PcOptions& options)
    : clock_(clock),
      adapter_(std::make_unique<vga::Adapter>()),  // the BIOS leaves text mode 3
      gfx_(std::make_unique<gfx::detail::GraphState>()),
      dos_(std::make_unique<dos::System>(systemOptions(options, clock))),
      keys_(std::make_unique<keyboard::Buffer>()),
      mouse_(std::make_unique<mouse::Driver>()),
      console_(std::make_unique<console::State>()),
      basic_(std::make_unique<basic::State>()),
      crt_(std::make_unique<crt::detail::Output>()),
      player_(sound::makePlayer()) {
    // Checked after the members are built but before any set call, so a running PC's devices are
    // never replaced.
    if (g_poweredOn) {
        std::fputs("internal error: a second machine was powered on while one runs\n", stderr);
        std::abort();
    }
    g_poweredOn = true;
    mouse_->installed = options.mouse;
    setRuntime(&clock_);
    vga::setAdapter(adapter_.get());
    gfx::setState(gfx_.get());
    dos::setSystem(dos_.get());
    keyboard::setBuffer(keys_.get());
    mouse::setDriver(mouse_.get());
    console::setState(console_.get());
    basic::setState(basic_.get());
    crt::setOutput(crt_.get());
    sound::setPlayer(player_.get());
    sound::setAudioSink(options.audio);
    // The player's own texts go to the screen, as a DOS program writes them.
    sound::setMessageSink([](std::string_view cp437) { console::write(cp437); });
}

// Returns at once when already stopped, so the destructor may call it after the host has.
void Pc::stopSound() {
    if (!player_) return;
    // Unhooked before it is freed, so no sound call reaches a destroyed player.
    sound::setPlayer(nullptr);
    player_.reset();
}

Pc::~Pc() {
    dos_->finishPrinter();  // while the clock that takes its notices still runs
    stopSound();
    // Each hook is cleared before the members' destructors free the devices.
    crt::setOutput(nullptr);
    basic::setState(nullptr);
    console::setState(nullptr);
    mouse::setDriver(nullptr);
    keyboard::setBuffer(nullptr);
    dos::setSystem(nullptr);
    gfx::setState(nullptr);
    vga::setAdapter(nullptr);
    setRuntime(nullptr);
    // Cleared last; only now may another PC be built.
    g_poweredOn = false;
}

}  // namespace platform
