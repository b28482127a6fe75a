/*
 * Converts between the bytes of a text terminal and the emulated PC's keyboard and text screen.
 * KeyDecoder is a state machine that turns terminal input (control codes, UTF-8, ESC/CSI/SS3 key
 * sequences) into PC keystrokes carrying a character and a scan code. Its state carries over
 * between feed calls, so a sequence split across reads still decodes, and timeout flushes a
 * pending lone Esc. AnsiScreen repaints an 80x25 cell buffer by sending only changed cells, with
 * cursor moves and SGR colours. Teletype streams code page 437 text as UTF-8, typeLine turns a
 * UTF-8 line into keystrokes, and both output paths share one glyph table.
 */
#include "host/terminal/terminal_codec.h"

#include <cstring>

#include "platform/core/cp437.h"

namespace host::terminal {
namespace {

// Enter and Esc carry their ASCII codes (13, 27) together with their scan codes, as typed keys do.
constexpr Keystroke kEnterKey{13, keyboard::kEnter};
constexpr Keystroke kEscKey{27, keyboard::kEsc};

// Character 0 with a scan code is how extended keys (arrows, F-keys) are reported, so they never
// read as a character.
Keystroke extended(uint8_t scan) {
    return {0, scan};
}

// The number a CSI sequence starts with ("5" of "5;3~"); 1 when it has none.
int firstParam(const std::string& params) {
    // Only leading digits count, so "5;3" gives 5 and the modifier after ';' is ignored. Past 999
    // the loop stops, e.g. "12345" yields 1234, which no key in finishCsi matches.
    int v = 0;
    bool any = false;
    for (char c : params) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        any = true;
        if (v > 999) break;
    }
    return any ? v : 1;
}

// UTF-8 of the glyph each code page 437 byte shows.
struct GlyphTable {
    // A glyph takes at most four UTF-8 bytes; size holds the used count per byte.
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<uint8_t, 256> size{};
    GlyphTable() {
        for (int b = 0; b < 256; ++b) {
            std::string s;
            platform::cp437::appendUtf8(s, platform::cp437::toUnicode(static_cast<uint8_t>(b)));
            size[b] = static_cast<uint8_t>(s.size());
            std::memcpy(bytes[b].data(), s.data(), s.size());
        }
    }
    void append(std::string& out, uint8_t b) const { out.append(bytes[b].data(), size[b]); }
};

const GlyphTable& glyphs() {
    // Built once, on first use, and shared by AnsiScreen and Teletype.
    static const GlyphTable table;
    return table;
}

// PC colour numbers (blue = 1, red = 4) -> ANSI colour numbers (red = 1, blue = 4).
constexpr std::array<char, 8> kAnsiColour = {'0', '4', '2', '6', '1', '5', '3', '7'};

}  // namespace

// ---- KeyDecoder ----

void KeyDecoder::feed(std::string_view bytes, std::vector<Keystroke>& out) {
    for (char ch : bytes) {
        uint8_t b = static_cast<uint8_t>(ch);
        switch (state_) {
            case State::Ground:
                ground(b, out);
                break;
            case State::Esc:
                if (b == '[') {
                    state_ = State::Csi;
                    params_.clear();
                } else if (b == 'O') {
                    state_ = State::Ss3;
                } else if (b == 0x1B) {
                    // The second Esc opens a new sequence, so the state stays Esc.
                    out.push_back(kEscKey);  // Esc pressed twice
                } else {
                    // Any other byte after Esc (e.g. Alt+letter) is an Esc key followed by that
                    // byte taken as ordinary input.
                    out.push_back(kEscKey);
                    state_ = State::Ground;
                    ground(b, out);
                }
                break;
            case State::Csi:
                // "ESC [ [" is only recognised right after the first '[', before any parameter.
                if (b == '[' && params_.empty()) {
                    state_ = State::CsiLinux;
                } else if (b >= 0x20 && b <= 0x3F && params_.size() < 16) {
                    params_ += static_cast<char>(b);
                } else if (b >= 0x40 && b <= 0x7E) {
                    state_ = State::Ground;
                    finishCsi(b, out);
                } else {  // not a key sequence after all
                    state_ = State::Ground;
                    ground(b, out);
                }
                break;
            case State::CsiLinux:  // the Linux console's F1-F5: ESC [ [ A..E
                state_ = State::Ground;
                if (b >= 'A' && b <= 'E') out.push_back(extended(keyboard::kF1 + (b - 'A')));
                break;
            case State::Ss3:
                // SS3 digits are skipped without being stored, so a modified key decodes as the
                // unmodified one.
                if (b >= '0' && b <= '9') break;  // a modifier: the key itself follows
                state_ = State::Ground;
                switch (b) {
                    case 'A':
                        out.push_back(extended(keyboard::kUp));
                        break;
                    case 'B':
                        out.push_back(extended(keyboard::kDown));
                        break;
                    case 'C':
                        out.push_back(extended(keyboard::kRight));
                        break;
                    case 'D':
                        out.push_back(extended(keyboard::kLeft));
                        break;
                    case 'H':
                        out.push_back(extended(keyboard::kHome));
                        break;
                    case 'F':
                        out.push_back(extended(keyboard::kEnd));
                        break;
                    case 'M':
                        out.push_back(kEnterKey);
                        break;  // keypad Enter
                    case 'P':
                    case 'Q':
                    case 'R':
                    case 'S':
                        out.push_back(extended(keyboard::kF1 + (b - 'P')));
                        break;
                    default:
                        break;
                }
                break;
            case State::Utf8:
                // A byte that is not a continuation (10xxxxxx) abandons the partial character.
                if ((b & 0xC0) != 0x80) {  // broken sequence: drop it, take the byte anew
                    state_ = State::Ground;
                    ground(b, out);
                    break;
                }
                utf8_ = (utf8_ << 6) | (b & 0x3F);
                if (--utf8Left_ == 0) {
                    state_ = State::Ground;
                    auto c = platform::cp437::fromUnicode(static_cast<char32_t>(utf8_));
                    // Only characters that land in the upper half of code page 437 become keys;
                    // ASCII arrives as single bytes, and symbols that map below 0x80 would be
                    // control codes.
                    if (c && *c >= 0x80) out.push_back(keyboard::forChar(*c));
                }
                break;
        }
    }
}

void KeyDecoder::ground(uint8_t b, std::vector<Keystroke>& out) {
    // The CR flag lasts exactly one byte, so only an LF directly after CR is swallowed and CR LF
    // gives one Enter.
    bool cr = lastCr_;
    lastCr_ = false;
    if (b == 0x1B) {
        state_ = State::Esc;
    } else if (b == 0x0D) {
        out.push_back(kEnterKey);
        lastCr_ = true;
    } else if (b == 0x0A) {
        if (!cr) out.push_back(kEnterKey);  // LF from a pipe; after CR it is the same line end
    } else if (b == 0x7F || b == 0x08) {
        out.push_back({8, keyboard::kBackspace});
    } else if (b == 0x09) {
        out.push_back({9, keyboard::kTab});
    } else if (b == 0) {
        // Ctrl+Space: nothing a program of ours reads
    } else if (b < 0x20) {
        // Ctrl+letter arrives as 1..26; the code stays as the character and the scan code is the
        // letter's, e.g. 3 (Ctrl+C) uses the scan of 'c'.
        out.push_back({b, keyboard::forChar(static_cast<uint8_t>('a' + b - 1)).scan});
    } else if (b < 0x80) {
        out.push_back(keyboard::forChar(b));
    } else if (b >= 0xC2 && b <= 0xF4) {
        state_ = State::Utf8;
        // The lead byte gives the continuation count (1, 2 or 3) and its payload bits. For "é" =
        // C3 A9: utf8_ = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        utf8Left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        utf8_ = b & (b >= 0xF0 ? 0x07 : b >= 0xE0 ? 0x0F : 0x1F);
    }
}

void KeyDecoder::finishCsi(uint8_t final, std::vector<Keystroke>& out) {
    // Reports such as SGR mouse ("ESC [ <...M") or device answers start with one of these markers
    // and produce no key.
    if (!params_.empty() && (params_[0] == '<' || params_[0] == '?' || params_[0] == '>'))
        return;  // reports of the terminal, not keys
    switch (final) {
        case 'A':
            out.push_back(extended(keyboard::kUp));
            return;
        case 'B':
            out.push_back(extended(keyboard::kDown));
            return;
        case 'C':
            out.push_back(extended(keyboard::kRight));
            return;
        case 'D':
            out.push_back(extended(keyboard::kLeft));
            return;
        case 'H':
            out.push_back(extended(keyboard::kHome));
            return;
        case 'F':
            out.push_back(extended(keyboard::kEnd));
            return;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            out.push_back(extended(keyboard::kF1 + (final - 'P')));
            return;
        case 'Z':
            out.push_back(extended(keyboard::kTab));
            return;  // Shift+Tab
        case '~':
            break;
        default:
            return;
    }
    // Tilde keys are picked by number: "ESC [ 5 ~" is PgUp, 11..15 are F1..F5, and 17..21 are
    // F6..F10 (17 -> kF1 + 5). F11 and F12 use their own scan codes, not kF1 + 10/11. An absent
    // number counts as 1, giving Home.
    uint8_t scan = 0;
    switch (firstParam(params_)) {
        case 1:
        case 7:
            scan = keyboard::kHome;
            break;
        case 2:
            scan = keyboard::kIns;
            break;
        case 3:
            scan = keyboard::kDel;
            break;
        case 4:
        case 8:
            scan = keyboard::kEnd;
            break;
        case 5:
            scan = keyboard::kPgUp;
            break;
        case 6:
            scan = keyboard::kPgDn;
            break;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            scan = static_cast<uint8_t>(keyboard::kF1 + firstParam(params_) - 11);
            break;
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            scan = static_cast<uint8_t>(keyboard::kF1 + 5 + firstParam(params_) - 17);
            break;
        case 23:
            scan = keyboard::kF11;
            break;
        case 24:
            scan = keyboard::kF12;
            break;
        default:
            return;  // bracketed paste markers and others
    }
    out.push_back(extended(scan));
}

// Called when no more bytes came after a partial sequence. Only Esc and a bare "ESC [" are turned
// into keys; any other partial sequence is dropped.
void KeyDecoder::timeout(std::vector<Keystroke>& out) {
    if (state_ == State::Esc) {
        out.push_back(kEscKey);
    } else if (state_ == State::Csi && params_.empty()) {
        out.push_back(kEscKey);  // Esc followed by '[' typed quickly
        out.push_back(keyboard::forChar('['));
    }
    state_ = State::Ground;
}

// ---- AnsiScreen ----

std::string AnsiScreen::sgr(uint8_t attr) {
    // 0x07 (light grey on black) is the terminal default, so a plain reset does. Otherwise, e.g.
    // 0x1E: fg 14 -> "93" (bright, yellow), bg 1 -> "44", giving "\x1b[0;93;44m". Bit 7 adds ";5"
    // (blink).
    if (attr == 0x07) return "\x1b[0m";
    std::string s = "\x1b[0;";
    uint8_t fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    s += fg < 8 ? '3' : '9';
    s += kAnsiColour[fg & 7];
    s += ";4";
    s += kAnsiColour[bg];
    if (attr & 0x80) s += ";5";
    s += 'm';
    return s;
}

// Records that the terminal was just cleared, so shown_ becomes blank grey cells with the cursor
// at home and later updates send only differences from that.
void AnsiScreen::cleared() {
    for (size_t i = 0; i < shown_.size(); i += 2) {
        shown_[i] = ' ';
        shown_[i + 1] = 0x07;
    }
    valid_ = true;
    attr_ = 0x07;
    row_ = col_ = 0;
}

void AnsiScreen::invalidate() {
    // Impossible values (-1) make the next update repaint every cell, reset the colour and move
    // the cursor.
    valid_ = false;
    attr_ = -1;
    row_ = col_ = -1;
}

void AnsiScreen::update(std::span<const uint8_t> cells, int cursorRow, int cursorCol,
                        std::string& out) {
    // cells holds 80x25 pairs of character and attribute; a shorter buffer is ignored.
    if (cells.size() < shown_.size()) return;
    auto moveTo = [&](int r, int c) {
        out += "\x1b[";
        out += std::to_string(r + 1);
        out += ';';
        out += std::to_string(c + 1);
        out += 'H';
        row_ = r;
        col_ = c;
    };
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            size_t at = static_cast<size_t>(r * 80 + c) * 2;
            uint8_t ch = cells[at], attr = cells[at + 1];
            if (valid_ && shown_[at] == ch && shown_[at + 1] == attr) continue;
            // Consecutive changed cells on a row reuse the cursor the previous glyph advanced, so
            // a move is sent only after a skipped cell.
            if (row_ != r || col_ != c) moveTo(r, c);
            if (attr_ != attr) {
                out += sgr(attr);
                attr_ = attr;
            }
            glyphs().append(out, ch);
            shown_[at] = ch;
            shown_[at + 1] = attr;
            if (++col_ == 80) row_ = col_ = -1;  // terminals differ on where the cursor is now
        }
    }
    valid_ = true;
    // The cursor is placed last, and only if it lies on the screen and the repaint did not leave
    // it there.
    if (cursorRow >= 0 && cursorRow < 25 && cursorCol >= 0 && cursorCol < 80 &&
        (row_ != cursorRow || col_ != cursorCol))
        moveTo(cursorRow, cursorCol);
}

int AnsiScreen::lastUsedRow() const {
    // A row is used if any cell has a visible character or a non-default attribute; returns -1 for
    // a blank screen.
    for (int r = 24; r >= 0; --r)
        for (int c = 0; c < 80; ++c) {
            size_t at = static_cast<size_t>(r * 80 + c) * 2;
            if ((shown_[at] != ' ' && shown_[at] != 0) || shown_[at + 1] != 0x07) return r;
        }
    return -1;
}

// ---- Teletype ----

void Teletype::write(std::string_view cp437, std::string& out) {
    const auto* p = reinterpret_cast<const uint8_t*>(cp437.data());
    const size_t n = cp437.size();
    size_t i = 0;
    while (i < n) {
        // Plain ASCII goes through as it is, eight bytes at a time.
        size_t j = i;
        while (j + 8 <= n) {
            uint64_t x;
            std::memcpy(&x, p + j, 8);
            constexpr uint64_t k01 = 0x0101010101010101ull, k80 = 0x8080808080808080ull;
            // Classic byte-wise test: a byte below 0x20 borrows and sets its bit 7 in x - 0x20
            // while its own bit 7 is clear.
            uint64_t below20 = (x - k01 * 0x20) & ~x & k80;
            // Adding 1 per byte sets bit 7 for 0x7F; OR-ing x also flags bytes already at 0x80 or
            // above.
            uint64_t above7e = ((x + k01 * (127 - 0x7E)) | x) & k80;
            if (below20 | above7e) break;
            j += 8;
        }
        while (j < n && p[j] >= 0x20 && p[j] < 0x7F) ++j;
        if (j > i) {
            cr_ = false;  // a CR not followed by LF is dropped
            out.append(cp437.data() + i, j - i);
            i = j;
            continue;
        }
        // BEL and BS are dropped, and any other control or high byte is shown as its code page 437
        // glyph.
        uint8_t b = p[i++];
        if (b == 13) {
            cr_ = true;
            continue;
        }
        cr_ = false;
        if (b == 10) {
            out += '\n';
        } else if (b != 7 && b != 8) {
            glyphs().append(out, b);
        }
    }
}

// ---- line input ----

void typeLine(std::string_view utf8, std::vector<Keystroke>& out) {
    // A byte that fails to decode is skipped alone and decoding resumes after it. Characters with
    // no code page 437 form are dropped, and the line always ends with Enter.
    size_t i = 0;
    while (i < utf8.size()) {
        size_t at = i;
        auto cp = platform::cp437::decodeUtf8(utf8, i);
        if (!cp) {
            i = at + 1;
            continue;
        }
        auto b = platform::cp437::fromUnicode(*cp);
        if (b) out.push_back(keyboard::forChar(*b));
    }
    out.push_back(kEnterKey);
}

}  // namespace host::terminal
