// The platform options every program understands.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Options {
    bool headless = false;
    bool window = false;
    std::string script;
    std::string record;
    std::string snapshots = ".";
    std::string driveC = ".";
    std::string driveCWrites;  // where writes to drive C: go; empty: the default overlay folder
    bool driveCGiven = false;  // --drive-c was given
    std::string folder;        // a folder named without an option (programs that take one)
    std::string printer;       // --printer FILE
    // The printer of the user's settings (a settings file fills it); --printer comes first.
    std::string printerSetting;
    std::string wav;
    int scale = 0;  // 0: the largest integer scale that fits
    bool fullscreen = false;
    bool mute = false;
    bool noMouse = false;
    int volume = 100;  // 0-100: loudness of the host's sound output
    bool volumeGiven = false;
    std::string screenshots;  // folder for F12; empty: the default pictures folder
    // The window's size from the last run (0: none), unless --scale or --fullscreen chose.
    int windowWidth = 0;
    int windowHeight = 0;
    // The user's settings were read: the window's size is remembered for the next run.
    bool userSettings = false;
};

// What --help says about a program besides the options every program has.
struct ProgramHelp {
    std::string description;  // one line: what the program is
    std::string keys;         // the program's own keys, lines indented by two blanks
    std::string operands;     // what follows [options] in the usage line
};

struct ParsedOptions {
    Options options;
    // Set when the program must end at once: 0 after --help/--version, 1 after a bad option.
    std::optional<int> exitStatus;
    std::string message;  // what to print (stdout for 0, stderr for 1)
};

ParsedOptions parseOptions(const std::vector<std::string>& args, const std::string& program,
                           const ProgramHelp& help = {});

}  // namespace platform
