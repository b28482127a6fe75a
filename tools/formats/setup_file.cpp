/*
 * Converts the nine-word sound setup between three forms: its 18-byte little-endian file, a
 * comma-separated "key value" text line, and a worded listing. applySetting is the one place that
 * checks setting names and ranges. parseSetupLine feeds it each item of a line, starting from
 * defaultSetup, and nk96-setup feeds it each option. formatSetupLine writes a line that
 * parseSetupLine reads back to the same words. The kDevices table serves both applySetting's
 * device keywords and describeSetup's device texts.
 */
#include "tools/formats/setup_file.h"

#include <charconv>

#include "tools/formats/diag.h"

namespace nk96tools {
namespace {

// Ties a device keyword to the number stored in word 1 and to the text describeSetup prints for
// that number.
struct DeviceName {
    const char* name;
    uint16_t value;
    const char* description;
};

// Every value from 1 to 7 appears exactly once, so a lookup by value or by name finds at most one
// entry; sbpro and sb16 share a text because describeSetup gives both the same BLASTER type.
constexpr DeviceName kDevices[] = {
    {"speaker", 1, "PC speaker"},
    {"dac", 2, "DAC on the printer port"},
    {"sb", 3, "Sound Blaster family, BLASTER types 1 to 3"},
    {"sbpro", 4, "Sound Blaster family, BLASTER types 4 to 8"},
    {"sb16", 5, "Sound Blaster family, BLASTER types 4 to 8"},
    {"gus", 6, "Gravis Ultrasound"},
    {"none", 7, "no sound"},
};

// Blanks and tabs go from both ends, but a carriage return only from the end, so a line taken from
// a CRLF file loses its '\r'.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Plain decimal only: a sign, a leading "0x", trailing characters (the end check rejects "12a") or
// a value above `max` all fail, and `out` is written only on success.
bool parseNumber(std::string_view text, unsigned max, uint16_t& out) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > max)
        return false;
    out = static_cast<uint16_t>(value);
    return true;
}

// Gives e.g. "A220 I5 D1 T4" for the defaults; the port prints as its stored decimal number, which
// reads as the hex address because the port is stored by its hex digits.
std::string blasterText(const SetupWords& s, const char* type) {
    // Appended piece by piece: "A" + std::to_string(...) trips a false -Wrestrict in GCC 12 -O3.
    std::string text = "A";
    text += std::to_string(s.words[1]);
    text += " I";
    text += std::to_string(s.words[2]);
    text += " D1 ";
    text += type;
    return text;
}

}  // namespace

// Words 5, 6 and 9 stay 0 from the value-initialised array, which formatSetupLine relies on when
// it leaves them out.
SetupWords defaultSetup() {
    SetupWords s;
    s.device() = 5;
    s.port() = 220;
    s.irq() = 5;
    s.dma() = 1;
    s.music() = 1;
    s.window() = 0;
    return s;
}

// Low byte first for each word, always 18 bytes: device 5 becomes 05 00 and port 220 becomes DC
// 00.
std::vector<uint8_t> encodeSetup(const SetupWords& setup) {
    std::vector<uint8_t> out;
    for (uint16_t w : setup.words) {
        out.push_back(static_cast<uint8_t>(w & 0xFF));
        out.push_back(static_cast<uint8_t>(w >> 8));
    }
    return out;
}

// Only the first 18 bytes are read; any bytes after them are ignored here, and nk96-setup keeps
// them when it edits a file.
SetupWords decodeSetup(std::span<const uint8_t> bytes, const std::string& file) {
    if (bytes.size() < kSetupFileSize)
        fail(file, 0,
             "a setup file holds nine 16-bit words (18 bytes); this one has " +
                 std::to_string(bytes.size()) + " bytes");
    SetupWords s;
    for (size_t i = 0; i < s.words.size(); ++i)
        s.words[i] = static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return s;
}

// Matches keys exactly and case-sensitively. `setup` changes only when the returned text is empty:
// each failing branch returns before it writes. `v` keeps the trimmed value for the error texts.
std::string applySetting(SetupWords& setup, std::string_view key, std::string_view value) {
    value = trim(value);
    std::string v(value);
    if (key == "device") {
        // Keywords are tried before numbers, so "gus" gives 6 and "6" falls through to
        // parseNumber.
        for (const DeviceName& d : kDevices)
            if (value == d.name) {
                setup.device() = d.value;
                return "";
            }
        uint16_t n = 0;
        // A max of 7 together with the zero check leaves exactly 1..7.
        if (!parseNumber(value, 7, n) || n == 0)
            return "device must be 1..7 or one of speaker, dac, sb, sbpro, sb16, gus, none (got '" +
                   v + "')";
        setup.device() = n;
        return "";
    }
    if (key == "port") {
        std::string_view digits = value;
        // The prefix is dropped only when digits follow it, so "0x220" stores 220 and a bare "0x"
        // fails; "2A0" fails because parseNumber takes decimal digits only.
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
            digits.remove_prefix(2);
        uint16_t n = 0;
        if (!parseNumber(digits, 65535, n))
            return "port is written with the digits of its hexadecimal address, 220 for 0x220, "
                   "and only digits 0-9 can be stored (got '" +
                   v + "')";
        setup.port() = n;
        return "";
    }
    struct Numeric {
        const char* key;
        size_t word;
        unsigned max;
    };
    // `word` is the zero-based index, so irq at 2 is word 3 of the file; music allows up to 255,
    // and describeSetup names the module by the low byte.
    static constexpr Numeric kNumeric[] = {{"irq", 2, 15},      {"dma", 3, 7},
                                           {"music", 6, 255},   {"word5", 4, 65535},
                                           {"word6", 5, 65535}, {"word9", 8, 65535}};
    for (const Numeric& n : kNumeric)
        if (key == n.key) {
            uint16_t x = 0;
            if (!parseNumber(value, n.max, x))
                return std::string(n.key) + " must be a number from 0 to " + std::to_string(n.max) +
                       " (got '" + v + "')";
            setup.words[n.word] = x;
            return "";
        }
    if (key == "window") {
        if (value == "animated") {
            setup.window() = 0;
            return "";
        }
        if (value == "instant") {
            setup.window() = 1;
            return "";
        }
        uint16_t x = 0;
        // Any number is taken, not only 0 and 1, so a window value that formatSetupLine writes as
        // a number parses back.
        if (parseNumber(value, 65535, x)) {
            setup.window() = x;
            return "";
        }
        return "window must be animated or instant (got '" + v + "')";
    }
    return "unknown setting '" + std::string(key) +
           "' (known: device, port, irq, dma, music, window, word5, word6, word9)";
}

// Settings not named keep the defaults, and a later item with the same key overwrites an earlier
// one. Empty items from ",," or a trailing comma are skipped. Example: "irq  7" splits at the
// first blank into "irq" and " 7", and applySetting trims the value.
SetupWords parseSetupLine(std::string_view text, const std::string& file, int line) {
    SetupWords s = defaultSetup();
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view item = trim(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        if (item.empty()) continue;
        size_t space = item.find_first_of(" \t");
        // An item with no blank or tab, such as "dma", has no value part to split off.
        if (space == std::string_view::npos)
            fail(file, line, "setting '" + std::string(item) + "' has no value");
        std::string error = applySetting(s, item.substr(0, space), item.substr(space + 1));
        if (!error.empty()) fail(file, line, error);
    }
    return s;
}

// The device is written as its number, which applySetting accepts as well as a keyword.
std::string formatSetupLine(const SetupWords& setup) {
    const auto& w = setup.words;
    std::string out = "device " + std::to_string(w[0]) + ", port " + std::to_string(w[1]) +
                      ", irq " + std::to_string(w[2]) + ", dma " + std::to_string(w[3]) +
                      ", music " + std::to_string(w[6]) + ", window ";
    // Window 0 and 1 get the keywords; any other value is written as a number, which applySetting
    // still accepts.
    if (w[7] == 0)
        out += "animated";
    else if (w[7] == 1)
        out += "instant";
    else
        out += std::to_string(w[7]);
    // Leaving out zero words is lossless because parseSetupLine starts from defaults, where these
    // words are 0.
    if (w[4] != 0) out += ", word5 " + std::to_string(w[4]);
    if (w[5] != 0) out += ", word6 " + std::to_string(w[5]);
    if (w[8] != 0) out += ", word9 " + std::to_string(w[8]);
    return out;
}

std::string describeSetup(const SetupWords& setup) {
    const auto& w = setup.words;
    std::string device = "unknown device type";
    for (const DeviceName& d : kDevices)
        if (d.value == w[0]) {
            device = d.description;
            break;
        }
    std::string env;
    // Speaker, none, port 0 and unknown device numbers all get no environment text.
    if (w[1] == 0 || w[0] == 1 || w[0] == 7)
        env = "";
    else if (w[0] == 2)
        env = ", DAC=" + std::to_string(w[1]);
    else if (w[0] == 3)
        env = ", BLASTER=" + blasterText(setup, "T1");
    else if (w[0] == 4 || w[0] == 5)
        env = ", BLASTER=" + blasterText(setup, "T4");
    else if (w[0] == 6)
        env = ", ULTRASND=" + std::to_string(w[1]) + "...";
    // Pads "word N  label" to 18 columns and right-aligns the value in 5 columns, which fits
    // 65535. "word 1  device" has 14 characters, so 4 blanks follow before "    5".
    auto line = [](int n, const std::string& label, uint16_t value, const std::string& text) {
        std::string s = "word " + std::to_string(n) + "  " + label;
        s.resize(18, ' ');
        std::string v = std::to_string(value);
        s += std::string(v.size() < 5 ? 5 - v.size() : 0, ' ') + v;
        if (!text.empty()) s += "  " + text;
        return s + "\n";
    };
    std::string out;
    out += line(1, "device", w[0], device + env);
    out +=
        line(2, "port", w[1], w[0] == 2 ? "DAC setting" : "I/O address 0x" + std::to_string(w[1]));
    // Words 3 and 4 are noted with their low byte once they exceed one byte, e.g. 261 shows "(low
    // byte 5 used)".
    out += line(3, "irq", w[2],
                w[2] > 255 ? "(low byte " + std::to_string(w[2] & 0xFF) + " used)" : "");
    out += line(4, "dma", w[3],
                w[3] > 255 ? "(low byte " + std::to_string(w[3] & 0xFF) + " used)" : "");
    out += line(5, "-", w[4], "not used by the reader");
    out += line(6, "-", w[5], "not used by the reader");
    // The module number in the file name comes from the low byte only, so 257 names gedudel1.nkm.
    out += line(7, "music", w[6], "module data\\gedudel" + std::to_string(w[6] & 0xFF) + ".nkm");
    // Zero is animated and every other value instant, as in SetupWords::window.
    out += line(8, "window", w[7], w[7] == 0 ? "animated text window" : "instant text window");
    out += line(9, "-", w[8], "not used by the reader");
    if (w[0] == 7) out += "The music is off: no module is loaded.\n";
    return out;
}

}  // namespace nk96tools
