/*
 * Turns the command-line arguments into an Options record, or into a message and exit status when
 * the run should stop early: help, version or a failure. parseOptions walks the arguments once,
 * matching each against a table of flags, a table of options that take text, then the numeric
 * options, help and version, and the first error returns at once. helpText puts the fixed option,
 * key and exit-status texts around the program's own description, operands and keys.
 */
#include "platform/machine/options.h"

#include <charconv>

namespace platform {
namespace {

const char* kOptions =
    "Options:\n"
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
    "                     FILE.pdf a PDF document, any other name the raw bytes,\n"
    "                     appended (default: a PDF in the documents folder's\n"
    "                     'Quelltakt 96' folder in a window, nothing headless)\n"
    "  --scale N          window scale factor, 1-16 (default: the window's size when it\n"
    "                     was last closed, else the largest that fits the screen)\n"
    "  --fullscreen       start in fullscreen (default: off)\n"
    "  --mute             no sound (default: off)\n"
    "  --volume N         loudness of the sound output, 0-100 (default: 100)\n"
    "  --wav FILE         also write the sound to a WAV file\n"
    "  --screenshots DIR  folder for F12 screenshots (default: the pictures folder's\n"
    "                     \"Quelltakt 96\")\n"
    "  --no-mouse         start without a mouse driver\n"
    "  --help, --version\n";

const char* kHostKeys =
    "  Alt+Enter          fullscreen on and off (window)\n"
    "  F12                screenshot into the screenshot folder (window)\n"
    "  closing the window ends the program at once\n";

// Exit statuses and settings close the help; the program's keys and the host keys come before
// them.
const char* kEnd =
    "\n"
    "Settings: $XDG_CONFIG_HOME/quelltakt96/settings.ini (default ~/.config/...) may set\n"
    "scale, fullscreen, mute, volume, printer and screenshots; options override it.\n"
    "Headless runs read no settings.\n"
    "\n"
    "Exit status:\n"
    "  0        the program ended (also after --help, --version, closing the window)\n"
    "  1        a bad option, or a script or file it names cannot be used\n"
    "  3        a headless script or standard input is used up while the program\n"
    "           waits for input\n"
    "  128+N    ended by signal N (Ctrl+C: 130)\n"
    "  other    the program's own status or run-time error code (2 file not found,\n"
    "           5 access denied, 160 device write fault, ...)\n";

// An empty description leaves out the heading line. A keys text without a final newline gets one,
// so that the host keys start on a line of their own.
std::string helpText(const std::string& program, const ProgramHelp& help) {
    std::string t;
    if (!help.description.empty()) t += program + " - " + help.description + "\n\n";
    t += "Usage: " + program + " [options]" + (help.operands.empty() ? "" : " " + help.operands) +
         "\n\n";
    t += kOptions;
    t += "\nKeys:\n";
    t += help.keys;
    if (!help.keys.empty() && help.keys.back() != '\n') t += "\n";
    t += kHostKeys;
    t += kEnd;
    return t;
}

}  // namespace

// --help and --version return with status 0 as soon as they are met, so arguments after them are
// never checked. Every failure returns with status 1 and a message that names the program and
// points to --help.
ParsedOptions parseOptions(const std::vector<std::string>& args, const std::string& program,
                           const ProgramHelp& help) {
    ParsedOptions r;
    Options& o = r.options;
    // Records the failure in r and returns a copy of it, so that each check can simply `return
    // fail(...)`.
    auto fail = [&](const std::string& msg) {
        r.exitStatus = 1;
        r.message = program + ": " + msg + "\nTry '" + program + " --help' for the options.\n";
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::string value;
        bool hasInlineValue = false;
        // Only an argument that starts with "--" splits at its first '=': "--scale=3" becomes
        // option "--scale" with value "3", and "--a=b=c" keeps "b=c" as its value.
        if (size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
            hasInlineValue = true;
        }
        // Takes the inline value when there is one, else the next argument. It is false only when
        // the option is the last argument. The next argument is taken even when it starts with
        // '-', so "--script --headless" sets the script to "--headless".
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
            // A flag given with '=' (say "--mute=1") matches nothing and ends in the
            // unknown-option failure.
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
                       {"--wav", &o.wav},
                       {"--screenshots", &o.screenshots}}) {
            if (a == t.name) {
                // An empty value fails like a missing one, whether "--record=" or an empty next
                // argument.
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
            // The number must fill the whole value: "3x", " 3" and "+3" fail, and so do 0 and 17,
            // while "16" sets 16.
            if (ec != std::errc() || p != value.data() + value.size() || n < 1 || n > 16)
                return fail("--scale takes a whole number from 1 to 16");
            o.scale = n;
            matched = true;
        }
        if (a == "--volume") {
            if (!takeValue()) return fail("--volume needs a value");
            int n = 0;
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
            if (ec != std::errc() || p != value.data() + value.size() || n < 0 || n > 100)
                return fail("--volume takes a whole number from 0 to 100");
            o.volume = n;
            o.volumeGiven = true;
            matched = true;
        }
        if (a == "--help" || a == "-h") {
            r.exitStatus = 0;
            r.message = helpText(program, help);
            return r;
        }
        if (a == "--version") {
            r.exitStatus = 0;
            r.message = program + " (Quelltakt 96) " QT_VERSION_TEXT "\n";
            return r;
        }
        // matched is true here only once the --drive-c value has been taken, so a failed value
        // never sets driveCGiven.
        if (a == "--drive-c" && matched) o.driveCGiven = true;
        // The first argument that does not start with '-' becomes the folder. A second one, or an
        // empty argument, stays unmatched and fails as an unknown option.
        if (!matched && !a.empty() && a[0] != '-' && o.folder.empty()) {
            o.folder = a;  // the launcher refuses it for programs that take no folder
            matched = true;
        }
        if (!matched) return fail("unknown option '" + args[i] + "'");
    }
    // Checked after every argument, so the order in which the two flags appear does not matter.
    if (o.headless && o.window) return fail("--headless and --window exclude each other");
    return r;
}

}  // namespace platform
