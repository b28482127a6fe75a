#include "platform/machine/options.h"

#include <charconv>

namespace platform {
namespace {

const char* kUsage =
    "Usage: %s [options]\n"
    "\n"
    "  --headless         no window, no audio device, virtual clock\n"
    "  --window           use the window (also for the console programs)\n"
    "  --script FILE      play the input events of FILE\n"
    "  --record FILE      write the user's input events as a script\n"
    "  --snapshots DIR    folder for snapshot files (default: current directory)\n"
    "  --drive-c DIR      folder of drive C: and of the current directory (default: .)\n"
    "  --drive-c-writes DIR  folder for what the program writes to drive C:; the drive\n"
    "                     folder is never changed (default: a folder per drive folder\n"
    "                     under $XDG_STATE_HOME/quelltakt96/overlays); the drive folder\n"
    "                     itself: write into it\n"
    "  --printer FILE     file that receives what is printed on LPT1: FILE.txt text,\n"
    "                     FILE.pdf a PDF document, any other name the raw bytes\n"
    "  --scale N          window scale factor\n"
    "  --fullscreen       start in fullscreen (Alt+Enter toggles)\n"
    "  --mute             no sound\n"
    "  --wav FILE         also write the sound to a WAV file\n"
    "  --no-mouse         start without a mouse driver\n"
    "  --help, --version\n";

}  // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args, const std::string& program) {
    ParsedOptions r;
    Options& o = r.options;
    auto fail = [&](const std::string& msg) {
        r.exitStatus = 1;
        r.message = program + ": " + msg + "\nTry '" + program + " --help' for the options.\n";
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::string value;
        bool hasInlineValue = false;
        if (size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
            hasInlineValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (hasInlineValue) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        struct Flag {
            const char* name;
            bool* target;
        };
        struct Text {
            const char* name;
            std::string* target;
        };
        bool matched = false;
        for (Flag f : {Flag{"--headless", &o.headless},
                       {"--window", &o.window},
                       {"--fullscreen", &o.fullscreen},
                       {"--mute", &o.mute},
                       {"--no-mouse", &o.noMouse}}) {
            if (a == f.name && !hasInlineValue) {
                *f.target = true;
                matched = true;
            }
        }
        for (Text t : {Text{"--script", &o.script},
                       {"--record", &o.record},
                       {"--snapshots", &o.snapshots},
                       {"--drive-c", &o.driveC},
                       {"--drive-c-writes", &o.driveCWrites},
                       {"--printer", &o.printer},
                       {"--wav", &o.wav}}) {
            if (a == t.name) {
                if (!takeValue() || value.empty())
                    return fail(std::string(t.name) + " needs a value");
                *t.target = value;
                matched = true;
            }
        }
        if (a == "--scale") {
            if (!takeValue()) return fail("--scale needs a value");
            int n = 0;
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (ec != std::errc() || p != value.data() + value.size() || n < 1 || n > 16)
                return fail("--scale takes a whole number from 1 to 16");
            o.scale = n;
            matched = true;
        }
        if (a == "--help" || a == "-h") {
            char buf[2048];
            std::snprintf(buf, sizeof buf, kUsage, program.c_str());
            r.exitStatus = 0;
            r.message = buf;
            return r;
        }
        if (a == "--version") {
            r.exitStatus = 0;
            r.message = program + " (Quelltakt 96) " QT_VERSION_TEXT "\n";
            return r;
        }
        if (a == "--drive-c" && matched) o.driveCGiven = true;
        if (!matched && !a.empty() && a[0] != '-' && o.folder.empty()) {
            o.folder = a;  // the launcher refuses it for programs that take no folder
            matched = true;
        }
        if (!matched) return fail("unknown option '" + args[i] + "'");
    }
    if (o.headless && o.window) return fail("--headless and --window exclude each other");
    return r;
}

}  // namespace platform
