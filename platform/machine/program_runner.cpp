#include "platform/machine/program_runner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "platform/console/console.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"
#include "platform/vga/vga_adapter.h"

namespace platform {
namespace {

void reportRunError(const ProgramInfo& info, const RunError& e) {
    char buf[96];
    if (info.errorReport == ErrorReport::Basic) {
        std::snprintf(buf, sizeof buf, "Error %u at pgm-ctr: %u", e.code, e.position & 0xFFFF);
        console::writeLn();
        console::writeLn(buf);
    } else {
        std::snprintf(buf, sizeof buf, "Runtime error %u at %04X:%04X.", e.code,
                      (e.position >> 16) & 0xFFFF, e.position & 0xFFFF);
        console::writeLn(buf);
    }
}

// The script of --script, parsed; a message and status 1 when it cannot be read or is bad.
std::variant<std::vector<script::Step>, int> loadScript(const std::string& path,
                                                        const ProgramInfo& info,
                                                        std::ostream& err) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        err << info.name << ": cannot read script " << path << "\n";
        return 1;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    auto parsed = script::parse(ss.str(), path);
    if (!parsed.error.empty()) {
        err << parsed.error << "\n";
        return 1;
    }
    return std::move(parsed.steps);
}

// How the program ended, and whether the PC was switched off (then no window waits).
struct Ending {
    int status = 0;
    bool poweredOff = false;
};

Ending runProgram(const ProgramInfo& info, std::ostream& err) {
    Ending end;
    try {
        try {
            info.main();
        } catch (const RunError& e) {
            reportRunError(info, e);
            end.status = e.code;
        }
    } catch (const ProgramExit& e) {
        end.status = e.status;
    } catch (const PowerOff&) {
        end.status = 0;
        end.poweredOff = true;
    } catch (const ScriptEnded& e) {
        const char* why = e.stdinEnded ? "standard input has ended" : "the script is used up";
        err << info.name << ": " << why << " and the program waits for input; ending it\n";
        end.status = 3;
    }
    return end;
}

void finish(Machine& m, const ProgramInfo& info, const Ending& end, std::ostream& out,
            std::ostream& err, bool holdWindow) {
    m.pc().stopSound();
    m.host().audio().close();
    if (!end.poweredOff && holdWindow) m.holdFinalScreen();
    // A terminal shows the screen as the program left it: its last frame may not have been due.
    m.presentText();
    if (m.options().headless) {
        std::string e = m.snapshot("exit");
        if (!e.empty()) err << info.name << ": " << e << "\n";
    }
    if (info.screenToStdout && m.adapter().mode() == vga::Mode::Text80x25) {
        auto lines = console::screenLines();
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        for (auto& l : lines) out << l << "\n";
    }
    out.flush();
}

}  // namespace

std::variant<RunPlan, int> planRun(const std::vector<std::string>& args, const ProgramInfo& info,
                                   std::ostream& out, std::ostream& err) {
    ParsedOptions parsed = parseOptions(args, info.name);
    if (parsed.exitStatus) {
        (*parsed.exitStatus == 0 ? out : err) << parsed.message;
        return *parsed.exitStatus;
    }
    RunPlan plan{parsed.options, std::nullopt};
    const Options& o = plan.options;
    if (!o.script.empty()) {
        auto steps = loadScript(o.script, info, err);
        if (auto* status = std::get_if<int>(&steps)) return *status;
        plan.script = std::move(std::get<std::vector<script::Step>>(steps));
    }
    if (!std::filesystem::is_directory(o.driveC)) {
        err << info.name << ": --drive-c " << o.driveC << " is not a folder\n";
        return 1;
    }
    if (!o.record.empty()) {
        std::FILE* f = std::fopen(o.record.c_str(), "w");
        if (!f) {
            err << info.name << ": cannot write " << o.record << ": " << std::strerror(errno)
                << "\n";
            return 1;
        }
        std::fclose(f);
    }
    return plan;
}

int runOnHost(const RunPlan& plan, const ProgramInfo& info, Host& host, std::ostream& out,
              std::ostream& err, bool holdWindow) {
    Machine m(plan.options, host);
    if (plan.script) m.loadScript(*plan.script);
    Ending end = runProgram(info, err);
    finish(m, info, end, out, err, holdWindow);
    return end.status;
}

}  // namespace platform
