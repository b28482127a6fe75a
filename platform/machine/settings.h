// What a user sets once, in a file of their own, and what the window remembers between runs.
//
// The settings file is $XDG_CONFIG_HOME/quelltakt96/settings.ini (~/.config/... when the
// variable is unset or empty). Its format, read by a small reader of our own:
//
//     # a comment (also after ';'); blank lines are fine
//     [window]            # sections only group; a key means the same in any of them
//     scale = 3           # 1-16: window scale (default: the largest that fits)
//     fullscreen = yes    # yes/no, true/false, on/off, 1/0
//     [sound]
//     mute = no
//     volume = 80         # 0-100: loudness of the host's sound output
//     [files]
//     printer = /home/me/lpt1.prn      # as --printer
//     screenshots = /home/me/Shots     # folder for F12 (default: Pictures/Quelltakt 96)
//
// Values run to the end of the line (a '#' or ';' after a blank starts a comment); a value in
// double quotes keeps its blanks and '#'. A line that cannot be read is reported as
// FILE:LINE: reason, and that line's setting keeps its default. The command line overrides
// the file. Headless runs read neither file: their scripts and snapshots must come out the same
// for everyone.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/options.h"

namespace platform::settings {

struct Settings {
    std::optional<int> scale;
    std::optional<bool> fullscreen;
    std::optional<bool> mute;
    std::optional<int> volume;
    std::optional<std::string> printer;
    std::optional<std::string> screenshots;
};

struct ParsedSettings {
    Settings settings;
    std::vector<std::string> errors;  // "FILE:LINE: reason", one per bad line
};

// Reads the text of a settings file; `fileName` names it in the errors.
ParsedSettings parse(std::string_view text, const std::string& fileName);

// The window's size (in window-system units) the last time it was closed.
struct WindowSize {
    int width = 0;
    int height = 0;
};

// Folders of the XDG base directories, from the environment (and $HOME).
std::filesystem::path configHome();
std::filesystem::path stateHome();
// The folder that the line `key="..."` of a user-dirs.dirs file names, as the shell that reads
// the file sees it: "$HOME/..." and "${HOME}/..." lie in `home`, other values must be absolute;
// the last usable line counts. Empty when the file has none.
std::filesystem::path userDirsEntry(const std::filesystem::path& file, std::string_view key,
                                    const std::filesystem::path& home);
// The folder F12 puts screenshots in when no other is set: "Quelltakt 96" in the user's
// pictures folder ($XDG_PICTURES_DIR, from the environment or user-dirs.dirs, else ~/Pictures).
std::filesystem::path defaultScreenshotFolder();

std::filesystem::path settingsFile();
std::filesystem::path windowStateFile();

// Fills in what the command line left open (`o` holds the options as given) from `s`.
void apply(const Settings& s, Options& o);
// For a run that shows itself to the user: reads the settings file and applies it, and takes
// the remembered window size unless --scale or --fullscreen chose one. A missing file is no
// error; the reasons for bad lines go to `errors`.
void load(Options& o, std::vector<std::string>& errors);

// The remembered window size; nullopt when none (or the file is bad: a size is only a
// convenience, it is dropped quietly).
std::optional<WindowSize> loadWindowSize();
// Writes the window size for the next run; false when it cannot be written.
bool saveWindowSize(WindowSize size);

}  // namespace platform::settings
