// Whole runs of the reader on the emulated PC, headless, over small data directories: the start
// message, the imprint box over the main-screen picture, the main screen, the fades of the
// shutdown and the closing text; the failures of the set-up and menu files; run-time errors.
#include "reader/shell/program_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <tuple>

#include "platform/console/console.h"
#include "platform/core/issue_identity.h"
#include "platform/gfx/user_driver.h"
#include "platform/sound/sound.h"
#include "reader/menu/menu_file.h"
#include "reader/menu/menu_panels.h"
#include "reader/screen/mouse_cursor.h"
#include "reader/screen/text_drawing.h"
#include "reader/shell/screen_effects.h"
#include "reader/shell/tests/shell_bench.h"
#include "reader/viewer/viewer_commands.h"
#include "testing/files.h"
#include "testing/headless.h"
#include "testing/snapshot_files.h"

namespace nk96::shell {
namespace {

using namespace test;

// Every state the reader keeps between runs in one process, back to the start.
void resetReader() {
    // Called from SetUp, TearDown and before every run, because each of these modules keeps global
    // state that an earlier Main, even one that ended with an exit, would leave changed.
    ResetShellState();
    ResetTextWindow();
    screen::ResetTextState();
    screen::ResetMouseCursorState();
    menu::ResetMenuFileState();
    menu::ResetPanelData();
    viewer::ResetViewer();
}

// Whether the music still played when the reader ended (the player goes with its machine).
bool g_playingAtEnd = true;
void readerMain() {
    // Set first, so a run that returns without a ProgramExit reports true.
    g_playingAtEnd = true;
    try {
        Main();
    } catch (const platform::ProgramExit&) {
        // The status is read before rethrowing; the rethrow keeps the program's exit for the
        // runner, which takes the status from it.
        g_playingAtEnd = sound::status().playing;
        throw;
    }
}

// The closing text as the user reads it: 23 lines, each non-empty one 72 characters.
const std::vector<std::string> kClosingText = {
    "                                ╔════════════╗                          ",
    "                                ║ -= NK96 =- ║                          ",
    "      ┌───────────────══════════╩═══■■■■■════╩══════════───────────────┐",
    "      └- - - ∙ ∙          Quelltakt 96 - Februar 96           ∙ ∙ - - ─┘",
    "",
    "        Quelltakt  ist  DAS  Programmierermagazin, eine  Fundgrube für  ",
    "        jeden  Programmierfreak  oder  für  solche, die es  mal werden  ",
    "        wollen.  Assembler.  BASIC.  Pascal.  Theorien.  Tips. Tricks.  ",
    "        Grafix. Doch: Themen nicht nur übers Programmieren.             ",
    "",
    "                      Und das beste: K-O-S-T-E-N-L-O-S!                 ",
    "",
    "        Die  Addy für alle Schreibsüchtigen, Hilfesuchenden, sonstigen  ",
    "        Interessierten und natürlich auch für Programmierer:            ",
    "",
    "                                  Quelltakt                             ",
    "                               c/o Jannik Oltmanns                      ",
    "                           Am Mühlengraben 23                           ",
    "                           26835 Fehnhusen                              ",
    "                    Email:  qt96@fehnnet.example.org                    ",
    "      ┌- - - ∙ ∙                                              ∙ ∙ - - ─┐",
    "      └───────────────══════════════■■■■■══════════════────────────────┘",
    "   Quelltakt ist FREEWARE. (c) 1996 Redaktion Quelltakt und die Autoren.",
};

// find_last_not_of returns npos for an empty or all-blank string, and npos + 1 wraps to 0, so
// erase(0) empties it: "   " becomes "".
std::string rightTrimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// A small 4-channel module: one looping square-wave sample, a note on every row.
Bytes tinyModule() {
    // 1084 bytes is the 4-channel module header: 20-byte title, 31 sample records of 30 bytes from
    // offset 20, song length at 950, order table from 952 (all zero, so pattern 0), "M.K." at
    // 1080.
    Bytes m(1084, 0);
    std::copy_n("QT test", 7, m.begin());
    const uint16_t words = 500;  // sample length in words
    // Lengths are big-endian words: 500 = 0x01F4 gives bytes 0x01 and 0xF4; 500 words make the
    // 1000 sample bytes added below.
    m[20 + 22] = words >> 8, m[20 + 23] = words & 0xFF;
    m[20 + 25] = 64;                                     // volume
    m[20 + 28] = words >> 8, m[20 + 29] = words & 0xFF;  // loop over the whole sample
    m[950] = 1;                                          // song length
    m[951] = 127;
    std::copy_n("M.K.", 4, m.begin() + 1080);
    // Pattern 0: 64 rows of four 4-byte cells, the note only in channel 0 and channels 1 to 3
    // empty, 1024 bytes in all.
    for (int row = 0; row < 64; ++row) {
        // Period = (0x01 & 0x0F) << 8 | 0xAC = 428; sample = (0x01 & 0xF0) | 0x10 >> 4 = 1.
        Bytes cell = {0x01, 0xAC, 0x10, 0x00};  // sample 1, period 428 (C-2)
        m.insert(m.end(), cell.begin(), cell.end());
        for (int ch = 1; ch < 4; ++ch) m.insert(m.end(), 4, 0);
    }
    // A square wave with a 40-byte period: 20 bytes at +90, then 20 at -90 (stored as the byte
    // 166).
    for (int i = 0; i < 2 * words; ++i) m.push_back(static_cast<uint8_t>(i % 40 < 20 ? 90 : -90));
    return m;
}

// Only ShowClosingText runs, so the console output holds nothing but the 23 lines, each ended by
// CR LF.
TEST(ClosingText, TwentyThreeLinesOfSeventyTwoCharactersByteForByte) {
    Drive drive;
    TestPc pc(drive.root);
    ShowClosingText();
    std::string expected;
    for (const std::string& line : kClosingText) {
        std::string bytes = platform::cp437::text(line);
        EXPECT_TRUE(bytes.empty() || bytes.size() == 72) << line;
        expected += bytes + "\r\n";
    }
    EXPECT_EQ(pc.clock.out, expected);
    // The text attribute stays at 0x07 because the closing text sets no colour.
    EXPECT_EQ(console::state().textAttr, 0x07);  // no colour is set for it
}

class ReaderRun : public ::testing::Test {
  protected:
    Drive drive;
    Picture16 picture = bandPicture();

    // Five menu records, setup words with music off, the picture and the graphics driver: the
    // least a run needs to reach the main screen.
    void SetUp() override {
        resetReader();
        drive.put("nk96menu.___", menuFile({{1, "unsichtbar", 0},
                                            {1, "Artikel", 0},
                                            {2, "Editorial", 1},
                                            {1, "Kurs", 0},
                                            {1, "Extras", 0}}));
        // Word 1 = 7 turns the music off, so no module file is needed; word 8 = 0 leaves
        // FastWindow off.
        putSetup({7, 220, 5, 1, 0, 0, 1, 0, 0});
        // Stored scrambled as the reader expects; the run unscrambles it into the scratch file
        // before showing it.
        drive.putScrambled("main96.nkg", pcxFile(picture));
        drive.putScrambled("NK.NKG", gfx::buildDriverFile(gfx::svga256DriverInfo()));
    }
    void TearDown() override { resetReader(); }

    void putSetup(const std::vector<uint16_t>& words) { drive.put("setup.nkm", setupFile(words)); }

    // Resets again because a test may call run more than once, or call SetUp again between runs.
    platform::RunResult run(const std::string& script, std::vector<std::string> extra = {}) {
        resetReader();
        return qt_test::runHeadless(
            platform::ProgramInfo{"nk96", &readerMain, platform::ErrorReport::TurboPascal, true},
            script, drive.root, extra);
    }
    // The "snapshot name" script commands write name.vga, name.txt and the other snapshot files
    // into the drive folder, where these helpers read them back.
    VgaSnapshot vga(const std::string& name) const {
        return loadSnapshot(drive.root / (name + ".vga"));
    }
    std::vector<std::string> text(const std::string& name) const {
        return qt_test::readTextRows(drive.root / (name + ".txt"));
    }

    // The imprint's ten lines as the built-in texts place them: (x, y, code page 437 text); all
    // but the address block are centred on x = 320.
    static std::vector<std::tuple<int, int, std::string>> builtinImprint() {
        using platform::cp437::text;
        // Centred lines start at x = 320 - 4 * length with 8-pixel glyphs: the 39-character first
        // line gives 320 - 156 = 164, the 51-character line gives 116.
        return {
            {164, 120, text("Quelltakt - Ein Forum für Programmierer")},
            {116, 130, std::string(51, '\xC4')},
            {228, 150, text("Ausgabe 6 - Februar '96")},
            {150, 210, text("Verantwortlich:")},
            {280, 210, text("Henrike Wassermann")},
            {280, 235, text("Kalkbrennerweg 7")},
            {280, 260, text("29471 Quellbrück")},
            {112, 320, std::string(52, '\xC4')},
            {204, 335, text("Quelltakt kann, darf und soll")},
            {196, 350, text("möglichst weitergegeben werden!")},
        };
    }

    // The imprint screen: the picture, the two covered edge patches, the frame, the black box
    // and the ten white lines (without the mouse cursor).
    Planes expectedImprint(
        const std::vector<std::tuple<int, int, std::string>>& lines = builtinImprint()) const {
        // Video planes are 64 KiB each, so the picture's planes are widened to match the snapshot.
        Planes expected = picture.planes;
        for (auto& p : expected) p.resize(65536);
        // Only rows 478 and 479 are painted, because row 480 of the patches' rectangle lies below
        // the 480 visible rows.
        for (int y = 478; y <= 479; ++y)
            for (int x : {63, 625})
                for (int dx = 0; dx < 7; ++dx) setPixel(expected, x + dx, y, 8);
        // The loops below span x 100 to 540 and y 100 to 380, the box's corner plus 440 and 280.
        FrameArgs box{100, 100, 440, 280, 5, 5, 5, 5};
        for (int y = 100; y <= 380; ++y)
            for (int x = 100; x <= 540; ++x)
                if (auto c = frameColour(box, x, y)) setPixel(expected, x, y, *c);
        // The box interior, 10 pixels inside the frame on each side, is cleared to colour 0.
        for (int y = 110; y <= 370; ++y)
            for (int x = 110; x <= 530; ++x) setPixel(expected, x, y, 0);
        // Each character is an 8x14 ROM glyph, the top bit of a row leftmost; set bits become
        // colour 15.
        for (const auto& [x, y, bytes] : lines) {
            // The label at 150 and the address block at 280 are left-aligned; every other line
            // must pass the centring rule.
            if (x != 150 && x != 280) {
                EXPECT_EQ(x, 320 - 4 * static_cast<int>(bytes.size()));
            }
            for (size_t i = 0; i < bytes.size(); ++i)
                for (int r = 0; r < 14; ++r)
                    for (int b = 0; b < 8; ++b)
                        if ((romGlyphRow(static_cast<uint8_t>(bytes[i]), r) >> (7 - b)) & 1)
                            setPixel(expected, x + 8 * static_cast<int>(i) + b, y + r, 15);
        }
        return expected;
    }

    // Title (no picture: a black screen until a key), imprint box, main screen, Esc.
    static constexpr const char* kThrough =
        "wait 500\nsnapshot start\n"
        "idle\nkey Enter\n"
        "idle\nsnapshot imprint\nkey Enter\n"
        "idle\nsnapshot menu\nkey Esc\n";
};

TEST_F(ReaderRun, FromTheStartMessageThroughTheImprintToTheClosingText) {
    platform::RunResult r = run(kThrough);
    ASSERT_EQ(r.status, 0) << r.err;

    // The start message stands alone on the text screen during the one-second pause.
    EXPECT_EQ(rightTrimmed(text("start")[0]),
              "Starte Quelltakt 96... einige Sekunden Geduld bitte!");

    // The closing text, on the screen and (without trailing blanks) on standard output.
    std::vector<std::string> rows = text("exit");
    // The text screen always has 25 rows, even though the closing text fills only 23.
    ASSERT_EQ(rows.size(), 25u);
    std::string out;
    for (size_t i = 0; i < kClosingText.size(); ++i) {
        // Text rows are 80 columns wide: a 72-character line leaves 8 blanks, and an empty line
        // leaves 80.
        std::string padded = kClosingText[i] + std::string(kClosingText[i].empty() ? 80 : 8, ' ');
        EXPECT_EQ(rows[i], padded) << "line " << i + 1;
        out += rightTrimmed(kClosingText[i]) + "\n";
    }
    EXPECT_EQ(rightTrimmed(rows[23]), "");
    // Standard output gets the lines without trailing blanks.
    EXPECT_EQ(r.out, out);

    // The scratch file is left holding the main-screen picture.
    EXPECT_EQ(drive.get("Zwischli.dat"), pcxFile(picture));
}

TEST_F(ReaderRun, ImprintBoxStandsOverThePictureWithItsTenLines) {
    ASSERT_EQ(run(kThrough).status, 0);
    VgaSnapshot shot = vga("imprint");
    // The loader turns the picture output back on only after a successful load.
    EXPECT_TRUE(shot.pictureOn);
    EXPECT_EQ(shot.displayStart, 0);
    // DAC components are 6-bit, so each 8-bit header value is shifted right by 2: 200 becomes 50.
    for (int c = 1; c < 16; ++c)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(shot.dac[3 * c + k], picture.palette[c][k] >> 2);

    Planes expected = expectedImprint();
    // The mouse cursor stands at (320, 240): its 12x12 block is the cursor's business.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // Skips the cursor's block, x 321 to 332 and y 241 to 252.
            if (x > 320 && x <= 332 && y > 240 && y <= 252) continue;
            ASSERT_EQ(shot.colour(x, y), pixel(expected, x, y)) << "pixel " << x << "," << y;
        }
    EXPECT_EQ(shot.colour(321, 241), 10);  // the tip of the arrow

    // On the main screen the picture is clean again, the edge patches stay covered.
    VgaSnapshot menu = vga("menu");
    EXPECT_EQ(menu.colour(320, 460), pixel(picture.planes, 320, 460));
    EXPECT_EQ(menu.colour(300, 300), pixel(picture.planes, 300, 300));  // between the panels
    // The patches still hold colour 8 on the main screen.
    EXPECT_EQ(menu.colour(63, 478), 8);
    EXPECT_EQ(menu.colour(631, 480 - 1), 8);
    EXPECT_EQ(menu.colour(6, 6), 0);  // the frame of panel 1
}

TEST_F(ReaderRun, ShutDownFadesThePictureOutAndTheScreenToWhite) {
    // Esc at the root menu; the fade-out runs for 64 x 22 ms, then the fade to white for
    // 64 x 2 ms: snapshots in the middle of each (the virtual clock makes them repeatable).
    platform::RunResult r =
        run("idle\nkey Enter\nidle\nkey Enter\nidle\nkey Esc\n"
            "wait 700\nsnapshot fadeout\nwait 660\nsnapshot white1\nwait 40\nsnapshot white2\n");
    ASSERT_EQ(r.status, 0) << r.err;

    // 700 ms into a fade of 22 ms steps is about 31 steps; the wide bounds allow for when the fade
    // begins after Esc.
    VgaSnapshot out = vga("fadeout");
    std::array<int, 48> start{};
    for (int c = 1; c < 16; ++c)
        for (int k = 0; k < 3; ++k) start[3 * c + k] = picture.palette[c][k] >> 2;
    int steps = 0;
    // Entries 3 to 47 are colours 1 to 15; each component falls by one per step and stops at 0, so
    // the largest drop is the step count and every entry must equal max(0, start - steps).
    for (int i = 3; i < 48; ++i) steps = std::max(steps, start[i] - out.dac[i]);
    EXPECT_GT(steps, 20);
    EXPECT_LT(steps, 45);
    for (int i = 3; i < 48; ++i) EXPECT_EQ(out.dac[i], std::max(0, start[i] - steps)) << i;

    VgaSnapshot w1 = vga("white1"), w2 = vga("white2");
    // 256 entries of three components.
    ASSERT_EQ(w1.dac.size(), 768u);
    ASSERT_EQ(w2.dac.size(), 768u);
    for (const VgaSnapshot* w : {&w1, &w2}) {
        // 38400 bytes per plane is 640 x 480 / 8, the whole visible screen, cleared to colour 0.
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(std::all_of(w->planes[k].begin(), w->planes[k].begin() + 38400,
                                    [](uint8_t b) { return b == 0; }));
        // Entry 0 rises as a grey: red, green and blue are always equal.
        EXPECT_EQ(w->dac[0], w->dac[1]);
        EXPECT_EQ(w->dac[0], w->dac[2]);
    }
    // The two snapshots 40 ms apart must both be above black and rising.
    EXPECT_GT(w1.dac[0], 0);
    EXPECT_GT(w2.dac[0], w1.dac[0]);
    EXPECT_EQ(rightTrimmed(text("exit")[1]), rightTrimmed(kClosingText[1]));
}

// Without a mouse no cursor is drawn, so the whole screen is compared, with no block skipped.
TEST_F(ReaderRun, WithoutAMouseAKeyDismissesTheImprintAndAllElseIsTheSame) {
    platform::RunResult r = run(kThrough, {"--no-mouse"});
    ASSERT_EQ(r.status, 0) << r.err;
    VgaSnapshot shot = vga("imprint");
    Planes expected = expectedImprint();
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(shot.colour(x, y), pixel(expected, x, y)) << "pixel " << x << "," << y;
    EXPECT_EQ(rightTrimmed(text("exit")[22]), rightTrimmed(kClosingText[22]));
}

TEST_F(ReaderRun, AClickDismissesTheImprintBox) {
    // The press ends the wait at once; the button is still down when the root menu starts, so
    // its release there counts as a click on the first root button, where the mouse was put.
    platform::RunResult r =
        run("idle\nkey Enter\nidle\ndown left\nidle\nsnapshot menu\nup left\nidle\n"
            "snapshot submenu\nkey Esc\nidle\nkey Esc\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(vga("menu").colour(6, 6), 0);  // the frame of panel 1
    VgaSnapshot sub = vga("submenu");
    // A button in panel 2 changes, so the click opened the first root entry's submenu.
    EXPECT_NE(sub.colour(24, 133), vga("menu").colour(24, 133));  // a button in panel 2
    EXPECT_EQ(rightTrimmed(text("exit")[0]), rightTrimmed(kClosingText[0]));
}

TEST_F(ReaderRun, MusicPlaysFromTheImprintBoxToTheEnd) {
    // Word 1 = 1 turns the music on; word 7 = 4 appends "4.nkm" to "data\gedudel", naming the
    // module stored below.
    putSetup({1, 0, 0, 0, 0, 0, 4, 0, 0});
    drive.putScrambled("gedudel4.nkm", tinyModule());
    fs::path wav = drive.root / "music.wav";
    platform::RunResult r = run(kThrough, {"--wav", wav.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    Bytes samples = qt_test::readBytes(wav);
    // The first 44 bytes are the WAV header; at least one sample after them must be non-zero.
    ASSERT_GT(samples.size(), 44u);
    EXPECT_TRUE(std::any_of(samples.begin() + 44, samples.end(), [](uint8_t b) { return b != 0; }));
    // The player had stopped by the time the program exited.
    EXPECT_FALSE(g_playingAtEnd);
    EXPECT_EQ(r.out.substr(0, 20), rightTrimmed(kClosingText[0]).substr(0, 20));
}

TEST_F(ReaderRun, AMissingMusicModuleIsNotNoticed) {
    // Music is on, but word 7 = 9 names gedudel9.nkm, which the drive does not hold; the run still
    // ends with status 0 and the closing text.
    putSetup({3, 220, 5, 1, 0, 0, 9, 0, 0});
    platform::RunResult r = run(kThrough);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(rightTrimmed(text("exit")[1]), rightTrimmed(kClosingText[1]));
}

TEST_F(ReaderRun, SetupAndMenuFileFailuresEndWithTheirMessagesAndStatusZero) {
    struct Case {
        std::string what;
        std::function<void()> prepare;
        std::vector<std::string> screen;
    };
    // Nine words need 18 bytes, so a file of 17 bytes fails on the ninth read and gives the second
    // message; without a menu file nothing is printed.
    const std::vector<Case> cases = {
        {"no setup file",
         [&] { fs::remove(drive.data("setup.nkm")); },
         {"Tja, leider konnte eine Setup-Datei nicht gefunden werden :-(.",
          "Ruf doch mal das Prog SETUP auf, um es richtig zu stellen!"}},
        {"a setup file of 17 bytes",
         [&] { drive.put("setup.nkm", Bytes(17, 0)); },
         {"Fehler in der Sound-Configdatei gefunden! Bitte SETUP aufrufen!"}},
        {"no menu file", [&] { fs::remove(drive.data("nk96menu.___")); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp puts back the files that the previous case removed or overwrote.
        SetUp();
        c.prepare();
        platform::RunResult r = run("");
        EXPECT_EQ(r.status, 0) << r.err;
        std::string out;
        for (const std::string& line : c.screen) out += line + "\n";
        EXPECT_EQ(r.out, out);
        std::vector<std::string> rows = text("exit");
        ASSERT_EQ(rows.size(), 25u);
        for (size_t i = 0; i < c.screen.size(); ++i) EXPECT_EQ(rightTrimmed(rows[i]), c.screen[i]);
        // Rows below the message must be blank; with no menu file, all 25 are.
        for (size_t i = c.screen.size(); i < 25; ++i) EXPECT_EQ(rightTrimmed(rows[i]), "") << i;
    }
}

TEST_F(ReaderRun, TooManyMenuRecordsGiveTheMessageInBlinkingRed) {
    // 151 records, record 1 at level 1, the rest at level 2; the message appears before any
    // graphics.
    std::vector<MenuRecord> records(151, MenuRecord{2, "zuviel", 0});
    records[1].level = 1;
    drive.put("nk96menu.___", menuFile(records));
    platform::RunResult r = run("");
    EXPECT_EQ(r.status, 0);
    const std::string message = "Plimm!...! Zuviele Buttons deklariert!";
    EXPECT_EQ(r.out, message + "\n");
    std::vector<std::string> attrs = qt_test::readTextRows(drive.root / "exit.attr");
    ASSERT_EQ(attrs.size(), 25u);
    // Each text cell is two hex digits of attribute; 0x84 sets the blink bit with red on black.
    for (size_t i = 0; i < message.size(); ++i) EXPECT_EQ(attrs[0].substr(2 * i, 2), "84") << i;
}

TEST_F(ReaderRun, UnreadableFilesEndWithTheRunTimeErrorReport) {
    struct Case {
        std::string what;
        std::function<void()> prepare;
        int status;
    };
    const std::vector<Case> cases = {
        {"a menu file whose last record is short",
         [&] { drive.put("nk96menu.___", Bytes(24 * 3 + 5, 1)); }, 100},
        {"a scratch file that cannot be created",
         [&] { fs::create_directories(drive.data("Zwischli.dat")); }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.prepare();
        platform::RunResult r = run("idle\nkey Enter\n");
        EXPECT_EQ(r.status, c.status) << r.err;
        // The report is "Runtime error N at ..." and ends with a full stop and a newline.
        std::string report = "Runtime error " + std::to_string(c.status) + " at ";
        ASSERT_NE(r.out.find(report), std::string::npos) << r.out;
        EXPECT_EQ(r.out.back(), '\n');
        EXPECT_EQ(r.out[r.out.size() - 2], '.');
    }
}

// ---- An issue's own identity ----

// A window host on the virtual clock that keeps the titles it is given.
class TitleHost final : public platform::Host {
  public:
    // Not real time, and the clock stays at 0, so runs on this host are repeatable.
    bool realTime() const override { return false; }
    platform::Micros clock() override { return 0; }
    void pollEvents(std::vector<platform::Event>&) override {}
    void waitEvent(platform::Micros) override {}
    void present(const vga::Frame&) override {}
    sound::AudioSink& audio() override { return sink_; }
    void setTitle(std::string_view utf8) override { titles.emplace_back(utf8); }
    // Static, because the host is handed to runProgram as a unique_ptr and the test reads the
    // titles only after the run.
    static inline std::vector<std::string> titles;

  private:
    // An audio sink that opens and accepts every call but outputs nothing.
    struct Silence final : sound::AudioSink {
        int sampleRate() const override { return 44100; }
        bool open(sound::AudioRender) override { return true; }
        void close() override {}
        void lock() override {}
        void unlock() override {}
    } sink_;
};

class IdentityRun : public ReaderRun {
  protected:
    void putIdentity(const platform::identity::IssueIdentity& id) {
        drive.putScrambled(platform::identity::kFileName, platform::identity::encode(id));
    }
    // The whole way through, as ReaderRun::kThrough, with the snapshots of every stage.
    std::map<std::string, Bytes> snapshotsThrough(platform::RunResult& r) {
        r = run(kThrough);
        std::map<std::string, Bytes> files;
        for (const char* name : {"start.txt", "start.attr", "imprint.vga", "imprint.png",
                                 "menu.vga", "menu.png", "exit.txt", "exit.attr", "exit.png"})
            files[name] = qt_test::readBytes(drive.root / name);
        return files;
    }
};

TEST_F(IdentityRun, AnIssueWithItsOwnTextsShowsThemEverywhere) {
    using platform::cp437::text;
    platform::identity::IssueIdentity own;
    own.rootTitle = text("Bitwerk 3 - Herbst 1997");
    own.windowTitle = text("Bitwerk 3 · Herbst 1997");
    own.imprint = {text("Bitwerk - Das Heft für Bastler"),
                   std::string(30, '\xCD'),
                   text("Ausgabe 3 - Herbst '97"),
                   text("Herausgeber:"),
                   text("Mareike Sonnenkamp"),
                   text("Ziegeleistraße 14"),
                   text("48999 Torfmoor"),
                   "",
                   text("Weitergeben erwünscht!"),
                   text("Jede Kopie zählt.")};
    own.closingText.emplace();
    for (size_t k = 0; k < 23; ++k)
        (*own.closingText)[k] =
            k % 5 == 4 ? "" : std::string(k, ' ') + "Bitwerk " + std::to_string(k);
    (*own.closingText)[0] = std::string(72, '\xB0');
    putIdentity(own);
    TitleHost::titles.clear();
    fs::path scriptFile = drive.root / "script.txt";
    qt_test::writeText(scriptFile, kThrough);
    // Runs with a window, so the title goes to TitleHost rather than to standard error or nowhere.
    platform::RunResult r = qt_test::runProgram(
        {"--window", "--snapshots", drive.root.string(), "--drive-c", drive.root.string(),
         "--script", scriptFile.string()},
        platform::ProgramInfo{"nk96", &Main, platform::ErrorReport::TurboPascal, true},
        std::make_unique<TitleHost>());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    // The window's title, in UTF-8 for the host.
    EXPECT_EQ(TitleHost::titles, std::vector<std::string>{"Bitwerk 3 · Herbst 1997"});

    // The imprint box with the issue's own ten lines in their places.
    std::vector<std::tuple<int, int, std::string>> lines;
    const int ys[10] = {120, 130, 150, 210, 210, 235, 260, 320, 335, 350};
    for (size_t k = 0; k < 10; ++k) {
        const std::string& t = (*own.imprint)[k];
        int x = k == 3 ? 150 : k >= 4 && k <= 6 ? 280 : 320 - 4 * static_cast<int>(t.size());
        lines.emplace_back(x, ys[k], t);
    }
    Planes expected = expectedImprint(lines);
    VgaSnapshot imprint = vga("imprint");
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (x > 320 && x <= 332 && y > 240 && y <= 252) continue;  // the mouse cursor
            ASSERT_EQ(imprint.colour(x, y), pixel(expected, x, y)) << "pixel " << x << "," << y;
        }

    // Panel 1 carries the issue's own root title in colour 1 on the frame's band.
    VgaSnapshot menu = vga("menu");
    const std::string& title = *own.rootTitle;
    // The title band spans rows 10 to 23 and 34 columns of 8 pixels from x 15; glyph bits are
    // colour 1, and the rest of the band is colour 7.
    for (int y = 10; y < 24; ++y)
        for (int x = 15; x < 15 + 8 * 34; ++x) {
            size_t i = static_cast<size_t>(x - 15) / 8;
            bool ink =
                i < title.size() &&
                (romGlyphRow(static_cast<uint8_t>(title[i]), y - 10) >> (7 - (x - 15) % 8)) & 1;
            ASSERT_EQ(menu.colour(x, y), ink ? 1 : 7) << "pixel " << x << "," << y;
        }

    // The closing text: each line written out to 72 columns, empty ones left empty.
    std::string out;
    // Standard output gets each line converted to UTF-8 and right-trimmed; empty lines stay empty.
    for (const std::string& line : *own.closingText)
        out += rightTrimmed(platform::cp437::toUtf8(line)) + "\n";
    EXPECT_EQ(r.out, out);
}

TEST_F(IdentityRun, WithTheBuiltInTextsOrABadFileTheRunIsTheSameAsWithoutOne) {
    platform::RunResult without;
    std::map<std::string, Bytes> reference = snapshotsThrough(without);
    ASSERT_EQ(without.status, 0) << without.err;
    ASSERT_EQ(without.err, "");

    platform::identity::IssueIdentity builtin;
    builtin.rootTitle = BuiltinRootTitle().str();
    builtin.imprint.emplace();
    for (size_t k = 0; k < 10; ++k) (*builtin.imprint)[k] = BuiltinImprint()[k].str();
    builtin.closingText.emplace();
    for (size_t k = 0; k < 23; ++k) (*builtin.closingText)[k] = BuiltinClosingText()[k].str();
    platform::identity::IssueIdentity tooLong = builtin;
    (*tooLong.imprint)[4] = std::string(32, 'x');

    struct Case {
        std::string what;
        Bytes file;
        std::string err;
    };
    const std::vector<Case> cases = {
        {"the built-in texts", platform::identity::encode(builtin), ""},
        {"a name too long for the box", platform::identity::encode(tooLong),
         "nk96: data\\ident96.nkt: line 8: line 5 of the imprint has 32 characters, at most 31; "
         "the built-in texts stay\n"},
    };
    // Both cases must match the run without a file in every snapshot and in standard output; only
    // the error report differs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drive.putScrambled(platform::identity::kFileName, c.file);
        platform::RunResult r;
        std::map<std::string, Bytes> files = snapshotsThrough(r);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, without.out);
        for (const auto& [name, bytes] : reference) {
            EXPECT_FALSE(bytes.empty()) << name;
            EXPECT_TRUE(files[name] == bytes) << name << " differs";
        }
    }
}

}  // namespace
}  // namespace nk96::shell
