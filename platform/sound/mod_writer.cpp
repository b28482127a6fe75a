/*
 * Serializes a Song into a four-channel "M.K." module image and builds a demo tune to feed it.
 * write validates the song, fills a 1084-byte header (title, 31 sample headers, order table, tag),
 * appends each pattern's cells in four-byte form and then the sample bytes. The demo half
 * synthesizes six instruments and fills patterns through set, fx and the pattern helpers, which
 * put drums on channel 0, bass on 1, chords on 2 and lead on 3; demoModule passes the finished
 * song to write.
 */
#include "platform/sound/mod_writer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string_view>

namespace sound::mod {
namespace {

// ProTracker's period table for finetune 0, octaves 1 to 3.
constexpr std::array<uint16_t, 36> kPeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  //
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  //
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// Writes the low 16 bits of v, high byte first; any higher bits are dropped.
void put16be(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = static_cast<uint8_t>(v >> 8);
    out[at + 1] = static_cast<uint8_t>(v);
}

// Copies at most `width` bytes with no terminator; a shorter text leaves the zeros the header
// started with.
void putText(std::vector<uint8_t>& out, size_t at, const std::string& s, size_t width) {
    std::copy_n(s.begin(), std::min(s.size(), width), out.begin() + static_cast<ptrdiff_t>(at));
}

}  // namespace

// Looks up the finetune-0 table: A-2 is octave 2, semitone 9, index 21, period 254.
uint16_t period(int octave, int semitone) {
    if (octave < 1 || octave > 3 || semitone < 0 || semitone > 11)
        throw std::invalid_argument("note outside octaves 1 to 3");
    return kPeriods[static_cast<size_t>((octave - 1) * 12 + semitone)];
}

// Song-wide limits are checked first, sample and cell limits as they are written; a throw leaves
// no partial result because the image is local.
std::vector<uint8_t> write(const Song& song) {
    if (song.samples.size() > kMaxSamples) throw std::invalid_argument("more than 31 samples");
    if (song.patterns.empty() || song.patterns.size() > kMaxPatterns)
        throw std::invalid_argument("1 to 64 patterns");
    if (song.order.empty() || song.order.size() > 128)
        throw std::invalid_argument("order list of 1 to 128 entries");
    for (uint8_t p : song.order)
        if (p >= song.patterns.size()) throw std::invalid_argument("order names no pattern");
    if (song.title.size() > 20) throw std::invalid_argument("title longer than 20");

    // Header offsets: title 0, sample header i at 20 + 30 i, song length 950, restart 951, orders
    // 952, tag 1080; unused bytes stay zero.
    std::vector<uint8_t> out(1084, 0);
    putText(out, 0, song.title, 20);
    std::vector<uint8_t> sampleData;
    for (size_t i = 0; i < song.samples.size(); ++i) {
        const Sample& s = song.samples[i];
        // Rounded up to an even count because the header stores lengths in words: 5 bytes become
        // 6, stored as 3.
        size_t length = (s.data.size() + 1) & ~size_t{1};
        if (length > kMaxSampleBytes) throw std::invalid_argument("sample longer than 131070");
        if (s.name.size() > 22) throw std::invalid_argument("sample name longer than 22");
        if (s.volume > 64 || s.finetune < -8 || s.finetune > 7)
            throw std::invalid_argument("sample volume or finetune out of range");
        // Both loop fields must be even because they are stored halved, and the loop must fit in
        // the padded length.
        if ((s.loopStart | s.loopLength) & 1u || s.loopStart + s.loopLength > length)
            throw std::invalid_argument("sample loop outside the sample or odd");
        size_t at = 20 + 30 * i;
        putText(out, at, s.name, 22);
        put16be(out, at + 22, static_cast<uint32_t>(length / 2));
        // Finetune is kept as a four-bit two's complement nibble: -1 becomes 0x0F, 7 stays 0x07.
        out[at + 24] = static_cast<uint8_t>(s.finetune & 0x0F);
        out[at + 25] = s.volume;
        // A sample without a loop carries the customary one-word loop at its start.
        put16be(out, at + 26, s.loopLength ? s.loopStart / 2 : 0);
        put16be(out, at + 28, s.loopLength ? s.loopLength / 2 : 1);
        for (int8_t v : s.data) sampleData.push_back(static_cast<uint8_t>(v));
        // The pad byte keeps the data as long as the word count written into the header.
        if (s.data.size() & 1u) sampleData.push_back(0);
    }
    // Unused sample slots get a loop length of one word, like unlooped samples, with every other
    // field zero.
    for (size_t i = song.samples.size(); i < kMaxSamples; ++i) put16be(out, 20 + 30 * i + 28, 1);
    out[950] = static_cast<uint8_t>(song.order.size());
    out[951] = song.restart;
    std::copy(song.order.begin(), song.order.end(), out.begin() + 952);
    // checkModule reads this tag at 1080 as four channels.
    std::copy_n("M.K.", 4, out.begin() + 1080);

    // Cells go out pattern by pattern, row by row, channel by channel, four bytes each: sample
    // 0x11, period 428 (0x1AC), effect 0xC and parameter 0x20 give 11 AC 1C 20.
    for (const Pattern& p : song.patterns) {
        for (const auto& row : p) {
            for (const Cell& c : row) {
                if (c.sample > kMaxSamples || c.period > 0x0FFF || c.effect > 0x0F)
                    throw std::invalid_argument("cell out of range");
                out.push_back(static_cast<uint8_t>((c.sample & 0xF0) | (c.period >> 8)));
                out.push_back(static_cast<uint8_t>(c.period));
                out.push_back(static_cast<uint8_t>(((c.sample & 0x0F) << 4) | c.effect));
                out.push_back(c.param);
            }
        }
    }
    // Sample data follows the patterns in sample order, matching the header lengths.
    out.insert(out.end(), sampleData.begin(), sampleData.end());
    return out;
}

// ---------------------------------------------------------------------------------------------
// The tune. The instruments are synthesized for playback at C-2 (about 8287 Hz on a PAL Amiga),
// where a 32-byte cycle sounds as middle C.

namespace {

// Turns sample indices into seconds when the drum envelopes are computed.
constexpr double kRate = 8287.0;

// Values start at 1 and follow the order of song.samples in demoSong, so each is its instrument's
// sample number in the module; reordering one breaks the other.
enum Instrument : uint8_t { Lead = 1, Bass, Kick, Snare, HiHat, Chord };

// A small deterministic noise source, so the module is the same on every build.
struct Noise {
    uint32_t state = 0x2545F491u;
    double next() {
        // A linear congruential step; unsigned arithmetic wraps modulo 2^32.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^23 give [0, 2), shifted to [-1, 1).
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

// Rounds and limits to -127..127, so -128 never appears and loud sums saturate.
int8_t clip(double v) {
    return static_cast<int8_t>(std::clamp(std::lround(v), -127l, 127l));
}

// The loop covers the whole cycle from byte 0, so the cycle must have an even length to pass
// write's loop check.
Sample looped(std::string name, std::vector<int8_t> cycle, uint8_t volume) {
    Sample s{std::move(name), std::move(cycle), volume, 0, 0, 0};
    s.loopLength = static_cast<uint32_t>(s.data.size());
    return s;
}

Sample leadSample() {
    // A square with softened edges: bright but not harsh once resampled.
    std::vector<int8_t> d(32);
    for (int i = 0; i < 32; ++i) d[i] = i < 16 ? 90 : -90;
    // Zero at each edge and ±60 just after it soften the jumps between +90 and -90.
    d[0] = d[16] = 0;
    d[1] = 60;
    d[17] = -60;
    return looped("lead: pulse", d, 38);
}

Sample bassSample() {
    std::vector<int8_t> d(64);
    // A rising ramp from -110 at i = 0 to +110 at i = 63.
    for (int i = 0; i < 64; ++i) d[i] = clip(-110.0 + 220.0 * i / 63.0);
    return looped("bass: saw", d, 56);
}

Sample chordSample() {
    std::vector<int8_t> d(32);
    // Rises from -100 to +100 over the first half, then falls; i = 31 gives -87.5, rounded to -88.
    for (int i = 0; i < 32; ++i)
        d[i] = clip(i < 16 ? -100.0 + 200.0 * i / 16 : 100.0 - 200.0 * (i - 16) / 16);
    return looped("chord: triangle", d, 30);
}

Sample kickSample() {
    std::vector<int8_t> d(2400);
    double phase = 0;
    // Starts at 2 so the first word, which write marks as an unlooped sample's one-word loop,
    // stays zero.
    for (size_t i = 2; i < d.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // The pitch glides from 160 Hz at t = 0 toward 45 Hz with a 30 ms time constant.
        double f = 45.0 + 115.0 * std::exp(-t / 0.03);
        // Accumulating phase lets the changing frequency bend the wave without jumps.
        phase += 2 * std::numbers::pi * f / kRate;
        d[i] = clip(127.0 * std::exp(-t / 0.11) * std::sin(phase));
    }
    return Sample{"kick: falling sine", d, 64, 0, 0, 0};
}

Sample snareSample() {
    std::vector<int8_t> d(2600);
    Noise n;
    for (size_t i = 2; i < d.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // A 185 Hz tone fading over 35 ms under noise fading over 70 ms; their peaks can sum past
        // 127, which clip limits.
        double body = 60.0 * std::exp(-t / 0.035) * std::sin(2 * std::numbers::pi * 185.0 * t);
        d[i] = clip(body + 85.0 * std::exp(-t / 0.07) * n.next());
    }
    return Sample{"snare: noise and tone", d, 46, 0, 0, 0};
}

Sample hihatSample() {
    // Differenced noise leans to the top of the spectrum; played an octave up.
    std::vector<int8_t> d(900);
    Noise n;
    // A different seed from the snare's, so the two noises differ.
    n.state = 0x9E3779B9u;
    double last = 0;
    for (size_t i = 2; i < d.size(); ++i) {
        // Time runs at twice the rate so the 18 ms envelope holds at the C-3 playback pitch.
        double t = static_cast<double>(i) / (2 * kRate);
        double v = n.next();
        d[i] = clip(100.0 * std::exp(-t / 0.018) * (v - last) / 2);
        last = v;
    }
    return Sample{"hihat: bright noise", d, 30, 0, 0, 0};
}

// Note names as a tracker shows them: "A-2", "C#3".
uint16_t note(std::string_view n) {
    // Two characters per name, so half the offset is the semitone: "C#" at 2 is 1, "A-" at 18 is
    // 9.
    static constexpr std::string_view names = "C-C#D-D#E-F-F#G-G#A-A#B-";
    size_t at = names.find(n.substr(0, 2));
    // An odd offset means the match straddles two names, such as "-C" at 1, and is rejected, as is
    // any length but three.
    if (n.size() != 3 || at == std::string_view::npos || at % 2)
        throw std::invalid_argument("bad note name");
    return period(n[2] - '0', static_cast<int>(at / 2));
}

void set(Pattern& p, int row, int ch, uint8_t sample, std::string_view n, uint8_t effect = 0,
         uint8_t param = 0) {
    // The whole cell is replaced; an empty note writes period 0 alongside the sample number.
    p[row][ch] = Cell{sample, n.empty() ? uint16_t{0} : note(n), effect, param};
}
void fx(Pattern& p, int row, int ch, uint8_t effect, uint8_t param) {
    // Changes only the effect, keeping any note already in the cell.
    p[row][ch].effect = effect;
    p[row][ch].param = param;
}

struct Harmony {
    const char* bassRoot;
    const char* bassOctave;
    const char* arpRoot;
    uint8_t arp;  // 0xy: the chord's third and fifth in semitones
};
// A minor, F, C, G: one bar of 16 rows each.
constexpr std::array<Harmony, 4> kChords = {{{"A-1", "A-2", "A-2", 0x37},
                                             {"F-1", "F-2", "F-2", 0x47},
                                             {"C-2", "C-3", "C-2", 0x47},
                                             {"G-1", "G-2", "G-2", 0x47}}};

void drums(Pattern& p, bool fillLastBar) {
    for (int bar = 0; bar < 4; ++bar) {
        int r = bar * 16;
        set(p, r + 0, 0, Kick, "C-2");
        set(p, r + 2, 0, HiHat, "C-3", 0xC, 0x18);
        set(p, r + 4, 0, Snare, "C-2");
        set(p, r + 6, 0, HiHat, "C-3", 0xC, 0x20);
        set(p, r + 8, 0, Kick, "C-2");
        set(p, r + 10, 0, Kick, "C-2", 0xC, 0x30);
        set(p, r + 12, 0, Snare, "C-2");
        set(p, r + 14, 0, HiHat, "C-3", 0xC, 0x18);
        set(p, r + 15, 0, HiHat, "C-3", 0xC, 0x10);
    }
    if (fillLastBar) {
        for (int r = 56; r < 64; ++r)
            set(p, r, 0, Snare, "C-2", 0xC, static_cast<uint8_t>(0x18 + 5 * (r - 56)));
    }
}

void bassAndChords(Pattern& p, bool sparse) {
    for (int bar = 0; bar < 4; ++bar) {
        // One entry of kChords per 16-row bar; bass on channel 1, chord on channel 2.
        const Harmony& c = kChords[bar];
        int r = bar * 16;
        if (sparse) {
            set(p, r, 1, Bass, c.bassRoot);
            set(p, r + 8, 1, Bass, c.bassOctave, 0xC, 0x20);
        } else {
            static constexpr std::array<int, 8> rows = {0, 2, 4, 6, 8, 10, 12, 14};
            // Eight bass notes per bar, with the octave note on rows 4 and 10.
            for (int k : rows)
                set(p, r + k, 1, Bass, (k == 4 || k == 10) ? c.bassOctave : c.bassRoot);
        }
        // The chord as a tracker arpeggio, re-struck every other row with a gentle decay.
        for (int k = 0; k < 16; ++k) {
            // Struck every fourth row when sparse; rows between keep the arpeggio effect without a
            // new note.
            if (k % (sparse ? 4 : 2) == 0)
                set(p, r + k, 2, Chord, c.arpRoot, 0x0, c.arp);
            else
                fx(p, r + k, 2, 0x0, c.arp);
        }
    }
}

// The lead written as a tracker shows it, one string of 16 rows per bar: "." is an empty row,
// "A-2" a note, "A-2/310" a note with effect 3 and parameter 0x10, "/444" an effect alone.
void lead(Pattern& p, std::initializer_list<std::string_view> bars) {
    // Rows count on across bars, so the second string starts at row 16.
    int row = 0;
    for (std::string_view bar : bars) {
        int first = row;
        size_t i = 0;
        while (i < bar.size()) {
            size_t end = std::min(bar.find(' ', i), bar.size());
            std::string_view token = bar.substr(i, end - i);
            i = end + 1;
            // A run of spaces yields empty tokens, which take no row.
            if (token.empty()) continue;
            size_t slash = token.find('/');
            std::string_view name = token.substr(0, slash);
            // "." or a bare effect writes no note, but every token still takes one row.
            if (!name.empty() && name != ".") set(p, row, 3, Lead, name);
            if (slash != std::string_view::npos) {
                std::string_view e = token.substr(slash + 1);
                if (e.size() != 3) throw std::invalid_argument("bad effect");
                // The three hex digits split into effect and parameter: "310" is 0x310, effect 3,
                // parameter 0x10.
                unsigned v = static_cast<unsigned>(std::stoul(std::string(e), nullptr, 16));
                fx(p, row, 3, static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v));
            }
            ++row;
        }
        // Each string must fill exactly 16 rows; otherwise every later bar would be shifted.
        if (row - first != 16) throw std::invalid_argument("a bar has 16 rows");
    }
}

}  // namespace

Song demoSong() {
    Song song;
    song.title = "quelltakt gedudel";
    song.samples = {leadSample(),  bassSample(),  kickSample(),
                    snareSample(), hihatSample(), chordSample()};

    // Value-initialized, so every cell not written stays empty.
    Pattern intro{};
    drums(intro, false);
    bassAndChords(intro, false);
    // Row 0 of the lead channel, which the intro leaves otherwise empty.
    fx(intro, 0, 3, 0xF, 0x06);  // speed 6 at the default 125 BPM

    Pattern themeA{};
    drums(themeA, false);
    bassAndChords(themeA, false);
    lead(themeA, {"A-2 . . . C-3 . B-2 . A-2 . . . E-2 /444 /444 /444",
                  "F-2 . A-2 . C-3 . . . D-3 /444 /444 /444 . . C-3 .",
                  "G-2 . . . E-2 . G-2 . C-3 . . . B-2 . . .",
                  "B-2 . . . G-2 . . . D-2 . G-2 . A-2/310 /300 /444 /444"});

    Pattern themeB{};
    drums(themeB, false);
    bassAndChords(themeB, false);
    lead(themeB, {"E-3 . D-3 . C-3 . D-3 . E-3 /446 /446 /446 . . A-2 .",
                  "F-3 . . . E-3 . C-3 . A-2 /444 /444 . C-3 . . .",
                  "E-3 . G-3 . E-3 . C-3 . G-3 /446 /446 . E-3 . . .",
                  "D-3 . . . B-2 . . . G-2 /444 . . A-2/310 /300 /444 ."});

    Pattern breakdown{};
    bassAndChords(breakdown, true);
    drums(breakdown, true);
    // Channel 0 of the first three bars is cleared after drums has filled it.
    for (int r = 0; r < 48; ++r) breakdown[r][0] = Cell{};  // drums only in the last bar
    lead(breakdown, {". . . . . . . . . . . . . . . .", ". . . . . . . . . . . . . . . .",
                     "E-3/C18 . . . . . . . D-3/C14 . . . . . . .",
                     "B-2/C10 . . . . . . . . . . . . . . /B00"});  // B00: back to the start

    song.patterns = {intro, themeA, themeB, breakdown};
    // Intro, theme A, theme B, A, B, breakdown; the breakdown's B00 jumps to order position 0, so
    // the intro follows it.
    song.order = {0, 1, 2, 1, 2, 3};
    return song;
}

std::vector<uint8_t> demoModule() {
    // write throws if the demo breaks any of its limits.
    return write(demoSong());
}

}  // namespace sound::mod
