// An idle program in the window costs next to no CPU: a program that polls the keyboard (and in
// graphics the mouse) "without pause", as the reader's menu and viewer loops do, runs for 10
// seconds of real time through the window host (SDL's offscreen video and dummy audio drivers
// unless the environment chooses others), and the process's CPU time (user + system, start-up
// included) is reported as a share of one core. The goal is below 1 %; a plain spin would use
// 100 %. Three screens: text with the cursor switched off, graphics, and text with the blinking
// cursor (8.75 changes a second, each of which draws only the cursor's cell again).
// QT_IDLE_SECONDS sets another duration.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "host/launcher/launcher.h"
#include "host/sdl/window_host.h"
#include "platform/core/runtime.h"
#include "platform/gfx/graph.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/machine/program_runner.h"
#include "platform/vga/vga_adapter.h"

namespace {

enum Screen : int64_t { kTextNoCursor, kGraphics, kTextBlinkingCursor };
const char* const kScreenNames[] = {"text screen, no cursor", "graphics screen",
                                    "text screen, blinking cursor"};

platform::Micros g_duration = 10'000'000;
Screen g_screen = kTextNoCursor;
uint64_t g_polls = 0;

void pollingProgram() {
    if (g_screen == kTextNoCursor) vga::out16(0x3D4, 0x200A);  // cursor start: bit 5 hides it
    if (g_screen == kGraphics) {
        gfx::registerBgiDriver(gfx::egaVgaDriver());
        int driver = gfx::VGA, mode = gfx::VGAHi;
        gfx::initGraph(driver, mode, "");
        mouse::reset();
    }
    platform::Micros end = platform::runtime().now() + g_duration;
    while (platform::runtime().now() < end) {
        if (keyboard::keyPressed()) keyboard::readKey();
        if (g_screen == kGraphics) mouse::buttonState();
        ++g_polls;
    }
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// The window the launcher opens for these options, or nullptr.
std::unique_ptr<platform::Host> openWindow(const std::vector<std::string>& args,
                                           const platform::ProgramInfo& info) {
    std::ostringstream out, err;
    auto planned = platform::planRun(args, info, out, err);
    const auto* plan = std::get_if<platform::RunPlan>(&planned);
    return plan ? host::openWindowHost(plan->options, info) : nullptr;
}

// Arg: a Screen.
void IdlePollingInWindow(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (const char* s = std::getenv("QT_IDLE_SECONDS")) g_duration = std::atoll(s) * 1'000'000;
    g_screen = static_cast<Screen>(state.range(0));
    const std::vector<std::string> args{"--window", "--scale", "1"};
    const platform::ProgramInfo info{"idle", &pollingProgram};
    for (auto _ : state) {
        g_polls = 0;
        double cpu0 = cpuSeconds();
        auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<platform::Host> window = openWindow(args, info);
        if (!window) {
            state.SkipWithError("no window can be opened");
            break;
        }
        auto r = host::runForTest(args, info, std::move(window));
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        double cpu = cpuSeconds() - cpu0;
        if (r.status != 0 || !r.err.empty()) {
            state.SkipWithError(("the program failed: " + r.err).c_str());
            break;
        }
        state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / wall;
        state.counters["polls"] = static_cast<double>(g_polls);
        std::printf("%s: %.2f s of CPU in %.2f s: %.2f %% of one core (goal < 1 %%)\n",
                    kScreenNames[g_screen], cpu, wall, 100.0 * cpu / wall);
    }
}
BENCHMARK(IdlePollingInWindow)
    ->Arg(kTextNoCursor)
    ->Arg(kGraphics)
    ->Arg(kTextBlinkingCursor)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
