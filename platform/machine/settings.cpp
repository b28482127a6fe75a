/*
 * Reads the user's settings file and the remembered window size, and writes the window size back,
 * finding both under XDG base directories taken from the environment. parse turns settings text
 * into optional values plus one error per bad line. apply copies those values into Options only
 * where the command line left a field at its unset value. load reads the file, parses it, applies
 * it and then takes the window size. The window-state file goes through a looser key=value reader
 * and is written through a temporary file renamed into place.
 */
#include "platform/machine/settings.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform::settings {
namespace fs = std::filesystem;
namespace {

// Unset and empty variables both come back as "", so callers treat them alike.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

fs::path home() {
    std::string h = env("HOME");
    // Without HOME, paths fall back to the current directory.
    return h.empty() ? fs::path(".") : fs::path(h);
}

// An XDG base directory: the variable when it holds an absolute path (the standard says to
// ignore relative ones), else the fallback under $HOME.
fs::path baseDir(const char* variable, const char* fallback) {
    fs::path p = env(variable);
    if (!p.empty() && p.is_absolute()) return p;
    return home() / fallback;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    // Trailing '\r' is dropped too, so files with CRLF line ends read the same.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::optional<bool> boolean(std::string_view v) {
    std::string l(v);
    // Case-insensitive: "Yes" and "ON" are true; anything outside the two lists, such as "maybe",
    // is nullopt.
    for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (l == "yes" || l == "true" || l == "on" || l == "1") return true;
    if (l == "no" || l == "false" || l == "off" || l == "0") return false;
    return std::nullopt;
}

std::optional<int> number(std::string_view v, int lo, int hi) {
    int n = 0;
    // from_chars stops at the first non-digit, so "3x" fails the end check. A leading blank or
    // '+', an overflow, or a value outside [lo, hi] (17 for scale) also fail.
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || p != v.data() + v.size() || n < lo || n > hi) return std::nullopt;
    return n;
}

// The value part of "key = value": a quoted string, or the text up to a comment.
std::optional<std::string> value(std::string_view raw, std::string& why) {
    raw = trim(raw);
    // Examples: `"a # b" ; c` gives "a # b"; `/tmp/x # note` gives "/tmp/x"; `a#b` stays whole
    // because its '#' does not follow a blank; `""` gives an empty value.
    if (!raw.empty() && raw.front() == '"') {
        size_t end = raw.find('"', 1);
        if (end == std::string_view::npos) {
            why = "no closing quote";
            return std::nullopt;
        }
        std::string_view rest = trim(raw.substr(end + 1));
        if (!rest.empty() && rest.front() != '#' && rest.front() != ';') {
            why = "text after the closing quote";
            return std::nullopt;
        }
        return std::string(raw.substr(1, end - 1));
    }
    // Starts at 1 because raw is trimmed, so a comment mark always has a character before it to
    // test.
    for (size_t i = 1; i < raw.size(); ++i)
        if ((raw[i] == '#' || raw[i] == ';') && (raw[i - 1] == ' ' || raw[i - 1] == '\t')) {
            raw = raw.substr(0, i);
            break;
        }
    return std::string(trim(raw));
}

// Reads "key=value" pairs; the keys and values of a file like this one.
bool readPairs(const fs::path& file, std::vector<std::pair<std::string, std::string>>& pairs) {
    std::ifstream f(file);
    if (!f) return false;
    std::string line;
    while (std::getline(f, line)) {
        size_t eq = line.find('=');
        // Lines without '=' are skipped, such as the comment and [window] header that
        // saveWindowSize writes; keys keep their case.
        if (eq == std::string::npos) continue;
        pairs.emplace_back(trim(std::string_view(line).substr(0, eq)),
                           trim(std::string_view(line).substr(eq + 1)));
    }
    return true;
}

}  // namespace

ParsedSettings parse(std::string_view text, const std::string& fileName) {
    ParsedSettings r;
    Settings& s = r.settings;
    int lineNo = 0;
    while (!text.empty()) {
        ++lineNo;
        size_t nl = text.find('\n');
        std::string_view line = trim(text.substr(0, nl));
        // The last line needs no newline, and a trailing newline adds no extra empty line, because
        // text becomes empty.
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        auto bad = [&](const std::string& why) {
            r.errors.push_back(fileName + ":" + std::to_string(lineNo) + ": " + why);
        };
        // A key given twice takes its later value, because each accepted line assigns again.
        if (line.empty() || line.front() == '#' || line.front() == ';') continue;
        if (line.front() == '[') {
            // Section names are not kept; "[]" (size 2) and "[x" are both reported.
            if (line.back() != ']' || line.size() < 3) bad("a section is written [name]");
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            bad("expected key = value");
            continue;
        }
        std::string key(trim(line.substr(0, eq)));
        // Only keys are lowercased, so "Scale" works while values keep their case.
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string why;
        auto v = value(line.substr(eq + 1), why);
        if (!v) {
            bad(why);
            continue;
        }
        // On a bad value the field stays nullopt, so the default still applies later.
        if (key == "scale") {
            if (auto n = number(*v, 1, 16))
                s.scale = n;
            else
                bad("scale takes a whole number from 1 to 16");
        } else if (key == "fullscreen" || key == "mute") {
            auto b = boolean(*v);
            if (!b)
                bad(key + " takes yes or no");
            else
                (key == "mute" ? s.mute : s.fullscreen) = b;
        } else if (key == "volume") {
            if (auto n = number(*v, 0, 100))
                s.volume = n;
            else
                bad("volume takes a whole number from 0 to 100");
        } else if (key == "printer" || key == "screenshots") {
            // An empty value, quoted or not, is rejected rather than stored.
            if (v->empty())
                bad(key + " needs a value");
            else
                (key == "printer" ? s.printer : s.screenshots) = *v;
        } else {
            bad("unknown setting '" + key + "'");
        }
    }
    return r;
}

fs::path configHome() {
    return baseDir("XDG_CONFIG_HOME", ".config");
}

fs::path stateHome() {
    return baseDir("XDG_STATE_HOME", ".local/state");
}

fs::path settingsFile() {
    return configHome() / "quelltakt96" / "settings.ini";
}

fs::path windowStateFile() {
    return stateHome() / "quelltakt96" / "window.ini";
}

fs::path userDirsEntry(const fs::path& file, std::string_view key, const fs::path& home) {
    fs::path found;
    std::ifstream in(file);
    // A missing file gives no lines, so the result stays empty.
    for (std::string text; std::getline(in, text);) {
        std::string_view line = text;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        // The key must begin the line, after any blanks, and be followed directly by '=';
        // "XDG_PICTURES_DIR =" does not match.
        if (line.substr(0, key.size()) != key || line.substr(key.size(), 1) != "=") continue;
        line.remove_prefix(key.size() + 1);
        std::string value;
        if (!line.empty() && line.front() == '"') {
            size_t i = 1;
            for (; i < line.size() && line[i] != '"'; ++i) {
                // A backslash keeps the next character literally, including a quote.
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                value += line[i];
            }
            // The closing-quote test is done after the loop, which stops either at '"' or at the
            // end of the line.
            if (i >= line.size()) continue;  // no closing quote
        } else {
            value = std::string(line.substr(0, line.find_first_of(" \t#")));
        }
        fs::path entry;
        for (std::string_view h : {"$HOME", "${HOME}"}) {
            // With home /home/u, "$HOME/Bilder" gives /home/u/Bilder and "${HOME}" alone gives
            // /home/u; "$HOMEX" does not match, because the next character must be '/'.
            if (value.compare(0, h.size(), h) == 0 &&
                (value.size() == h.size() || value[h.size()] == '/')) {
                std::string rest = value.substr(h.size());
                while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
                entry = rest.empty() ? home : home / rest;
            }
        }
        // Other values are used only when absolute; a relative "Bilder" is dropped.
        if (entry.empty() && !value.empty() && value.front() == '/') entry = value;
        if (!entry.empty()) found = entry;  // the last one counts
    }
    return found;
}

fs::path defaultScreenshotFolder() {
    // user-dirs.dirs holds lines like XDG_PICTURES_DIR="$HOME/Bilder".
    fs::path pictures = env("XDG_PICTURES_DIR");
    if (pictures.empty())
        pictures = userDirsEntry(configHome() / "user-dirs.dirs", "XDG_PICTURES_DIR", home());
    // A relative or empty value means nothing, and the home folder itself is where
    // xdg-user-dirs puts a folder the user has switched off: not a place for these.
    auto same = [](const fs::path& a, const fs::path& b) {
        // Appending "" adds a trailing separator, so "/home/u" and "/home/u/" compare equal after
        // normalization.
        return (a / "").lexically_normal() == (b / "").lexically_normal();
    };
    if (pictures.empty() || !pictures.is_absolute() || same(pictures, home()))
        pictures = home() / "Pictures";
    return pictures / "Quelltakt 96";
}

void apply(const Settings& s, Options& o) {
    // A field counts as set on the command line when it differs from its unset value: scale 0,
    // false for the flags, volumeGiven, or an empty string.
    if (o.scale == 0 && s.scale) o.scale = *s.scale;
    if (!o.fullscreen && s.fullscreen) o.fullscreen = *s.fullscreen;
    if (!o.mute && s.mute) o.mute = *s.mute;
    if (!o.volumeGiven && s.volume) o.volume = *s.volume;
    if (o.printer.empty() && s.printer) o.printer = *s.printer;
    if (o.screenshots.empty() && s.screenshots) o.screenshots = *s.screenshots;
}

void load(Options& o, std::vector<std::string>& errors) {
    // Taken before apply, so only the command line decides; a scale from the settings file still
    // lets the remembered size fill the window fields.
    bool sizeChosen = o.scale != 0 || o.fullscreen;
    fs::path file = settingsFile();
    // Binary keeps the text unchanged; parse's trim removes any '\r'.
    std::ifstream f(file, std::ios::binary);
    if (f) {
        std::stringstream ss;
        ss << f.rdbuf();
        ParsedSettings p = parse(ss.str(), file.string());
        errors.insert(errors.end(), p.errors.begin(), p.errors.end());
        apply(p.settings, o);
    }
    if (!sizeChosen)
        if (auto size = loadWindowSize()) {
            o.windowWidth = size->width;
            o.windowHeight = size->height;
        }
}

std::optional<WindowSize> loadWindowSize() {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!readPairs(windowStateFile(), pairs)) return std::nullopt;
    WindowSize size;
    // Every pair must hold a number from 1 to 16384, even under a key other than width or height;
    // one bad value drops the whole size.
    for (auto& [k, v] : pairs) {
        // Far beyond any screen: a damaged file must not open a giant window.
        auto n = number(v, 1, 16384);
        if (!n) return std::nullopt;
        if (k == "width") size.width = *n;
        if (k == "height") size.height = *n;
    }
    // Both are needed: a file with only "width=800" gives nullopt.
    if (size.width == 0 || size.height == 0) return std::nullopt;
    return size;
}

bool saveWindowSize(WindowSize size) {
    fs::path file = windowStateFile();
    std::error_code ec;
    // A folder that cannot be created shows up when the temporary file fails to open.
    fs::create_directories(file.parent_path(), ec);
    // Written beside and renamed: two windows closing at once leave one whole file.
    fs::path tmp = file;
    // The process id makes the name distinct per process, e.g. window.ini.1234.
    tmp += "." + std::to_string(::getpid());
    {
        std::ofstream f(tmp, std::ios::trunc);
        if (!f) return false;
        f << "# The size of the window when it was last closed.\n[window]\nwidth=" << size.width
          << "\nheight=" << size.height << "\n";
        if (!f.flush()) {
            f.close();
            fs::remove(tmp, ec);
            return false;
        }
    }
    // rename replaces any existing file in one step; on failure the temporary file is removed.
    fs::rename(tmp, file, ec);
    if (!ec) return true;
    fs::remove(tmp, ec);
    return false;
}

}  // namespace platform::settings
