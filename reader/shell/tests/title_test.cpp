// The title step: the picture decoder and the palette fade on the devices, and whole runs of the
// title step on the emulated PC with a fixture data directory (driver, picture, keys, failures).
#include "reader/shell/title_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/console/console.h"
#include "platform/core/data_scramble.h"
#include "platform/core/runtime.h"
#include "platform/dos/dos_system.h"
#include "platform/gfx/graph.h"
#include "platform/gfx/user_driver.h"
#include "platform/input/keyboard.h"
#include "platform/vga/vga_adapter.h"
#include "reader/menu/menu_file.h"
#include "reader/menu/menu_panels.h"
#include "reader/screen/mouse_cursor.h"
#include "reader/screen/text_drawing.h"
#include "reader/shell/program_flow.h"
#include "reader/shell/screen_effects.h"
#include "reader/shell/shell_state.h"
#include "reader/shell/tests/shell_bench.h"
#include "reader/viewer/viewer_commands.h"
#include "testing/files.h"
#include "testing/headless.h"

namespace nk96::shell {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Palette = std::array<uint8_t, 768>;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr size_t kPixels = size_t{kWidth} * kHeight;

// ---- fixtures: a drive folder, PCX files ----

using test::Drive;

Bytes svgaDriver() {
    return gfx::buildDriverFile(gfx::svga256DriverInfo());
}

// A 256-colour PCX file: header (manufacturer 10), the run-length data as given, the palette
// marker and the 8-bit palette.
Bytes pcxFile(const Bytes& data, const Palette& palette) {
    // Sized at once: growing the vector by insert trips a false array-bounds warning of GCC 12.
    Bytes f(128 + data.size() + 1 + palette.size(), 0);
    f[0] = 10;
    f[1] = 5;
    f[2] = 1;
    f[3] = 8;
    f[8] = (kWidth - 1) & 0xFF;
    f[9] = (kWidth - 1) >> 8;
    f[10] = (kHeight - 1) & 0xFF;
    f[11] = (kHeight - 1) >> 8;
    f[65] = 1;
    f[66] = kWidth & 0xFF;
    f[67] = kWidth >> 8;
    std::copy(data.begin(), data.end(), f.begin() + 128);
    f[128 + data.size()] = 0x0C;
    std::copy(palette.begin(), palette.end(), f.begin() + 129 + static_cast<long>(data.size()));
    return f;
}

// Encodes 640-wide rows as a PCX encoder does: runs of up to 63 within a row, and a value of
// 0xC0 or more always behind a count byte.
Bytes encodeRows(const Bytes& pixels) {
    Bytes out;
    for (size_t row = 0; row < pixels.size(); row += kWidth) {
        size_t x = 0;
        while (x < kWidth) {
            uint8_t v = pixels[row + x];
            size_t run = 1;
            while (x + run < kWidth && run < 63 && pixels[row + x + run] == v) ++run;
            if (run > 1 || v >= 0xC0) out.push_back(static_cast<uint8_t>(0xC0 + run));
            out.push_back(v);
            x += run;
        }
    }
    return out;
}

// The test picture: stripes of every colour index, different in each row.
Bytes titleImage() {
    Bytes p(kPixels);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) p[size_t(y) * kWidth + x] = uint8_t(x / 5 + 3 * y);
    return p;
}
Palette titlePalette() {
    Palette p{};
    for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(i * 7 + i / 3);
    return p;
}
Palette sixBit(Palette p) {
    for (uint8_t& v : p) v = uint8_t(v >> 2);
    return p;
}

// ---- the devices of the PC on their own ----

// A fade step: the 5 ms wait after it is the only delay.
struct FadeStep {
    platform::Micros at;
    Palette dac;
};

class TitleDevices : public ::testing::Test {
  protected:
    Drive drive;
    std::vector<FadeStep> steps;
    bool sawRetracePoll = false;
    std::function<void()> onFirstRetracePoll;
    std::optional<test::TestPc> pc;

    void SetUp() override { powerOn(); }

    // A PC just switched on whose clock records each fade step.
    void powerOn() {
        pc.reset();
        pc.emplace(drive.root);
        steps.clear();
        sawRetracePoll = false;
        pc->clock.pollStep = 20;
        pc->clock.onPoll = [this](platform::PollKind kind) {
            if (kind == platform::PollKind::Retrace && !sawRetracePoll) {
                sawRetracePoll = true;
                if (onFirstRetracePoll) onFirstRetracePoll();
            }
        };
        pc->clock.onDelay = [this](platform::Micros) {
            steps.push_back({pc->clock.now(), vga::adapter().dac()});
        };
    }
    vga::Adapter& adapter() { return pc->adapter(); }

    // The 640x480 256-colour mode of the user driver, as the title step sets it, on a PC just
    // switched on.
    void enterTitleMode() {
        powerOn();
        ASSERT_EQ(gfx::installUserDriver("SVGA256", nullptr), gfx::kFirstUserDriver);
        Bytes driver = svgaDriver();
        ASSERT_EQ(gfx::registerBgiDriver(driver), gfx::kFirstUserDriver);
        int d = gfx::kFirstUserDriver, m = 2;
        gfx::initGraph(d, m, "");
        ASSERT_EQ(gfx::graphResult(), gfx::grOk);
        ASSERT_EQ(adapter().mode(), vga::Mode::Linear256);
    }
    uint8_t pixel(size_t index) { return adapter().linear()[index]; }
};

TEST_F(TitleDevices, FadeReachesEveryEntryExactlyWithOneStepPerRetrace) {
    adapter().setMode(vga::Mode::Linear256);
    Palette target{};
    for (size_t i = 0; i < target.size(); ++i) target[i] = uint8_t((i * 37 + i / 5) % 64);
    target[0] = target[1] = target[2] = 0;         // black stays black
    target[765] = target[766] = target[767] = 63;  // the brightest value needs all 64 steps
    // An index left in the middle of an entry must not shift the palette.
    vga::out8(0x3C8, 9);
    vga::out8(0x3C9, 1);

    FadeInPalette(target);

    ASSERT_EQ(steps.size(), 64u);
    const platform::Micros frame = adapter().refreshPeriod();
    for (size_t level = 0; level < steps.size(); ++level) {
        const auto& step = steps[level];
        SCOPED_TRACE("level " + std::to_string(level));
        EXPECT_TRUE(adapter().inRetrace(step.at));
        if (level > 0) {
            EXPECT_GT(step.at / frame, steps[level - 1].at / frame);
        }
        for (size_t i = 0; i < target.size(); ++i)
            ASSERT_EQ(step.dac[i], std::min<size_t>(target[i], level)) << "component " << i;
    }
    EXPECT_EQ(adapter().dac(), target);
}

TEST_F(TitleDevices, PictureIsDrawnWhileBlackThenFadedToItsPalette) {
    enterTitleMode();
    Bytes image = titleImage();
    Palette palette{};
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint8_t(i);  // 0..255, three times
    drive.put("pic.pcx", pcxFile(encodeRows(image), palette));
    bool drawnWhileBlack = false;
    onFirstRetracePoll = [&] {
        drawnWhileBlack = std::all_of(adapter().dac().begin(), adapter().dac().end(),
                                      [](uint8_t v) { return v == 0; }) &&
                          std::equal(image.begin(), image.end(), adapter().linear().begin());
    };
    const uint32_t heapBefore = pc->dos().heap().memAvail();

    ShowTitlePicture("data\\pic.pcx");

    EXPECT_TRUE(drawnWhileBlack);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), adapter().linear().begin()));
    // Each 8-bit component loses its two low bits: 252..255 become 63, 0..3 become 0.
    for (size_t i = 0; i < palette.size(); ++i) ASSERT_EQ(adapter().dac()[i], i % 256 / 4) << i;
    EXPECT_EQ(steps.size(), 64u);
    EXPECT_EQ(pc->dos().heap().memAvail(), heapBefore);
    EXPECT_EQ(pc->dos().openHandles(), 0u);
}

TEST_F(TitleDevices, DecoderCountsAndRunsAcrossRowsAndBuffers) {
    struct Case {
        const char* what;
        Bytes data;
        std::vector<std::pair<size_t, uint8_t>> expect;  // pixel index, colour
    };
    std::vector<Case> cases;
    // 0xC0 counts nothing: the 0xC3 after it is a count byte, not a colour.
    cases.push_back({"count 0xC0", {0xC0, 0xC3, 7, 5}, {{0, 7}, {1, 7}, {2, 7}, {3, 5}}});
    {
        // Ten runs of 63 and one of 8 end at x = 638; a run of 5 goes on in the next row.
        Bytes d;
        for (int i = 0; i < 10; ++i) d.insert(d.end(), {0xFF, 1});
        d.insert(d.end(), {0xC8, 2, 0xC5, 9, 4});
        cases.push_back({"run across a row end",
                         d,
                         {{637, 2}, {638, 9}, {639, 9}, {640, 9}, {641, 9}, {642, 9}, {643, 4}}});
    }
    {
        // The 30000th data byte is a count byte; its value is the first byte of the next read.
        Bytes d;
        for (size_t i = 0; i < 29999; ++i) d.push_back(uint8_t(i % 150 + 1));
        d.insert(d.end(), {0xC4, 0x2A, 5});
        cases.push_back(
            {"count byte ending the buffer",
             d,
             {{29998, uint8_t(29998 % 150 + 1)}, {29999, 0x2A}, {30002, 0x2A}, {30003, 5}}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enterTitleMode();  // a cleared screen
        drive.put("pic.pcx", pcxFile(c.data, Palette{}));
        ShowTitlePicture("data\\pic.pcx");
        for (auto [index, colour] : c.expect)
            EXPECT_EQ(pixel(index), colour) << "pixel " << index % kWidth << "," << index / kWidth;
    }
}

// ---- whole runs of the title step on the emulated PC ----

struct RunSetup {
    std::vector<keyboard::Keystroke> typedAhead;
};
struct RunSeen {
    Bytes keysLeft;
    vga::Mode modeAfter = vga::Mode::Linear256;
    bool directVideo = true;
    bool finished = false;
};
RunSetup g_setup;
RunSeen g_seen;

// Stands in for the start-up around the title step: the start message, the title, and then
// whatever characters the imprint box would find waiting.
void titleProgram() {
    g_seen = RunSeen{};
    console::write("Starte Quelltakt 96... einige Sekunden Geduld bitte!");
    for (auto k : g_setup.typedAhead) keyboard::buffer().push(k);
    ShowTitle();
    g_seen.modeAfter = vga::adapter().mode();
    g_seen.directVideo = console::state().directVideo;
    while (console::keyPressed()) g_seen.keysLeft.push_back(console::readKey());
    g_seen.finished = true;
}

class TitleRun : public ::testing::Test {
  protected:
    Drive drive;

    void TearDown() override { g_setup = RunSetup{}; }

    void putDriver() const { drive.putScrambled("NK.NKG", svgaDriver()); }
    void putPicture(const Bytes& plain) const { drive.putScrambled("intro96.nkg", plain); }

    platform::RunResult run(const std::string& script) const {
        return qt_test::runHeadless(
            platform::ProgramInfo{"nk96", &titleProgram, platform::ErrorReport::TurboPascal, true},
            script, drive.root);
    }
    Bytes snapshot(const std::string& name) const {
        return qt_test::readBytes(drive.root / (name + ".vga"));
    }
    std::string screenText() const { return qt_test::readText(drive.root / "exit.txt"); }
};

const std::string kFallback[] = {
    "",
    "Neee... doch nicht :-(. Konnte den passenden Grafikmodus leider nicht finden.",
    "Schaff Dir doch mal ne Karte/Moni an, der auch 480x640x256 schafft!",
    "",
    "Nungut... starte Quelltakt 96 OHNE Titelbild (nach Tastendruck)!",
};

std::vector<std::string> rowsOf(const std::string& text, size_t count) {
    std::vector<std::string> rows;
    size_t at = 0;
    while (rows.size() < count && at < text.size()) {
        size_t nl = text.find('\n', at);
        std::string row = text.substr(at, nl - at);
        row.erase(row.find_last_not_of(' ') + 1);
        rows.push_back(row);
        at = nl == std::string::npos ? text.size() : nl + 1;
    }
    return rows;
}

TEST_F(TitleRun, TitlePictureIsShownFadedInAndEveryKeyIsTaken) {
    putDriver();
    Bytes plain = pcxFile(encodeRows(titleImage()), titlePalette());
    putPicture(plain);

    // An extended key puts two characters into the buffer; both belong to the title.
    auto r = run("idle\nsnapshot title\nkey Right\n");

    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_TRUE(g_seen.finished);
    Bytes vgaFile = snapshot("title");
    ASSERT_EQ(vgaFile.size(), kPixels + 768);
    Bytes image = titleImage();
    EXPECT_TRUE(std::equal(image.begin(), image.end(), vgaFile.begin()));
    Palette dac{};
    std::copy(vgaFile.begin() + kPixels, vgaFile.end(), dac.begin());
    EXPECT_EQ(dac, sixBit(titlePalette()));
    Bytes png = qt_test::readBytes(drive.root / "title.png");
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(Bytes(png.begin() + 16, png.begin() + 24), (Bytes{0, 0, 2, 0x80, 0, 0, 1, 0xE0}));

    EXPECT_TRUE(g_seen.keysLeft.empty());
    EXPECT_EQ(g_seen.modeAfter, vga::Mode::Text80x25);
    EXPECT_FALSE(g_seen.directVideo);
    // The driver file is gone again; the scratch file holds the unscrambled picture.
    EXPECT_FALSE(drive.has("SVGA256.BGI"));
    EXPECT_EQ(drive.get("Zwischli.dat"), plain);
}

TEST_F(TitleRun, KeysTypedDuringTheStartAreAllTakenByTheTitle) {
    putDriver();
    putPicture(pcxFile(encodeRows(titleImage()), titlePalette()));
    g_setup.typedAhead = {keyboard::forChar('a'), {0, keyboard::kDown}, keyboard::forChar('b')};

    auto r = run("");

    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(g_seen.finished);
    EXPECT_TRUE(g_seen.keysLeft.empty());
}

TEST_F(TitleRun, StaleDriverFileFromAnInterruptedRunIsReplaced) {
    putDriver();
    putPicture(pcxFile(encodeRows(titleImage()), titlePalette()));
    for (const Bytes& stale : {Bytes{'j', 'u', 'n', 'k'}, svgaDriver()}) {
        drive.put("SVGA256.BGI", stale);
        auto r = run("idle\nsnapshot title\nkey x\n");
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(snapshot("title").size(), kPixels + 768);  // the title mode was set
        EXPECT_FALSE(drive.has("SVGA256.BGI"));
    }
}

TEST_F(TitleRun, WithoutAUsableDriverTheFallbackMessageTakesOneCharacter) {
    Bytes egaVga(gfx::egaVgaDriver().begin(), gfx::egaVgaDriver().end());
    Bytes truncated = svgaDriver();
    truncated.resize(truncated.size() - 5);
    struct Case {
        const char* what;
        std::function<void(const Drive&)> prepare;
        const char* key;
        Bytes left;
    };
    const Case cases[] = {
        // In a real start the music module was unscrambled last: the rename finds that.
        {"driver missing, scratch file holds the music",
         [](const Drive& d) { d.put("Zwischli.dat", Bytes(2000, 0x55)); },
         "Right",
         {keyboard::kRight}},
        {"driver truncated", [&](const Drive& d) { d.putScrambled("NK.NKG", truncated); }, "x", {}},
        {"another driver under the name",
         [&](const Drive& d) { d.putScrambled("NK.NKG", egaVga); },
         "F1",
         {keyboard::kF1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(drive.root / "data");
        fs::create_directories(drive.root / "data");
        putPicture(pcxFile(encodeRows(titleImage()), titlePalette()));
        c.prepare(drive);

        auto r = run(std::string("idle\nkey ") + c.key + "\n");

        ASSERT_EQ(r.status, 0) << r.out << r.err;
        ASSERT_TRUE(g_seen.finished);
        // The start message was cleared away; the message is written through the BIOS.
        EXPECT_EQ(rowsOf(screenText(), 5),
                  std::vector<std::string>(std::begin(kFallback), std::end(kFallback)));
        EXPECT_EQ(g_seen.keysLeft, c.left);
        EXPECT_EQ(g_seen.modeAfter, vga::Mode::Text80x25);
        EXPECT_FALSE(g_seen.directVideo);
        EXPECT_FALSE(drive.has("SVGA256.BGI"));
    }
}

TEST_F(TitleRun, MissingOrForeignPictureLeavesABlackScreenUntilAKey) {
    Bytes notPcx = pcxFile(encodeRows(titleImage()), titlePalette());
    notPcx[0] = 11;
    for (const Bytes* picture : std::initializer_list<const Bytes*>{nullptr, &notPcx}) {
        SCOPED_TRACE(picture ? "first byte not 10" : "missing");
        fs::remove(drive.root / "data" / "intro96.nkg");
        putDriver();
        if (picture) putPicture(*picture);

        auto r = run("idle\nsnapshot black\nkey x\n");

        ASSERT_EQ(r.status, 0) << r.out << r.err;
        Bytes black = snapshot("black");
        ASSERT_EQ(black.size(), kPixels + 768);
        EXPECT_TRUE(std::all_of(black.begin(), black.end(), [](uint8_t v) { return v == 0; }));
        EXPECT_TRUE(g_seen.keysLeft.empty());
        EXPECT_EQ(g_seen.modeAfter, vga::Mode::Text80x25);
    }
}

TEST_F(TitleRun, PictureShorterThanItsPaletteEndsWithTheRunTimeError) {
    struct Case {
        size_t size;
        int status;  // the seek before the palette is negative; a short header cannot be read
    } const cases[] = {{767, 131}, {200, 131}, {50, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        putDriver();
        Bytes picture(c.size, 0);
        picture[0] = 10;
        putPicture(picture);

        auto r = run("");

        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_FALSE(g_seen.finished);
        // The original wrote the report onto the graphics screen with every colour black: the
        // report is readable on the text screen of the last snapshot, and on stderr.
        std::string report = "Runtime error " + std::to_string(c.status) + " at ";
        EXPECT_NE(screenText().find(report), std::string::npos) << screenText();
        EXPECT_NE(r.err.find(report), std::string::npos) << r.err;
    }
}

// ---- the title step inside the reader's start-up ----

void ResetReader() {
    ResetShellState();
    ResetTextWindow();
    screen::ResetMouseCursorState();
    screen::ResetTextState();
    menu::ResetMenuFileState();
    menu::ResetPanelData();
    viewer::ResetViewer();
}

void readerProgram() {
    ResetReader();
    Main();
}

class TitleInStartUp : public TitleRun {
  protected:
    void SetUp() override {
        // Music off (device 7), a root menu of one entry.
        Bytes setup(18, 0);
        setup[0] = 7;
        drive.put("setup.nkm", setup);
        Bytes menu;
        for (const char* name : {"Titel", "Ende"}) {
            Bytes record(24, 0);
            record[0] = 1;
            record[1] = uint8_t(std::string(name).size());
            std::copy(name, name + record[1], record.begin() + 2);
            menu.insert(menu.end(), record.begin(), record.end());
        }
        drive.put("nk96menu.___", menu);
        putPicture(pcxFile(encodeRows(titleImage()), titlePalette()));
    }
    void TearDown() override {
        ResetReader();
        TitleRun::TearDown();
    }
    platform::RunResult runReader(const std::string& script) const {
        return qt_test::runHeadless(
            platform::ProgramInfo{"nk96", &readerProgram, platform::ErrorReport::TurboPascal, true},
            script, drive.root, {"--no-mouse"});
    }
};

// The same keys in both runs: a cursor key at the title or the message, then Esc. The title takes
// both characters of the cursor key, so the Esc dismisses the imprint box and the root menu is
// still waiting when the script ends; the message leaves the scan code, which dismisses the
// imprint box, so the Esc leaves the root menu and the reader ends normally.
TEST_F(TitleInStartUp, OnlyTheFallbackLeavesAScanCodeForTheImprintBox) {
    const std::string script = "idle\nsnapshot title\nkey Right\nidle\nkey Esc\n";

    putDriver();
    auto shown = runReader(script);
    EXPECT_EQ(shown.status, 3) << shown.out << shown.err;
    Bytes title = snapshot("title");
    ASSERT_EQ(title.size(), kPixels + 768);
    EXPECT_TRUE(std::equal(title.begin() + kPixels, title.end(), sixBit(titlePalette()).begin()));
    EXPECT_FALSE(drive.has("SVGA256.BGI"));

    Bytes truncated = svgaDriver();
    truncated.resize(30);
    drive.putScrambled("NK.NKG", truncated);
    auto fallback = runReader(script);
    EXPECT_EQ(fallback.status, 0) << fallback.out << fallback.err;
    EXPECT_NE(fallback.out.find("Quelltakt 96 - Februar 96"), std::string::npos);  // closing text
    EXPECT_FALSE(drive.has("SVGA256.BGI"));
}

}  // namespace
}  // namespace nk96::shell
