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
};

struct ParsedOptions {
    Options options;
    // Set when the program must end at once: 0 after --help/--version, 1 after a bad option.
    std::optional<int> exitStatus;
    std::string message;  // what to print (stdout for 0, stderr for 1)
};

ParsedOptions parseOptions(const std::vector<std::string>& args, const std::string& program);

}  // namespace platform
