/*
 * Tests the starfield program in headless runs. One test replaces the program's main with a
 * checker that calls the initialisation and the frame function directly and reads the screen back
 * pixel by pixel. Because the adapter belongs to the running machine, the checker collects its
 * failures in a list that the test compares after the run. Two more tests end the program with a
 * key, once from the script and once from a service hook that fires in the middle of a frame.
 */
#include "examples/starfield/starfield.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/console/basic_runtime.h"
#include "platform/input/keyboard.h"
#include "platform/vga/vga_adapter.h"
#include "testing/files.h"
#include "testing/headless.h"
#include "testing/planar.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Reads the colour of one pixel back from the planar memory of the VGA adapter.
int colourAt(int x, int y) {
    return qt_test::pixel(vga::adapter(), x, y);
}

struct StarfieldRun : ::testing::Test {
    qt_test::TempDir dir{"starfield"};
    platform::RunResult run(const std::string& script, const platform::ProgramInfo& info) {
        return qt_test::runHeadless(info, script, dir.path);
    }
};

// Checked inside the program run (the machine owns the adapter); failures are collected.
std::vector<std::string> g_failures;
// At most 20 failures are kept, so that one systematic error does not flood the report.
void fail(const std::string& what) {
    if (g_failures.size() < 20) g_failures.push_back(what);
}

// Runs inside the program in place of its main, so the adapter and the runtime exist while the
// frames are checked.
void mainCheckingFrames() {
    g_failures.clear();
    basic::begin();
    starfield::ruecksetzen();
    starfield::Initialisiere();
    auto& z = starfield::zustand();
    if (vga::adapter().mode() != vga::Mode::Planar16) fail("not in the 640x480 mode");
    for (int i = 1; i <= 30; ++i) {
        if (z.X[i] != 0 || z.Y[i] < 0 || z.Y[i] > 449 || z.C[i] < 1 || z.C[i] > 15)
            fail("star " + std::to_string(i) + " starts wrong");
    }
    // First frame: every star erased at column 0 and drawn at column I; nothing else is lit.
    starfield::Bild();
    int lit = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (int c = colourAt(x, y)) {
                ++lit;
                if (x < 1 || x > 30 || y != z.Y[x] || c != z.C[x])
                    fail("pixel " + std::to_string(x) + "," + std::to_string(y));
            }
    if (lit != 30) fail("first frame lights " + std::to_string(lit) + " pixels");

    // Rows of their own, so that each star's row shows only that star; then 1300 frames.
    for (int i = 1; i <= 30; ++i) z.Y[i] = static_cast<int16_t>(i * 14);
    // Any first-frame pixel lying on the new rows is cleared, so each checked row shows only what
    // later frames draw.
    for (int i = 1; i <= 30; ++i)
        for (int x = 0; x < 640; ++x) basic::pset(x, i * 14, 0);
    std::array<int, 31> expected{}, invisible{};
    for (int i = 1; i <= 30; ++i) expected[i] = i;
    for (int frame = 2; frame <= 1300; ++frame) {
        starfield::Bild();
        for (int i = 1; i <= 30; ++i) {
            // This mirrors the wrap in the frame function: star 7 at column 637 would reach 644,
            // which exceeds 640, so it goes to 0.
            expected[i] += i;
            if (expected[i] > 640) expected[i] = 0;
            if (z.X[i] != expected[i])
                fail("star " + std::to_string(i) + " at frame " + std::to_string(frame));
            // Column 640 lies outside 0..639 and is never drawn; such frames are counted as
            // invisible.
            if (expected[i] == 640) ++invisible[i];
            for (int x = 0; x < 640; ++x) {
                // At column 640 `want` is never the star's colour for x < 640, so the whole row
                // must then be blank.
                int want = x == expected[i] ? z.C[i] : 0;
                if (colourAt(x, z.Y[i]) != want)
                    fail("star " + std::to_string(i) + " frame " + std::to_string(frame) +
                         " column " + std::to_string(x));
            }
        }
    }
    // Stars whose number divides 640 spend one frame a pass at column 640, invisible.
    for (int i = 1; i <= 30; ++i) {
        // Each pass starts at 0 and steps by i, so it lands on 640 only if i divides 640; star 3
        // goes from 639 to 0.
        bool divides = 640 % i == 0;
        if ((invisible[i] > 0) != divides) fail("star " + std::to_string(i) + " invisibility");
    }
    // Star 1 reaches 640 at frame 640 and wraps to 0 at frame 641; it reaches 640 again at frame
    // 1281.
    if (invisible[1] != 2) fail("star 1 should be invisible at frames 640 and 1281");
}

TEST_F(StarfieldRun, FramesMoveStarIByIPixelsAndColumn640IsNotDrawn) {
    platform::ProgramInfo info = starfield::kProgramm;
    info.main = &mainCheckingFrames;
    // The script is empty; the replacement main returns by itself after its frames.
    auto r = run("", info);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(g_failures, std::vector<std::string>{});
}

TEST_F(StarfieldRun, AKeyRestoresTheTextModeAfterTheFrame) {
    auto r = run("wait 300\nsnapshot running\nkey x\n", starfield::kProgramm);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(fs::exists(dir / "running.vga"));
    std::string blank;
    for (int i = 0; i < 25; ++i) blank += std::string(80, ' ') + "\n";
    // Mode 0 is set again at the end, and that clears the screen, so all 25 rows of 80 columns are
    // blank.
    EXPECT_EQ(qt_test::readText(dir / "exit.txt"), blank);  // the mode set cleared the screen
}

// A key pressed in the middle of a frame ends the program after the frame: every star has
// moved the same number of frames.
bool g_keySent = false;
void mainWithKeyMidFrame() {
    g_keySent = false;
    // After f whole frames star 15 is at 15f and star 16 at 16f, so X[15] equals X[16]*15/16. They
    // differ only between the moves of stars 15 and 16 in one frame, and that is when the key is
    // pushed, once.
    platform::runtime().addServiceHook([] {
        if (!g_keySent && platform::runtime().now() >= 100'000 &&
            starfield::zustand().X[15] != starfield::zustand().X[16] * 15 / 16) {
            keyboard::buffer().push(keyboard::forChar('x'));
            g_keySent = true;
        }
    });
    starfield::Hauptprogramm();
}

TEST_F(StarfieldRun, AKeyDuringAFrameEndsTheProgramOnlyAfterTheFrame) {
    platform::ProgramInfo info = starfield::kProgramm;
    info.main = &mainWithKeyMidFrame;
    auto r = run("wait 5000\n", info);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(g_keySent);
    const auto& z = starfield::zustand();
    // Star 1 moves one pixel per frame from 0, so its column is the number of frames drawn.
    int frames = z.X[1];
    ASSERT_GT(frames, 1);
    // With fewer than 640/30 frames no star has wrapped, so each star must stand at i times the
    // frame count.
    ASSERT_LT(frames * 30, 640);
    for (int i = 1; i <= 30; ++i) EXPECT_EQ(z.X[i], i * frames) << i;
}

}  // namespace
