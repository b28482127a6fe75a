/*
 * Parses the options, and a status from planRun ends the launch at once; otherwise it picks a host
 * and runs the program on it. Outside the browser a window comes first, then a terminal for
 * console programs. When neither is wanted or the terminal cannot be had, the run falls back to
 * headless, and a requested window that cannot open ends with status 1. runForTest plans the same
 * way but captures output in strings and uses either the given host or headless.
 */
#include "host/launcher/launcher.h"

#include <iostream>
#include <sstream>
#include <variant>

#include "host/headless/headless_host.h"
#ifdef __EMSCRIPTEN__
#include "host/web/web_host.h"
#else
#include "host/sdl/window_host.h"
#include "host/terminal/terminal_host.h"
#endif

namespace host {
namespace {

// What kind of host the options ask for.
struct Wanted {
    bool window;
    bool terminal;
};

// For a console program with no flags, window is false and terminal is true. --window forces a
// window even with --headless.
Wanted wanted(const platform::Options& o, const platform::ProgramInfo& info) {
    bool window = o.window || (!o.headless && !info.console);
    bool terminal = !window && !o.headless && info.console;
    return {window, terminal};
}

// The headless host, when no other is available: the run goes on without a window.
std::unique_ptr<platform::Host> fallBackToHeadless(platform::RunPlan& plan,
                                                   const platform::ProgramInfo& info,
                                                   std::ostream& err) {
    // Setting headless on the plan itself tells runOnHost that this run is headless. The notice
    // appears only when a window was wanted.
    platform::Options& o = plan.options;
    if (wanted(o, info).window && !o.headless)
        err << info.name << ": no window available; running headless\n";
    o.headless = true;
    return std::make_unique<HeadlessHost>(o.wav);
}

}  // namespace

int launch(int argc, char** argv, const platform::ProgramInfo& info) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto planned = platform::planRun(args, info, std::cout, std::cerr, true);
    if (auto* status = std::get_if<int>(&planned)) return *status;
    auto& plan = std::get<platform::RunPlan>(planned);
#ifdef __EMSCRIPTEN__
    // In a browser the page is the only screen, console programs included.
    std::unique_ptr<platform::Host> h;
    if (!plan.options.headless) h = openWebHost(plan.options);
#else
    Wanted w = wanted(plan.options, info);
    std::unique_ptr<platform::Host> h;
    // A failed window exits instead of falling back, unlike a failed terminal.
    if (w.window) {
        h = openWindowHost(plan.options, info);
        if (!h) {
            // Running on invisibly would only cost CPU: say so and stop.
            std::cerr << info.name
                      << ": no window can be opened (is there a display?); --headless runs "
                         "without one\n";
            return 1;
        }
    }
    if (!h && w.terminal) h = openTerminalHost(plan.options);
#endif
    // This is also reached in the browser, with --headless or when the web host cannot open.
    if (!h) h = fallBackToHeadless(plan, info, std::cerr);
    return platform::runOnHost(plan, info, *h, std::cout, std::cerr, true);
}

platform::RunResult runForTest(const std::vector<std::string>& args,
                               const platform::ProgramInfo& info) {
    // A null host makes the three-argument form run headless.
    return runForTest(args, info, nullptr);
}

platform::RunResult runForTest(const std::vector<std::string>& args,
                               const platform::ProgramInfo& info,
                               std::unique_ptr<platform::Host> host) {
    std::ostringstream out, err;
    platform::RunResult r;
    auto planned = platform::planRun(args, info, out, err);
    if (auto* status = std::get_if<int>(&planned)) {
        r.status = *status;
    } else {
        auto& plan = std::get<platform::RunPlan>(planned);
        // A host that is given is used as is; only a null one falls back.
        if (!host) host = fallBackToHeadless(plan, info, err);
        r.status = platform::runOnHost(plan, info, *host, out, err, false);
    }
    r.out = out.str();
    r.err = err.str();
    return r;
}

}  // namespace host
