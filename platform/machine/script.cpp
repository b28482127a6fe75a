/*
 * Turns the line-based script text into steps, each tagged with its line number, and turns
 * keystrokes back into script text for recordings. parse strips a trailing CR and any comment from
 * each line, splits it into words and dispatches on the first one. The first bad line empties the
 * steps and leaves only an error of the form "file:line: message". Keys are names from kNamedKeys,
 * matched without case, or else a single UTF-8 character with a code page 437 form. describe goes
 * the other way and checks its output by parsing it again.
 */
#include "platform/machine/script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>

#include "platform/core/cp437.h"

namespace platform::script {
namespace {

struct NamedKey {
    const char* name;
    keyboard::Keystroke key;
};

// describe takes the first entry that matches, and entries with a character match on the character
// alone.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", {13, keyboard::kEnter}},
    {"Esc", {27, keyboard::kEsc}},
    {"Tab", {9, keyboard::kTab}},
    {"Backspace", {8, keyboard::kBackspace}},
    {"Space", {' ', keyboard::kSpace}},
    {"Up", {0, keyboard::kUp}},
    {"Down", {0, keyboard::kDown}},
    {"Left", {0, keyboard::kLeft}},
    {"Right", {0, keyboard::kRight}},
    {"PgUp", {0, keyboard::kPgUp}},
    {"PgDn", {0, keyboard::kPgDn}},
    {"Home", {0, keyboard::kHome}},
    {"End", {0, keyboard::kEnd}},
    {"Ins", {0, keyboard::kIns}},
    {"Del", {0, keyboard::kDel}},
    {"F1", {0, 0x3B}},
    {"F2", {0, 0x3C}},
    {"F3", {0, 0x3D}},
    {"F4", {0, 0x3E}},
    {"F5", {0, 0x3F}},
    {"F6", {0, 0x40}},
    {"F7", {0, 0x41}},
    {"F8", {0, 0x42}},
    {"F9", {0, 0x43}},
    {"F10", {0, 0x44}},
    {"F11", {0, keyboard::kF11}},
    {"F12", {0, keyboard::kF12}},
};

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<keyboard::Keystroke> keyByName(std::string_view word) {
    for (const NamedKey& k : kNamedKeys)
        if (equalsNoCase(word, k.name)) return k.key;
    // A single character, in UTF-8.
    size_t i = 0;
    auto cp = cp437::decodeUtf8(word, i);
    // Invalid UTF-8 or more than one character is refused: for "ab" the decoder stops at 1, not 2.
    if (!cp || i != word.size()) return std::nullopt;
    auto b = cp437::fromUnicode(*cp);
    // Control characters are refused here; they are given by name, such as Enter or Tab.
    if (!b || *b < 0x20) return std::nullopt;
    return keyboard::forChar(*b);
}

// Splits on spaces and tabs only, and runs of blanks yield no empty words.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > start) out.push_back(s.substr(start, i - start));
    }
    return out;
}

std::optional<int64_t> number(std::string_view w) {
    int64_t v = 0;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    // from_chars takes no '+', so "+5" fails; "5x" fails the end check; a leading '-' fails the
    // sign check.
    if (ec != std::errc() || p != w.data() + w.size() || v < 0) return std::nullopt;
    return v;
}

std::optional<int> buttonByName(std::string_view w) {
    if (equalsNoCase(w, "left")) return 0;
    if (equalsNoCase(w, "right")) return 1;
    return std::nullopt;
}

}  // namespace

bool validSnapshotName(std::string_view name) {
    // At most 100 characters, with no leading dot, so "." and ".." are refused.
    if (name.empty() || name.size() > 100 || name[0] == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
    });
}

std::string describe(keyboard::Keystroke k) {
    for (const NamedKey& n : kNamedKeys)
        if (n.key.ch == k.ch && (k.ch != 0 || n.key.scan == k.scan))
            return std::string("key ") + n.name;
    // Alt and Ctrl combinations with scan codes of their own, and characters whose glyph does
    // not read back, have no script form: a recording keeps them as a comment.
    char note[80];
    std::snprintf(note, sizeof note, "# a key without a script form: character %u, scan code %u",
                  k.ch, k.scan);
    // A key with neither a character nor a name has only the note.
    if (k.ch == 0) return note;
    std::string s = cp437::toUtf8(std::string(1, static_cast<char>(k.ch)));
    // Quote and backslash get the escapes parse understands.
    if (s == "\"" || s == "\\") s = "\\" + s;
    std::string line = "type \"" + s + "\"";
    // Parses its own line: a character whose UTF-8 form does not come back as the same byte gets
    // the note instead.
    Parsed back = parse(line, "");
    if (!back.error.empty() || back.steps.size() != 1 ||
        std::get<KeyPress>(back.steps[0].action).key.ch != k.ch)
        return note;
    return line;
}

Parsed parse(std::string_view text, const std::string& fileName) {
    Parsed r;
    int lineNo = 0;
    size_t pos = 0;
    // Uses <= so that an empty text, or the part after a final newline, still gets one pass.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto err = [&](const std::string& msg) {
            r.error = fileName + ":" + std::to_string(lineNo) + ": " + msg;
            // Clears the steps so that a caller never runs part of a bad script.
            r.steps.clear();
            return r;
        };
        // A '#' outside quotes starts a comment.
        bool inQuotes = false;
        for (size_t i = 0; i < line.size(); ++i) {
            // A backslash inside quotes skips the next character, so \" does not end the quotes,
            // and a '#' in a typed text survives.
            if (line[i] == '\\' && inQuotes) {
                ++i;
            } else if (line[i] == '"') {
                inQuotes = !inQuotes;
            } else if (line[i] == '#' && !inQuotes) {
                line = line.substr(0, i);
                break;
            }
        }
        auto w = words(line);
        if (w.empty()) {
            if (end == text.size()) break;
            continue;
        }
        std::string_view cmd = w[0];
        auto add = [&](Action a) { r.steps.push_back({std::move(a), lineNo}); };
        if (cmd == "key") {
            // Each further word is one press: "key Enter Esc" gives two steps.
            if (w.size() < 2) return err("key needs at least one key");
            for (size_t i = 1; i < w.size(); ++i) {
                auto k = keyByName(w[i]);
                if (!k) return err("unknown key '" + std::string(w[i]) + "'");
                add(KeyPress{*k});
            }
        } else if (cmd == "hold" || cmd == "release") {
            auto k = w.size() == 2 ? keyByName(w[1]) : std::nullopt;
            if (!k) return err(std::string(cmd) + " needs one key");
            add(KeyHold{*k, cmd == "hold"});
        } else if (cmd == "wheel") {
            // The sign is handled here because number refuses negatives: "-5" gives -5 notches,
            // while "-0" and "--5" fail.
            bool negative = w.size() == 2 && !w[1].empty() && w[1][0] == '-';
            auto n = w.size() == 2 ? number(negative ? w[1].substr(1) : w[1]) : std::nullopt;
            if (!n || *n == 0 || *n > 127)
                return err("wheel needs notches, 1 to 127 or -1 to -127");
            add(Wheel{static_cast<int>(negative ? -*n : *n)});
        } else if (cmd == "type") {
            // Reads the raw line rather than the words, so blanks inside the quotes are typed.
            size_t q = line.find('"');
            size_t close = std::string_view::npos;
            std::string raw;
            for (size_t i = q == std::string_view::npos ? line.size() : q + 1; i < line.size();
                 ++i) {
                if (line[i] == '\\' && i + 1 < line.size() &&
                    (line[i + 1] == '"' || line[i + 1] == '\\')) {
                    raw += line[++i];
                } else if (line[i] == '"') {
                    close = i;
                    break;
                } else {
                    raw += line[i];
                }
            }
            if (q == std::string_view::npos || close == std::string_view::npos)
                return err("type needs a text in double quotes");
            // Only blanks may follow the closing quote, since the comment was already removed.
            if (!words(line.substr(close + 1)).empty()) return err("text after the closing quote");
            size_t bad = 0;
            auto bytes = cp437::fromUtf8(raw, &bad);
            if (!bytes) return err("character without a code page 437 form in the text");
            // One press per code page 437 byte; an empty "" adds no steps.
            for (char c : *bytes) add(KeyPress{keyboard::forChar(static_cast<uint8_t>(c))});
        } else if (cmd == "mouse") {
            if (w.size() != 3) return err("mouse needs X and Y");
            auto x = number(w[1]), y = number(w[2]);
            // Each coordinate must lie in 0 to 65535.
            if (!x || !y || *x > 65535 || *y > 65535) return err("mouse needs two numbers");
            add(MouseMove{static_cast<int>(*x), static_cast<int>(*y)});
        } else if (cmd == "down" || cmd == "up") {
            auto b = w.size() == 2 ? buttonByName(w[1]) : std::nullopt;
            if (!b) return err(std::string(cmd) + " needs left or right");
            add(Button{*b, cmd == "down"});
        } else if (cmd == "click") {
            auto b = w.size() >= 2 ? buttonByName(w[1]) : std::nullopt;
            // Either two words or four: "click left 10 20" moves first, then presses and releases.
            if (!b || (w.size() != 2 && w.size() != 4))
                return err("click needs left or right, then optionally X Y");
            if (w.size() == 4) {
                auto x = number(w[2]), y = number(w[3]);
                if (!x || !y || *x > 65535 || *y > 65535) return err("click needs two numbers");
                add(MouseMove{static_cast<int>(*x), static_cast<int>(*y)});
            }
            add(Button{*b, true});
            add(Button{*b, false});
        } else if (cmd == "wait") {
            auto ms = w.size() == 2 ? number(w[1]) : std::nullopt;
            // From 0 up to 86400000 milliseconds.
            if (!ms || *ms > 86400000) return err("wait needs milliseconds");
            add(Wait{*ms});
        } else if (cmd == "idle") {
            if (w.size() != 1) return err("idle takes nothing");
            add(Idle{});
        } else if (cmd == "snapshot") {
            if (w.size() != 2 || !validSnapshotName(w[1]))
                return err("snapshot needs a plain name (letters, digits, - _ .)");
            add(Snapshot{std::string(w[1])});
        } else if (cmd == "quit") {
            if (w.size() != 1) return err("quit takes nothing");
            add(Quit{});
        } else {
            return err("unknown command '" + std::string(cmd) + "'");
        }
        // The last line has no newline after it, so parsing ends here.
        if (end == text.size()) break;
    }
    return r;
}

}  // namespace platform::script
