/*
 * Runs small program functions on a whole emulated machine through qt_test::runProgram and checks
 * their exit status, their stdout and stderr, and the snapshot files they leave in a temporary
 * folder. Input comes either from a script file, passed through the run helper, or from a fake
 * window host that sets the clock and hands out events itself. The programs are plain function
 * pointers that capture nothing, so they report through globals and function-local statics that
 * each test resets before it runs. Several tests start two machines in one process, so each run
 * has to begin from a clean start state.
 */
#include "platform/machine/machine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/console/basic_runtime.h"
#include "platform/console/console.h"
#include "platform/console/crt_runtime.h"
#include "platform/dos/dos_system.h"
#include "platform/gfx/graph.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/sound/sound.h"
#include "platform/vga/vga_adapter.h"
#include "testing/audio.h"
#include "testing/files.h"
#include "testing/headless.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Adds two helpers: file writes a text into the folder and returns the full path as a string,
// ready to pass as an option value; read returns a file's text.
struct TempDir : qt_test::TempDir {
    TempDir() : qt_test::TempDir("machine") {}
    std::string file(const std::string& name, const std::string& text = {}) const {
        qt_test::writeText(path / name, text);
        return (path / name).string();
    }
    std::string read(const std::string& name) const { return qt_test::readText(path / name); }
};

// Puts the snapshots and drive C: in the same temporary folder. An empty script adds no --script
// option at all, and extra options go last, after the ones built here.
RunResult run(const TempDir& d, const std::string& script, void (*main)(),
              std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--headless", "--snapshots", d.path.string(), "--drive-c",
                                     d.path.string()};
    if (!script.empty()) {
        args.push_back("--script");
        args.push_back(d.file("script.txt", script));
    }
    args.insert(args.end(), extra.begin(), extra.end());
    return qt_test::runProgram(args, ProgramInfo{"test", main, ErrorReport::TurboPascal, true});
}

// Echoes each key until Esc (27). An extended key reads first as character 0, which is printed as
// '@', and the next readKey gives its scan code, as the expected "hü@H" shows for Up.
void echoKeys() {
    for (;;) {
        uint8_t c = keyboard::readKey();
        if (c == 27) return;
        console::write(std::string(1, static_cast<char>(c ? c : '@')));
    }
}

TEST(Machine, ScriptKeysReachTheProgramAndTheExitSnapshotShowsTheScreen) {
    TempDir d;
    auto r = run(d, "type \"hü\"\nkey Up\nsnapshot mid\nkey Esc\n", echoKeys);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "hü@H\n");  // the extended key reads as 0 (shown as @), then its scan code
    // Rows of the text snapshot are 80 characters wide.
    EXPECT_EQ(d.read("exit.txt").substr(0, 6), "hü@H ");
    EXPECT_EQ(d.read("mid.txt").substr(0, 6), "hü@H ");
    // The first row holds 80 characters, but ü takes two bytes in UTF-8, so the newline sits at
    // byte 81 rather than 80.
    EXPECT_EQ(d.read("exit.txt").find('\n'), 81u);
    // The attribute file gives two hex digits per cell, so "07070707" covers the first four cells.
    EXPECT_EQ(d.read("exit.attr").substr(0, 8), "07070707");
    // Bytes 1 to 3 of the PNG signature spell "PNG".
    EXPECT_EQ(d.read("exit.png").substr(1, 3), "PNG");
}

TEST(Machine, HeadlessRunWaitingForInputThatNeverComesEndsWithStatusThree) {
    TempDir d;
    auto r = run(d, "", echoKeys);
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("waits for input"), std::string::npos);
    auto r2 = run(d, "key a\n", echoKeys);
    EXPECT_EQ(r2.status, 3);
    EXPECT_EQ(r2.out, "a\n");
}

// Writes A, waits 1000 ms of program time, writes B, then spins without blocking until a key
// arrives.
void writeDelayWrite() {
    console::write("A");
    console::delay(1000);
    console::write("B");
    while (!keyboard::keyPressed()) {
    }
}

TEST(Machine, VirtualClockRunsScriptWaitsInProgramTime) {
    TempDir d;
    // After 500 ms the delay has not run out, so only A shows. After another 600 ms, 1100 in all,
    // it has, and B is on the screen too.
    auto r = run(d, "wait 500\nsnapshot half\nwait 600\nsnapshot after\nkey x\n", writeDelayWrite);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(d.read("half.txt").substr(0, 2), "A ");
    EXPECT_EQ(d.read("after.txt").substr(0, 3), "AB ");
}

void idleThenKey() {
    console::delay(3000);
    console::write("ready");
    keyboard::readKey();
}

// The delay of 3000 ms is no input wait, so idle has to carry on through it until readKey blocks,
// by which time "ready" is written.
TEST(Machine, IdleWaitsUntilTheProgramWaitsForInput) {
    TempDir d;
    auto r = run(d, "idle\nsnapshot s\nkey a\n", idleThenKey);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(d.read("s.txt").substr(0, 6), "ready ");
}

// Filled by the mouse handler and by clickLogger, which clears it first.
std::vector<std::string> g_log;
void logHandler(uint16_t, uint16_t b, uint16_t x, uint16_t y) {
    g_log.push_back("move " + std::to_string(x) + "," + std::to_string(y) + " b" +
                    std::to_string(b));
}
// A click is counted when bit 0 of the button state goes from pressed to released. The position is
// read only after the release, and the loop stops after two clicks.
void clickLogger() {
    g_log.clear();
    mouse::reset();
    mouse::setHandler(1, logHandler);
    mouse::setRange(0, 100, 0, 100);
    int clicks = 0;
    while (clicks < 2) {
        if (mouse::buttonState() & 1) {
            while (mouse::buttonState() & 1) {
            }
            uint16_t x, y;
            mouse::position(x, y);
            g_log.push_back("click " + std::to_string(x) + "," + std::to_string(y));
            ++clicks;
        }
    }
}

TEST(Machine, MouseMovesCallTheHandlerAndClicksArePressedThenReleased) {
    TempDir d;
    // The click at x 300 lies outside the range 0..100 set by the program, so the position becomes
    // 100,50. The down, wait and up lines make a second click without a move. The log holds no
    // handler entries for the presses themselves.
    auto r =
        run(d, "idle\nmouse 10 20\nclick left 300 50\ndown left\nwait 200\nup left\n", clickLogger);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(g_log, (std::vector<std::string>{"move 10,20 b0", "move 100,50 b0", "click 100,50",
                                               "click 100,50"}));
}

TEST(Machine, WithoutMouseDriverResetAnswersAbsent) {
    TempDir d;
    // Static, so that the lambda can stay capture-less and convert to a function pointer.
    static uint16_t answer;
    auto r = run(d, "", [] { answer = mouse::reset(); }, {"--no-mouse"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(answer, 0);
}

TEST(Machine, RunErrorIsReportedAndBecomesTheExitStatus) {
    TempDir d;
    auto r = run(d, "", [] { runError(2); });
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out.rfind("Runtime error 2 at ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
    // On stderr the same report is prefixed with the program name given in ProgramInfo.
    EXPECT_EQ(r.err.rfind("test: Runtime error 2 at ", 0), 0u) << r.err;
}

// A program that fails on a graphics screen whose colours are all black (the reader's fade):
// the report must still be seen, on the text screen of the last snapshot and on stderr.
void failInTheDark() {
    vga::adapter().setMode(vga::Mode::Planar16);
    // Selects DAC entry 0 for writing, and then 768 zero bytes, three components for each of 256
    // entries, turn every colour black.
    vga::out8(0x3C8, 0);
    for (int i = 0; i < 768; ++i) vga::out8(0x3C9, 0);
    runError(100);
}

TEST(Machine, RunErrorOnABlackGraphicsScreenIsReportedOnTheTextScreenAndStderr) {
    TempDir d;
    auto r = run(d, "", failInTheDark);
    EXPECT_EQ(r.status, 100);
    EXPECT_NE(r.err.find("Runtime error 100 at "), std::string::npos) << r.err;
    EXPECT_EQ(d.read("exit.txt").rfind("Runtime error 100 at ", 0), 0u) << d.read("exit.txt");
    EXPECT_EQ(d.read("exit.attr").substr(0, 2), "07");  // grey on black: readable
}

TEST(Machine, AProgramThatTakesNoFolderRefusesOne) {
    TempDir d;
    static bool ran;
    ran = false;
    // The positional argument parses as a folder, but this ProgramInfo, which gives only a name
    // and a function, refuses it.
    auto r = qt_test::runProgram({"--headless", "--drive-c", d.path.string(), "somewhere"},
                                 ProgramInfo{"test", [] { ran = true; }});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("unknown option 'somewhere'"), std::string::npos) << r.err;
    EXPECT_FALSE(ran);
}

// Files the run will write are checked before the program starts: a clear message, status 1,
// and the program never runs.
TEST(Machine, OutputFilesThatCannotBeWrittenStopTheRunBeforeItStarts) {
    TempDir d;
    std::string dir = d.path.string();
    // The script file exists so that the --record case can point at the same file through a path
    // spelled differently with "./".
    d.file("script.txt", "key a\n");
    struct Case {
        std::vector<std::string> options;
        const char* says;
    };
    for (const Case& c : {
             Case{{"--wav", dir}, "is a folder"},
             Case{{"--wav", dir + "/missing/music.wav"}, "does not exist"},
             Case{{"--printer", dir}, "is a folder"},
             Case{{"--printer", dir + "/missing/lpt1.prn"}, "does not exist"},
             Case{{"--snapshots", dir + "/missing"}, "is not a folder"},
             Case{{"--script", dir}, "is a folder"},
             Case{{"--script", dir + "/script.txt", "--record", dir + "/./script.txt"},
                  "would overwrite the script"},
         }) {
        // Static, so that the capture-less lambda can set it.
        static bool ran;
        ran = false;
        std::vector<std::string> args{"--headless", "--drive-c", dir};
        args.insert(args.end(), c.options.begin(), c.options.end());
        auto r = qt_test::runProgram(args, ProgramInfo{"test", [] { ran = true; }});
        // options[1] is the value of the option under test, so a failure names the case.
        EXPECT_EQ(r.status, 1) << c.options[1];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(ran) << c.options[1];
    }
    // The refused --record did not truncate or overwrite the script.
    EXPECT_EQ(d.read("script.txt"), "key a\n");
}

Micros g_fadeTime = 0;
void retraceFade() {
    vga::adapter().setMode(vga::Mode::Planar16);
    Micros start = runtime().now();
    for (int step = 0; step < 64; ++step) {
        // Each step waits until bit 3 of the input status port 0x3DA is set and then until it
        // clears again: one full vertical retrace.
        while (!(vga::in8(0x3DA) & 8)) {
        }
        while (vga::in8(0x3DA) & 8) {
        }
    }
    g_fadeTime = runtime().now() - start;
}

TEST(Machine, RetraceLoopsFollowTheRefreshOnTheVirtualClock) {
    TempDir d;
    auto r = run(d, "", retraceFade);
    EXPECT_EQ(r.status, 0) << r.err;
    // 64 retraces of a 60 Hz picture: a little over a second of program time, reached quickly.
    EXPECT_GT(g_fadeTime, 63 * 16600);
    EXPECT_LT(g_fadeTime, 65 * 16700);
}

// Never blocks on input, so the run cannot end as a wait for input; only the key ends it.
void busyAnimation() {
    for (;;) {
        console::write(".");
        console::delay(10);
        if (keyboard::keyPressed()) return;
    }
}

TEST(Machine, BusyProgramEndsAMinuteAfterItsScriptIsUsedUp) {
    TempDir d;
    auto r = run(d, "wait 1000\n", busyAnimation);
    EXPECT_EQ(r.status, 3);
    auto ok = run(d, "wait 1000\nkey x\n", busyAnimation);
    EXPECT_EQ(ok.status, 0);
}

TEST(Machine, QuitEndsTheProgramLikeSwitchingOff) {
    TempDir d;
    // Status 0 even though echoKeys never saw Esc.
    auto r = run(d, "quit\n", echoKeys);
    EXPECT_EQ(r.status, 0);
}

TEST(Machine, BadScriptEndsBeforeTheProgramStarts) {
    TempDir d;
    auto r = run(d, "key\n", echoKeys);
    EXPECT_EQ(r.status, 1);
    // The error names the script file and its line, and the status is 1.
    EXPECT_NE(r.err.find("script.txt:1: key needs at least one key"), std::string::npos);
}

// A window's host on a clock of its own: it hands out events at set times, and a wait ends at
// the next of them.
struct TimedEvent {
    Micros at;
    platform::Event event;
};
// Read in order by TimedEventHost; it has to be sorted by time, because pollEvents stops at the
// first event that is not yet due.
std::vector<TimedEvent> g_timedEvents;

class TimedEventHost final : public platform::Host {
  public:
    bool realTime() const override { return true; }
    Micros clock() override { return now_; }
    // Hands out every event due at the current time, in one poll.
    void pollEvents(std::vector<platform::Event>& out) override {
        while (next_ < g_timedEvents.size() && g_timedEvents[next_].at <= now_)
            out.push_back(g_timedEvents[next_++].event);
    }
    // Jumps the clock to the next event, never backwards because of the max, or on by the timeout
    // once no events are left.
    void waitEvent(Micros timeout) override {
        now_ =
            next_ < g_timedEvents.size() ? std::max(now_, g_timedEvents[next_].at) : now_ + timeout;
    }
    void present(const vga::Frame&) override {}
    sound::AudioSink& audio() override { return sink_; }

  private:
    Micros now_ = 0;
    size_t next_ = 0;
    qt_test::SilentSink sink_;
};

// Polls until switched off; a 'p' puts the mouse at (0, 0), as a program may.
void pollForever() {
    for (;;)
        if (keyboard::keyPressed() && keyboard::readKey() == 'p') mouse::setPosition(0, 0);
}

TEST(Machine, RecordingKeepsTheLastOfEachStretchOfMovesAndSplitsLongWaits) {
    TempDir d;
    auto move = [](int x, int y) {
        platform::Event e{platform::Event::Type::MouseMove};
        e.x = x, e.y = y;
        return e;
    };
    auto button = [](bool down) {
        platform::Event e{platform::Event::Type::MouseButton};
        e.down = down;
        return e;
    };
    platform::Event a{platform::Event::Type::Key, 'a', 0x1E};
    platform::Event p{platform::Event::Type::Key, 'p', 0x19};
    platform::Event altX{platform::Event::Type::Key, 0, 0x2D};
    // One day, counted in microseconds.
    constexpr Micros kMs = 1000, kDay = 86'400'000 * kMs;
    g_timedEvents = {{100 * kMs, move(10, 10)},
                     {110 * kMs, move(11, 10)},
                     {120 * kMs, move(11, 10)},   // no move for the driver
                     {200 * kMs, move(700, 10)},  // clamped to 639
                     {210 * kMs, button(true)},
                     {220 * kMs, button(false)},
                     {300 * kMs, move(639, 10)},  // where the driver already is
                     {400 * kMs, p},
                     {500 * kMs, move(639, 10)},  // back from where the program put it
                     {300 * kMs + 3 * kDay, a},
                     {300 * kMs + 3 * kDay, altX},
                     {300 * kMs + 3 * kDay, {platform::Event::Type::Quit}}};
    auto r =
        qt_test::runProgram({"--window", "--record", (d.path / "rec.txt").string()},
                            ProgramInfo{"test", &pollForever}, std::make_unique<TimedEventHost>());
    EXPECT_EQ(r.status, 0) << r.err;
    std::string rec = d.read("rec.txt");
    // The moves at 100 and 110 ms keep only the last, so "wait 110". The move at 120 changes
    // nothing, and 700 becomes 639 at 200, after 90 ms. The move at 300 is dropped. After the 'p'
    // the program has moved the mouse, so the move at 500 is kept. The three days minus 200 ms are
    // split into waits of at most one day: 86,400,000 + 86,400,000 + 86,399,800.
    EXPECT_EQ(rec,
              "# recorded input\n"
              "wait 110\nmouse 11 10\n"
              "wait 90\nmouse 639 10\n"
              "wait 10\ndown left\n"
              "wait 10\nup left\n"
              "wait 180\ntype \"p\"\n"
              "wait 100\nmouse 639 10\n"
              "wait 86400000\nwait 86400000\nwait 86399800\ntype \"a\"\n"
              "# a key without a script form: character 0, scan code 45\n"
              "quit\n");
    // The recording has to read back as a valid script.
    EXPECT_EQ(script::parse(rec, "rec.txt").error, "");
}

void neverReadKeys() {
    // Polls the mouse so the program keeps running, but never takes a key out of the buffer.
    for (;;) mouse::buttonState();
}

TEST(Machine, RecordingLeavesOutKeysTheFullBufferRefused) {
    TempDir d;
    // Three keys more than the buffer holds, all due at 1 ms; the last three are refused and must
    // not appear in the recording.
    g_timedEvents.assign(keyboard::Buffer::kCapacity + 3,
                         {1000, {platform::Event::Type::Key, 'k', 0x25}});
    g_timedEvents.push_back({2000, {platform::Event::Type::Quit}});
    auto r = qt_test::runProgram({"--window", "--record", (d.path / "rec.txt").string()},
                                 ProgramInfo{"test", &neverReadKeys},
                                 std::make_unique<TimedEventHost>());
    EXPECT_EQ(r.status, 0) << r.err;
    std::string expected = "# recorded input\nwait 1\n";
    for (int i = 0; i < keyboard::Buffer::kCapacity; ++i) expected += "type \"k\"\n";
    // The keys at 1000 µs give "wait 1" and the quit at 2000 µs gives a second one.
    EXPECT_EQ(d.read("rec.txt"), expected + "wait 1\nquit\n");
}

TEST(Machine, RecordingToAFileThatCannotBeWrittenIsRefused) {
    TempDir d;
    auto r = run(d, "", echoKeys, {"--record", (d.path / "no" / "rec.txt").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

// Each run gets a PC of its own, powered on in its start state: a second run in the same
// process sees nothing of the first.
void registerAndEcho() {
    // Prints the result of registering the driver and whether MARK is already set, then sets it. A
    // run that kept state from an earlier one would print something else.
    console::write(std::to_string(gfx::registerBgiDriver(gfx::egaVgaDriver())));
    console::write(dos::getEnv("MARK") ? "marked" : "-");
    dos::setEnv("MARK", "1");
    echoKeys();
}

TEST(Machine, TwoMachinesOneAfterTheOtherStartClean) {
    TempDir d;
    auto first = run(d, "key a b Esc\n", registerAndEcho);
    auto second = run(d, "key a b Esc\n", registerAndEcho);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.err, second.err);
    // The first run sees no MARK ("-"), then echoes a and b.
    EXPECT_NE(first.out.find("-ab"), std::string::npos) << first.out;
}

// A device used while no machine is powered on is a programming error, the same for every one.
TEST(MachineDeathTest, EveryDeviceUsedWithoutAMachineEndsTheProcess) {
    struct Case {
        const char* device;
        void (*use)();
    };
    // Each accessor has to end the process with a message that names its device.
    for (const Case& c : {
             Case{"clock", [] { platform::runtime(); }},
             Case{"VGA adapter", [] { vga::adapter(); }},
             Case{"keyboard", [] { keyboard::buffer(); }},
             Case{"mouse driver", [] { mouse::driver(); }},
             Case{"DOS", [] { dos::system(); }},
             Case{"graphics library", [] { gfx::graphResult(); }},
             Case{"console", [] { console::state(); }},
             Case{"BASIC run time", [] { basic::state(); }},
             Case{"CRT run time", [] { crt::flush(); }},
             Case{"sound device", [] { sound::status(); }},
         })
        EXPECT_DEATH(c.use(),
                     std::string("the ") + c.device + " was used while no machine is powered on")
            << c.device;
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A window that delivers `events` one poll at a time.
struct FakeWindow final : platform::Host {
    std::vector<platform::Event> events;
    int polls = 0;
    qt_test::SilentSink sink;
    bool realTime() const override { return true; }
    platform::Micros clock() override { return polls * 1000; }
    void pollEvents(std::vector<platform::Event>& out) override {
        if (++polls > 3 && !events.empty()) {
            out.push_back(events.front());
            events.erase(events.begin());
        }
    }
    void waitEvent(platform::Micros) override {}
    void present(const vga::Frame&) override {}
    sound::AudioSink& audio() override { return sink; }
};

// Builds the Machine directly on the host, without runProgram, and checks that holdFinalScreen
// returns for a key as well as for closing.
TEST(Machine, WindowKeepsTheLastScreenUntilAKeyOrClosing) {
    for (auto type : {platform::Event::Type::Key, platform::Event::Type::Quit}) {
        auto window = std::make_unique<FakeWindow>();
        platform::Event e;
        e.type = type;
        e.ch = 'x';
        window->events.push_back(e);
        Options o;
        o.driveC = fs::temp_directory_path().string();
        Machine m(o, *window);
        m.holdFinalScreen();
        EXPECT_TRUE(window->events.empty());  // it waited for the event and took it
        // More than three polls shows that it polled past the empty ones rather than returning at
        // once.
        EXPECT_GT(window->polls, 3);
    }
}

}  // namespace
}  // namespace platform
