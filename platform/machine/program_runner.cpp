#include "platform/machine/program_runner.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "platform/console/console.h"
#include "platform/dos/dos_overlay.h"
#include "platform/machine/machine.h"
#include "platform/machine/run_end.h"
#include "platform/machine/settings.h"
#include "platform/vga/vga_adapter.h"

namespace platform {
namespace {

// The program's error report on its screen, and on standard error: the screen may be a
// graphics screen with every colour black, or nobody's.
void reportRunError(const ProgramInfo& info, const RunError& e, std::ostream& err) {
    // A report drawn into a graphics screen may not be seen (the reader fades every colour to
    // black first): the report goes to the text screen, as the DOS prompt would show it after.
    if (vga::adapter().mode() != vga::Mode::Text80x25) console::setVideoMode(3);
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
    err << info.name << ": " << buf << "\n";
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

// Why a file the run will write cannot be written, or empty. Nothing is created here: a
// printer file, for one, appears only when something is printed.
std::string outputFileProblem(const char* option, const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p(path);
    if (fs::is_directory(p, ec)) return option + (" " + path) + " is a folder, not a file";
    fs::path folder = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    if (!fs::is_directory(folder, ec))
        return option + (" " + path) + ": the folder " + folder.string() + " does not exist";
    const fs::path& target = fs::exists(p, ec) ? p : folder;
    if (::access(target.c_str(), W_OK) != 0)
        return option + (" " + path) + ": " + std::strerror(errno);
    return {};
}

// The files and folders the options name, checked before the program starts: a run must not
// lose its output silently at its end.
std::string checkOutputFiles(const Options& o) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!o.script.empty() && fs::is_directory(o.script, ec))
        return "--script " + o.script + " is a folder, not a script";
    if (!fs::is_directory(o.snapshots, ec))
        return "--snapshots " + o.snapshots + " is not a folder";
    if (!o.wav.empty())
        if (auto p = outputFileProblem("--wav", o.wav); !p.empty()) return p;
    if (!o.printer.empty())
        if (auto p = outputFileProblem("--printer", o.printer); !p.empty()) return p;
    if (!o.record.empty() && !o.script.empty() &&
        (fs::weakly_canonical(o.record, ec) == fs::weakly_canonical(o.script, ec) ||
         fs::equivalent(o.record, o.script, ec)))
        return "--record " + o.record + " would overwrite the script it plays";
    return {};
}

// How the program ended, and whether the PC was switched off (then no window waits).
struct Ending {
    int status = 0;
    bool poweredOff = false;
};

Ending runProgram(const ProgramInfo& info, Machine& m, std::ostream& err) {
    Ending end;
    try {
        try {
            try {
                info.main();
            } catch (const ProgramExit& e) {
                end.status = e.status;
            }
            // What the program wrote goes out before its status counts: output that cannot be
            // written ends it with the run time's error, as a failed write during the run does.
            m.flushOutput();
        } catch (const RunError& e) {
            reportRunError(info, e, err);
            end.status = e.code;
        }
    } catch (const ProgramExit& e) {
        end.status = e.status;
    } catch (const PowerOff& e) {
        // A signal ends the program with the shell's convention.
        end.status = e.signal ? 128 + e.signal : 0;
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
                                   std::ostream& out, std::ostream& err, bool userSettings) {
    ProgramHelp help{info.description ? info.description : "", info.keys ? info.keys : "",
                     info.prepare ? "[FOLDER]" : ""};
    ParsedOptions parsed = parseOptions(args, info.name, help);
    if (parsed.exitStatus) {
        (*parsed.exitStatus == 0 ? out : err) << parsed.message;
        return *parsed.exitStatus;
    }
    RunPlan plan{parsed.options, std::nullopt};
    Options& o = plan.options;
    // Headless runs read no settings: their scripts and snapshots come out the same for
    // everyone.
    if (userSettings && !o.headless) {
        bool printerGiven = !o.printer.empty();
        std::vector<std::string> errors;
        settings::load(o, errors);
        o.userSettings = true;
        for (const std::string& e : errors) err << e << "\n";
        // A printer the settings name that cannot take the printout is dropped, not fatal: the
        // program still starts.
        if (!printerGiven && !o.printer.empty())
            if (auto p = outputFileProblem("printer", o.printer); !p.empty()) {
                err << settings::settingsFile().string() << ": " << p << "; printing to none\n";
                o.printer.clear();
            }
    }
    if (!o.folder.empty() && !info.prepare) {
        err << info.name << ": unknown option '" << o.folder << "'\nTry '" << info.name
            << " --help' for the options.\n";
        return 1;
    }
    if (info.prepare) info.prepare(plan, err);
    if (auto problem = checkOutputFiles(o); !problem.empty()) {
        err << info.name << ": " << problem << "\n";
        return 1;
    }
    if (!o.script.empty()) {
        auto steps = loadScript(o.script, info, err);
        if (auto* status = std::get_if<int>(&steps)) return *status;
        plan.script = std::move(std::get<std::vector<script::Step>>(steps));
    }
    if (!std::filesystem::is_directory(o.driveC)) {
        err << info.name << ": --drive-c " << o.driveC << " is not a folder\n";
        return 1;
    }
    if (auto w = dos::writesFolderFor(o.driveC, o.driveCWrites); !w.error.empty()) {
        err << info.name << ": " << w.error << "\n";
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
    m.setErrorStream(err, info.name);
    if (plan.script) m.loadScript(*plan.script);
    Ending end = runProgram(info, m, err);
    finish(m, info, end, out, err, holdWindow);
    return end.status;
}

}  // namespace platform
