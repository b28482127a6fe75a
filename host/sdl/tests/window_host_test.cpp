// The window host end to end: a program runs in the SDL window (SDL's offscreen video and dummy
// audio drivers), input is injected as SDL events, and what the program received and what the
// window shows are checked; then the recorded input is played back headless.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/launcher/launcher.h"
#include "host/sdl/sdl_window_host.h"
#include "platform/gfx/graph.h"
#include "platform/input/keyboard.h"
#include "platform/input/mouse.h"
#include "platform/machine/machine.h"
#include "platform/vga/vga_adapter.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using host::sdl::WindowHost;

// Under AddressSanitizer the window uses SDL's dummy video driver: the offscreen one loads Mesa's
// EGL, and once SDL has unloaded it again LeakSanitizer cannot follow the memory Mesa keeps.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

struct Xy {
    int x, y;
    bool operator==(const Xy&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Xy& p) {
    return o << "(" << p.x << "," << p.y << ")";
}

// What the program saw, filled in while it runs.
struct Seen {
    std::vector<keyboard::Keystroke> keys;
    std::vector<Xy> callbackMoves;
    Xy atLeftDown{-1, -1}, atRightDown{-1, -1};
    bool windowed = false;
    bool sawLeftPress = false;
    // Window run only.
    bool graphicsShown = false, textShown = false, textChanged = false, fullscreen = false;
    host::Frame graphicsFrame;
    std::vector<uint32_t> graphicsWindow, textWindow, textWindow2, textWindowInParts;
    bool softwareRenderer = false;
    int graphicsW = 0, graphicsH = 0, textW = 0, textH = 0;
    std::atomic<uint64_t> framesRendered{0};
};
Seen* g_seen = nullptr;

void onMove(uint16_t, uint16_t, uint16_t x, uint16_t y) {
    g_seen->callbackMoves.push_back({x, y});
}

// Polls as a program does until `done`, at most `ms` of program time.
template <class F>
bool pollUntil(F done, platform::Micros ms = 10'000) {
    platform::Micros end = platform::runtime().now() + ms * 1000;
    while (!done()) {
        keyboard::keyPressed();
        if (platform::runtime().now() > end) return false;
    }
    return true;
}

// ---- SDL events as the window system would send them ----

void push(SDL_Event e) {
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}
SDL_Event keyDownEvent(SDL_Keycode sym, uint16_t mod, bool repeat) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    return e;
}
void key(SDL_Keycode sym, uint16_t mod = 0, const char* text = nullptr, bool repeat = false) {
    SDL_Event e = keyDownEvent(sym, mod, repeat);
    push(e);
    if (text) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        std::strncpy(t.text.text, text, sizeof t.text.text - 1);
        push(t);
    }
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    push(e);
}
void text(const char* s) {
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    std::strncpy(t.text.text, s, sizeof t.text.text - 1);
    push(t);
}
void motion(int x, int y, int xrel = 0, int yrel = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    push(e);
}
void button(uint8_t b, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = b;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    push(e);
}

uint32_t framePixel(const host::Frame& f, int x, int y) {
    return f.pixels[static_cast<size_t>(y) * f.width + x] & 0xFFFFFF;
}

// The window the program runs in, when it runs in one.
WindowHost* g_window = nullptr;

// A window run of `info` with `args`: the window is made as the launcher makes it.
platform::RunResult runInWindow(const std::vector<std::string>& args,
                                const platform::ProgramInfo& info) {
    platform::ParsedOptions parsed = platform::parseOptions(args, info.name);
    auto window = host::openWindowHost(parsed.options, info);
    g_window = dynamic_cast<WindowHost*>(window.get());
    auto r = host::runForTest(args, info, std::move(window));
    g_window = nullptr;
    return r;
}

// The program. In the window it injects its own input; played back headless, the script does.
void program() {
    Seen& s = *g_seen;
    WindowHost* w = g_window;
    s.windowed = w != nullptr;

    // A picture: red left half, yellow top right, one white pixel.
    gfx::registerBgiDriver(gfx::egaVgaDriver());
    int driver = gfx::VGA, mode = gfx::VGAHi;
    gfx::initGraph(driver, mode, "");
    gfx::setFillStyle(gfx::SolidFill, 4);
    gfx::bar(0, 0, 319, 479);
    gfx::setFillStyle(gfx::SolidFill, 14);
    gfx::bar(320, 0, 639, 239);
    gfx::putPixel(500, 400, 15);
    mouse::reset();
    mouse::setHandler(1, &onMove);

    if (w) {
        w->audio().open([&s](std::span<int16_t> out) {
            std::fill(out.begin(), out.end(), int16_t{1000});
            s.framesRendered += out.size() / 2;
        });
        s.graphicsShown = pollUntil([&] {
            const host::Frame& f = w->lastFrame();
            return f.width == 640 && framePixel(f, 500, 400) == 0xFFFFFF;
        });
        s.graphicsFrame = w->lastFrame();
        s.graphicsWindow = w->readWindow(s.graphicsW, s.graphicsH);

        text("\xC3\xA4\xC3\x9F");  // ä ß from a German keyboard
        key(SDLK_a, 0, "a");       // a key with its text: one keystroke
        key(SDLK_UP);              // the key-up comes after a repeat
        key(SDLK_UP, 0, nullptr, true);
        key(SDLK_c, KMOD_LCTRL, "c");  // text after a Ctrl key belongs to it
        key(SDLK_F12);                 // the screenshot, not for the program
        key(SDLK_KP_ENTER, KMOD_NUM);
        text("\"");
        key(SDLK_F1);
        key(SDLK_ESCAPE);
    }
    while (true) {
        pollUntil([] { return !keyboard::buffer().empty(); });
        keyboard::Keystroke k = keyboard::buffer().pop();
        s.keys.push_back(k);
        if (k.ch == 27) break;
    }

    // A left click in the middle of the picture's top left quarter, as short as a touchpad's
    // tap: the release arrives with the press.
    if (w) {
        motion(401, 301);
        button(SDL_BUTTON_LEFT, true, 401, 301);
        button(SDL_BUTTON_LEFT, false, 401, 301);
    }
    s.sawLeftPress = pollUntil([] { return (mouse::buttonState() & 1) != 0; });
    uint16_t x = 0, y = 0;
    mouse::position(x, y);
    s.atLeftDown = {x, y};
    pollUntil([] { return (mouse::buttonState() & 1) == 0; });

    // The reader's article window: the screen shows video rows from 319 on.
    vga::out16(0x3D4, 0x0C | ((25520 >> 8) << 8));
    vga::out16(0x3D4, 0x0D | ((25520 & 0xFF) << 8));
    mouse::setRange(0, 639, 319, 798);
    if (w) {
        motion(201, 21);
        button(SDL_BUTTON_RIGHT, true, 201, 21);
    }
    pollUntil([] { return (mouse::buttonState() & 2) != 0; });
    mouse::position(x, y);
    s.atRightDown = {x, y};
    if (w) button(SDL_BUTTON_RIGHT, false, 201, 21);
    pollUntil([] { return (mouse::buttonState() & 2) == 0; });

    if (w) {
        // The text screen: blue everywhere but a red first cell.
        vga::Adapter& a = vga::adapter();
        a.setMode(vga::Mode::Text80x25);
        auto cells = a.text();
        for (size_t i = 0; i < cells.size(); i += 2) cells[i] = ' ', cells[i + 1] = 0x11;
        cells[1] = 0x44;
        a.touch();
        s.textShown = pollUntil([&] { return w->lastFrame().width == 720; });
        s.textWindow = w->readWindow(s.textW, s.textH);
        // One more red cell in the middle: only its rows change in the window.
        cells[(12 * 80 + 40) * 2 + 1] = 0x44;
        a.touch();
        s.textChanged = pollUntil([&] { return framePixel(w->lastFrame(), 364, 200) == 0xAA0000; });
        // The window as the software renderer left it, drawn in parts (a changed cell, the
        // blinking cursor), is the picture drawn whole.
        int pw = 0, ph = 0;
        pollUntil([&] { return false; }, 300);  // a few blinks of the cursor
        s.textWindowInParts = w->readWindow(pw, ph, false);
        s.softwareRenderer = w->softwareRenderer();
        s.textWindow2 = w->readWindow(s.textW, s.textH);

        key(SDLK_RETURN, KMOD_LALT);
        s.fullscreen = pollUntil([&] { return w->fullscreen(); }, 2000);
        pollUntil([&] { return s.framesRendered >= 8192; });
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        push(quit);
    }
    while (true) keyboard::keyPressed();  // until the PC is switched off
}

class WindowHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        bool offscreen = false;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
            offscreen |= std::strcmp(SDL_GetVideoDriver(i), "offscreen") == 0;
        setenv("SDL_VIDEODRIVER", offscreen && !kAddressSanitizer ? "offscreen" : "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        oldDir_ = fs::current_path();
        fs::current_path(dir_);
        // Nothing a window run does may reach the user's own folders.
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_PICTURES_DIR"})
            setenv(v, (dir_ / v).c_str(), 1);
    }
    void TearDown() override { fs::current_path(oldDir_); }
    qt_test::TempDir temp_{"sdl"};
    fs::path dir_ = temp_.path, oldDir_;
};

std::string readFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// What a program reading with the BIOS gets: the character, and the scan code of extended keys.
std::vector<int> asRead(const std::vector<keyboard::Keystroke>& keys) {
    std::vector<int> out;
    for (auto k : keys) {
        out.push_back(k.ch);
        if (k.ch == 0) out.push_back(k.scan);
    }
    return out;
}

TEST_F(WindowHostTest, ProgramGetsKeysAndMouseAndTheWindowShowsItsScreen) {
    Seen seen;
    g_seen = &seen;
    auto r = runInWindow({"--window", "--scale", "2", "--record", "input.txt", "--wav", "sound.wav",
                          "--screenshots", "shots"},
                         platform::ProgramInfo{"sdl-test", &program});
    g_seen = nullptr;
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(seen.windowed) << r.err;

    // Keys: text as code page 437, extended keys as 0 and scan code, repeats, no doubles.
    std::vector<std::pair<int, int>> keys;
    for (auto k : seen.keys) keys.push_back({k.ch, k.scan});
    std::vector<std::pair<int, int>> expected = {
        {0x84, 0}, {0xE1, 0}, {'a', 0x1E}, {0, 0x48},
        {0, 0x48}, {3, 0x2E}, {13, 0x1C},  {'"', keyboard::forChar('"').scan},
        {0, 0x3B}, {27, 0x01}};
    EXPECT_EQ(keys, expected);

    // The mouse: window points through the 2x scale, and rows through the display start.
    EXPECT_TRUE(seen.sawLeftPress);
    EXPECT_EQ(seen.atLeftDown, (Xy{200, 150}));
    EXPECT_EQ(seen.atRightDown, (Xy{100, 329}));
    EXPECT_EQ(seen.callbackMoves, (std::vector<Xy>{{200, 150}, {100, 329}}));

    // The window: the graphics frame at twice its size, pixel for pixel.
    ASSERT_TRUE(seen.graphicsShown);
    const host::Frame& f = seen.graphicsFrame;
    EXPECT_EQ(framePixel(f, 100, 100), 0xAA0000u);
    EXPECT_EQ(framePixel(f, 400, 100), 0xFFFF55u);
    ASSERT_EQ(seen.graphicsW, 1280);
    ASSERT_EQ(seen.graphicsH, 960);
    int wrong = 0;
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 1280; ++x)
            wrong += (seen.graphicsWindow[y * 1280 + x] & 0xFFFFFF) != framePixel(f, x / 2, y / 2);
    EXPECT_EQ(wrong, 0);

    // The text screen fills the same 4:3 area: no black border, the first cell (9x16 of 720x400)
    // covers 16x38.4 window pixels.
    ASSERT_TRUE(seen.textShown);
    ASSERT_EQ(seen.textW, 1280);
    ASSERT_EQ(seen.textH, 960);
    auto at = [&](int x, int y) { return seen.textWindow[y * 1280 + x] & 0xFFFFFF; };
    EXPECT_EQ(at(8, 19), 0xAA0000u);
    EXPECT_EQ(at(15, 37), 0xAA0000u);
    EXPECT_EQ(at(17, 19), 0x0000AAu);
    EXPECT_EQ(at(8, 40), 0x0000AAu);
    for (Xy p : {Xy{1279, 0}, {0, 959}, {1279, 959}, {640, 480}})
        EXPECT_EQ(at(p.x, p.y), 0x0000AAu) << p;

    ASSERT_TRUE(seen.textChanged);
    ASSERT_EQ(seen.textWindow2.size(), seen.textWindow.size());
    if (seen.softwareRenderer) {
        ASSERT_EQ(seen.textWindowInParts.size(), seen.textWindow2.size());
        int differ = 0;
        for (size_t i = 0; i < seen.textWindow2.size(); ++i)
            differ += (seen.textWindowInParts[i] & 0xFFFFFF) != (seen.textWindow2[i] & 0xFFFFFF);
        EXPECT_EQ(differ, 0) << "pixels drawn in parts that differ from the whole picture";
    }
    auto now = [&](int x, int y) { return seen.textWindow2[y * 1280 + x] & 0xFFFFFF; };
    EXPECT_EQ(now(647, 480), 0xAA0000u);  // cell (40, 12)
    EXPECT_EQ(now(8, 19), 0xAA0000u);
    for (Xy p : {Xy{647, 440}, {647, 520}, {630, 480}, {1279, 959}})
        EXPECT_EQ(now(p.x, p.y), 0x0000AAu) << p;

    EXPECT_TRUE(seen.fullscreen);

    // F12 wrote the unscaled picture into the folder it made, named after the program.
    int shots = 0;
    for (auto& e : fs::directory_iterator(dir_ / "shots")) {
        std::string name = e.path().filename().string();
        if (name.rfind("sdl-test-", 0) != 0 || e.path().extension() != ".png") continue;
        ++shots;
        std::string png = readFile(e.path());
        ASSERT_GE(png.size(), 24u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xE0", 8));  // 640x480
    }
    EXPECT_EQ(shots, 1);

    // The sound device played the program's samples, and the WAV file has them.
    std::string wav = readFile(dir_ / "sound.wav");
    ASSERT_GT(wav.size(), 44u + 4 * 4096);
    int16_t first = 0;
    std::memcpy(&first, wav.data() + 44, 2);
    EXPECT_EQ(first, 1000);

    // The recording plays back headless to the same result.
    std::string rec = readFile(dir_ / "input.txt");
    if (std::getenv("QT_SHOW_RECORDING")) std::cerr << rec;
    for (const char* line : {"type \"\xC3\xA4\"\n", "key Up\n", "type \"\\\"\"\n", "key F1\n",
                             "mouse 200 150\ndown left\n", "up left\n",
                             "mouse 100 329\ndown right\n", "up right\n", "quit\n"})
        EXPECT_NE(rec.find(line), std::string::npos) << line << "\nin\n" << rec;
    Seen replay;
    g_seen = &replay;
    auto r2 =
        host::runForTest({"--headless", "--script", "input.txt", "--snapshots", dir_.string()},
                         platform::ProgramInfo{"sdl-test", &program});
    g_seen = nullptr;
    EXPECT_EQ(r2.status, 0) << r2.err;
    EXPECT_FALSE(replay.windowed);
    EXPECT_EQ(asRead(replay.keys), asRead(seen.keys));
    EXPECT_EQ(replay.atLeftDown, seen.atLeftDown);
    EXPECT_EQ(replay.atRightDown, seen.atRightDown);
    EXPECT_EQ(replay.callbackMoves, seen.callbackMoves);
}

// ---- Held keys, the wheel and the pointer that follows the program ----

struct Follow {
    bool downHeld = false, downLetGo = false, letterHeld = false, letterLetGo = false;
    bool repeatKeepsHold = false;
    int wheel = 0;
    Xy pointerAfterSet{-1, -1}, pointerAfterRange{-1, -1}, pointerAfterPush{-1, -1};
    Xy driverAfterPush{-1, -1};
};
Follow* g_follow = nullptr;

// A key pressed and held (no release).
void keyDown(SDL_Keycode sym, bool repeat = false) {
    push(keyDownEvent(sym, 0, repeat));
}
void keyUp(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    push(e);
}

// The monitor pixel under the host's pointer (the window is at scale 2).
Xy pointerPixel() {
    SDL_PumpEvents();
    int x = -1, y = -1;
    SDL_GetMouseState(&x, &y);
    return {x / 2, y / 2};
}

void followProgram() {
    Follow& f = *g_follow;
    WindowHost* w = g_window;
    if (!w) platform::exitProgram(98);
    gfx::registerBgiDriver(gfx::egaVgaDriver());
    int driver = gfx::VGA, mode = gfx::VGAHi;
    gfx::initGraph(driver, mode, "");
    mouse::reset();
    keyboard::Buffer& kb = keyboard::buffer();

    keyDown(SDLK_DOWN);
    f.downHeld = pollUntil([&] { return kb.holding() && kb.heldKey().scan == keyboard::kDown; });
    platform::Micros since = kb.heldSince();
    keyDown(SDLK_DOWN, true);  // the window system's repeat
    pollUntil([&] { return kb.size() >= 2; });
    f.repeatKeepsHold = kb.holding() && kb.heldSince() == since;
    keyUp(SDLK_DOWN);
    f.downLetGo = pollUntil([&] { return !kb.holding(); });
    keyDown(SDLK_h);
    text("h");
    f.letterHeld = pollUntil([&] { return kb.holding() && kb.heldKey().ch == 'h'; });
    keyUp(SDLK_h);
    f.letterLetGo = pollUntil([&] { return !kb.holding(); });
    kb.clear();

    // Two notches towards the user, then one away: one more towards the user in all.
    mouse::enableWheel();
    for (int y : {-2, 1}) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        push(e);
    }
    pollUntil(
        [&] {
            uint16_t buttons = 0;
            f.wheel += mouse::wheelState(buttons);
            return f.wheel == 1;
        },
        500);

    // The pointer comes over the window; then the program puts the mouse somewhere, confines
    // it, and the user pushes it against the edge of the range.
    SDL_WarpMouseInWindow(w->window(), 20, 20);
    motion(20, 20);
    pollUntil(
        [&] {
            uint16_t px = 0, py = 0;
            mouse::position(px, py);
            return px == 10;
        },
        500);
    mouse::setPosition(300, 200);
    pollUntil([&] { return pointerPixel() == Xy{300, 200}; }, 500);
    f.pointerAfterSet = pointerPixel();
    mouse::setRange(320, 400, 250, 300);
    pollUntil([&] { return pointerPixel() == Xy{320, 250}; }, 500);
    f.pointerAfterRange = pointerPixel();
    motion(2 * 500, 2 * 10);  // beyond the range's top right corner
    pollUntil([&] { return pointerPixel() == Xy{400, 250}; }, 500);
    f.pointerAfterPush = pointerPixel();
    uint16_t x = 0, y = 0;
    mouse::position(x, y);
    f.driverAfterPush = {x, y};
}

TEST_F(WindowHostTest, HeldKeysTheWheelAndAPointerThatFollowsTheProgram) {
    Follow f;
    g_follow = &f;
    auto r = runInWindow({"--window", "--scale", "2"},
                         platform::ProgramInfo{"sdl-test", &followProgram});
    g_follow = nullptr;
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(f.downHeld);
    EXPECT_TRUE(f.repeatKeepsHold) << "a repeat neither ends the hold nor starts it anew";
    EXPECT_TRUE(f.downLetGo);
    EXPECT_TRUE(f.letterHeld) << "a key whose character comes as text input";
    EXPECT_TRUE(f.letterLetGo);
    EXPECT_EQ(f.wheel, 1);
    EXPECT_EQ(f.pointerAfterSet, (Xy{300, 200}));
    EXPECT_EQ(f.pointerAfterRange, (Xy{320, 250}));
    EXPECT_EQ(f.driverAfterPush, (Xy{400, 250}));
    EXPECT_EQ(f.pointerAfterPush, (Xy{400, 250}));
}

// ---- Where the pointer cannot be put anywhere: the cursor follows its motion ----

struct ByMotion {
    bool follows = false;
    Xy start{-1, -1}, afterMotion{-1, -1}, atPress{-1, -1}, afterHeldBack{-1, -1};
    Xy afterRangeLetGo{-1, -1}, afterEdgeJump{-1, -1}, afterEdgeLetGo{-1, -1};
    Xy overText{-1, -1};
};
ByMotion* g_byMotion = nullptr;

Xy mousePosition() {
    uint16_t x = 0, y = 0;
    mouse::position(x, y);
    return {x, y};
}

// Polls until the program's mouse is at `p` (at most half a second); where it is then.
Xy mouseAt(Xy p) {
    pollUntil([&] { return mousePosition() == p; }, 500);
    return mousePosition();
}

// The host's pointer as the window system reports it: where it is in the window, and how far
// it went since its last report (window points; the window is at scale 2).
struct Pointer {
    int x, y;
    void by(int dx, int dy) {
        x += dx;
        y += dy;
        motion(x, y, dx, dy);
    }
    void to(int nx, int ny) { by(nx - x, ny - y); }
};

void byMotionProgram() {
    ByMotion& f = *g_byMotion;
    WindowHost* w = g_window;
    if (!w) platform::exitProgram(98);
    f.follows = w->followsByMotion();
    gfx::registerBgiDriver(gfx::egaVgaDriver());
    int driver = gfx::VGA, mode = gfx::VGAHi;
    gfx::initGraph(driver, mode, "");
    mouse::reset();
    // Over the graphics screen the program draws its own cursor.
    pollUntil([&] { return w->lastFrame().width == 640; });

    // Until the program moves the mouse, the pointer over the window is the mouse.
    Pointer p{100, 100};
    motion(p.x, p.y);
    f.start = mouseAt({50, 50});
    // The program puts the mouse in the middle; the pointer cannot follow, so its motion moves
    // the cursor from there.
    mouse::setPosition(300, 200);
    keyboard::keyPressed();  // a poll point: the window learns of the move before any motion
    p.by(40, 80);
    f.afterMotion = mouseAt({320, 240});
    // A click lands where the cursor is, not under the pointer.
    button(SDL_BUTTON_LEFT, true, p.x, p.y);
    pollUntil([] { return (mouse::buttonState() & 1) != 0; });
    f.atPress = mousePosition();
    button(SDL_BUTTON_LEFT, false, p.x, p.y);
    pollUntil([] { return (mouse::buttonState() & 1) == 0; });

    // Confined, the cursor stops at the range's edge, and the next motion moves it from there
    // (not from where the pointer's motion would have taken it).
    mouse::setRange(320, 400, 250, 300);
    keyboard::keyPressed();
    p.by(-60, 0);
    keyboard::keyPressed();  // a poll point: the push is handled before the next motion
    p.by(10, 0);
    f.afterHeldBack = mouseAt({325, 250});
    // A steady push against the range lets the pointer go: it is the mouse again.
    for (int i = 0; i < 14; ++i) p.by(-6, 0);
    keyboard::keyPressed();
    p.to(700, 560);
    f.afterRangeLetGo = mouseAt({350, 280});

    // Against the window's edge: a single jump beyond it stops the cursor there...
    mouse::setRange(0, 639, 0, 479);
    mouse::setPosition(630, 280);
    keyboard::keyPressed();
    p.by(40, 0);
    keyboard::keyPressed();
    p.by(-20, 0);
    f.afterEdgeJump = mouseAt({629, 280});
    // ...and pushing on lets the pointer go, so that it can leave the window.
    for (int i = 0; i < 12; ++i) p.by(20, 0);
    keyboard::keyPressed();
    p.to(100, 100);
    f.afterEdgeLetGo = mouseAt({50, 50});

    // Over the text screen the pointer is the only one shown: it stays the mouse.
    vga::Adapter& a = vga::adapter();
    a.setMode(vga::Mode::Text80x25);
    a.touch();
    pollUntil([&] { return w->lastFrame().width == 720; });
    mouse::setPosition(100, 100);
    keyboard::keyPressed();
    p.to(400, 400);
    f.overText = mouseAt({200, 200});
}

TEST_F(WindowHostTest, WhereThePointerCannotBeMovedTheCursorFollowsItsMotion) {
    ByMotion f;
    g_byMotion = &f;
    setenv("QUELLTAKT96_POINTER", "relative", 1);
    auto r = runInWindow({"--window", "--scale", "2", "--mute"},
                         platform::ProgramInfo{"sdl-test", &byMotionProgram});
    unsetenv("QUELLTAKT96_POINTER");
    g_byMotion = nullptr;
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(f.follows);
    EXPECT_EQ(f.start, (Xy{50, 50}));
    EXPECT_EQ(f.afterMotion, (Xy{320, 240}));
    EXPECT_EQ(f.atPress, (Xy{320, 240}));
    EXPECT_EQ(f.afterHeldBack, (Xy{325, 250}));
    EXPECT_EQ(f.afterRangeLetGo, (Xy{350, 280}));
    EXPECT_EQ(f.afterEdgeJump, (Xy{629, 280}));
    EXPECT_EQ(f.afterEdgeLetGo, (Xy{50, 50}));
    EXPECT_EQ(f.overText, (Xy{200, 200}));
}

void interruptedProgram() {
    struct sigaction sa {};
    sigaction(SIGINT, nullptr, &sa);
    // The window host puts its own handler in only where nobody else has one.
    if (sa.sa_handler == SIG_DFL || sa.sa_handler == SIG_IGN) platform::exitProgram(99);
    std::raise(SIGINT);
    while (true) keyboard::keyPressed();
}

TEST_F(WindowHostTest, CtrlCSwitchesThePcOffWithTheSignalsStatus) {
    auto r = runInWindow({"--window", "--scale", "1"},
                         platform::ProgramInfo{"sdl-test", &interruptedProgram});
    if (r.status == 99) GTEST_SKIP() << "SIGINT was handled elsewhere";
    EXPECT_EQ(r.status, 128 + SIGINT) << r.err;
}

// The titles the window had before and after the program named it.
std::string g_titleBefore, g_titleAfter, g_titleEnded;

void titlingProgram() {
    WindowHost* w = g_window;
    if (!w) platform::exitProgram(99);
    g_titleBefore = SDL_GetWindowTitle(w->window());
    platform::setWindowTitle("Bitwerk 3 - M\x84rz 1997");  // code page 437: 0x84 is ä
    g_titleAfter = SDL_GetWindowTitle(w->window());
    w->programEnded();  // as when the last screen waits for a key
    g_titleEnded = SDL_GetWindowTitle(w->window());
}

TEST_F(WindowHostTest, TheProgramGivesTheWindowItsTitle) {
    auto r =
        runInWindow({"--window", "--mute"}, platform::ProgramInfo{"sdl-test", &titlingProgram});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(g_titleBefore, "sdl-test \u2013 Quelltakt 96");
    EXPECT_EQ(g_titleAfter, "Bitwerk 3 - März 1997");
    EXPECT_EQ(g_titleEnded, "Bitwerk 3 - März 1997 \u2013 ended, press a key to close");
}

}  // namespace
