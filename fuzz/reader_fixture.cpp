#include "fuzz/reader_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/console/console.h"
#include "platform/core/data_scramble.h"
#include "platform/dos/dos_system.h"
#include "platform/gfx/graph.h"
#include "platform/input/mouse.h"
#include "platform/sound/sound.h"
#include "platform/vga/vga_adapter.h"
#include "reader/menu/menu_file.h"
#include "reader/menu/menu_panels.h"
#include "reader/screen/mouse_cursor.h"
#include "reader/screen/text_drawing.h"
#include "reader/shell/screen_effects.h"
#include "reader/shell/shell_state.h"
#include "reader/viewer/viewer_commands.h"

namespace qtfuzz {

namespace {

// Program time per poll point: well below the 0.7 ms of a retrace pulse, so a loop waiting for
// the retrace sees it.
constexpr platform::Micros kPollStep = 50;
// Polls for which the program may wait for a key that does not come before the run ends.
constexpr uint32_t kIdleInputPolls = 2000;
// A key is typed once the program has been polling the empty keyboard this often: a program
// that drops the keys piling up after a command (one test of the buffer) does not see it.
constexpr uint32_t kPollsBeforeKey = 3;
// Far more polls than any reader step needs: beyond this the program hangs.
constexpr uint64_t kPollLimit = 20'000'000;

}  // namespace

void FeedRuntime::reset(std::vector<keyboard::Keystroke> keys) {
    keys_.assign(keys.begin(), keys.end());
    polls_ = 0;
    idleInputPolls_ = 0;
}

void FeedRuntime::countPoll() {
    if (++polls_ > kPollLimit) {
        std::fprintf(stderr, "fuzz: the program polled %llu times in one input: it hangs\n",
                     static_cast<unsigned long long>(polls_));
        std::abort();
    }
}

void FeedRuntime::feed(bool waiting) {
    if (!keyboard::buffer().empty()) {
        idleInputPolls_ = 0;
        return;
    }
    ++idleInputPolls_;
    if (!keys_.empty() && (waiting || idleInputPolls_ >= kPollsBeforeKey)) {
        keyboard::buffer().push(keys_.front());
        keys_.pop_front();
        idleInputPolls_ = 0;
        return;
    }
    if (keys_.empty() && (waiting || idleInputPolls_ > kIdleInputPolls)) throw InputEnded{};
}

void FeedRuntime::poll(platform::PollKind kind) {
    countPoll();
    now_ += kPollStep;
    if (kind == platform::PollKind::Input) feed(false);
}

void FeedRuntime::delay(platform::Micros us) {
    countPoll();
    now_ += us;
}

void FeedRuntime::waitForInput() {
    countPoll();
    feed(true);
}

ReaderFixture& ReaderFixture::get() {
    static ReaderFixture fixture;
    return fixture;
}

ReaderFixture::ReaderFixture()
    : root_(std::filesystem::temp_directory_path() / ("qt-fuzz-" + std::to_string(::getpid()))),
      adapter_(std::make_unique<vga::Adapter>()),
      keys_(std::make_unique<keyboard::Buffer>()),
      mouse_(std::make_unique<mouse::Driver>()) {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "data");
    platform::setRuntime(&runtime_);
    vga::setAdapter(adapter_.get());
    keyboard::setBuffer(keys_.get());
}

// Runs at exit, when the state of the graphics library may already be gone: only what the
// fixture itself holds is taken down.
ReaderFixture::~ReaderFixture() {
    mouse::setDriver(nullptr);
    keyboard::setBuffer(nullptr);
    vga::setAdapter(nullptr);
    dos::setSystem(nullptr);
    dos_.reset();
    platform::setRuntime(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void ReaderFixture::begin(std::vector<keyboard::Keystroke> keys) {
    sound::resetPlayer();
    gfx::resetState();
    dos::setSystem(nullptr);
    dos_.reset();
    dos_ = std::make_unique<dos::System>(dos::SystemOptions{root_, {}});
    dos::setSystem(dos_.get());
    adapter_->setMode(vga::Mode::Text80x25);
    keys_->clear();
    mouse_ = std::make_unique<mouse::Driver>();
    mouse::setDriver(mouse_.get());
    console::reset();
    runtime_.reset(std::move(keys));
    platform::g_interruptsOff = 0;

    nk96::shell::ResetShellState();
    nk96::shell::ResetTextWindow();
    nk96::screen::ResetMouseCursorState();
    nk96::screen::ResetTextState();
    nk96::menu::ResetMenuFileState();
    nk96::menu::ResetPanelData();
    nk96::viewer::ResetViewer();
}

void ReaderFixture::putData(const std::string& name, std::span<const uint8_t> bytes) const {
    std::ofstream(root_ / "data" / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

void ReaderFixture::putDataScrambled(const std::string& name,
                                     std::span<const uint8_t> bytes) const {
    std::vector<uint8_t> scrambled(bytes.begin(), bytes.end());
    platform::scrambleBytes(scrambled, platform::dataKey());
    putData(name, scrambled);
}

bool ReaderFixture::planarScreen() {
    if (gfx::registerBgiDriver(gfx::egaVgaDriver()) < 0) return false;
    int driver = gfx::VGA, mode = gfx::VGAHi;
    gfx::initGraph(driver, mode, platform::PString());
    if (gfx::graphResult() != gfx::grOk) return false;
    nk96::screen::LoadRomFont();
    return true;
}

keyboard::Keystroke key(const char* name) {
    struct Named {
        const char* name;
        keyboard::Keystroke key;
    };
    static const Named kNamed[] = {
        {"Esc", {27, keyboard::kEsc}},  {"Enter", {13, keyboard::kEnter}},
        {"Up", {0, keyboard::kUp}},     {"Down", {0, keyboard::kDown}},
        {"PgUp", {0, keyboard::kPgUp}}, {"PgDn", {0, keyboard::kPgDn}},
    };
    for (const Named& n : kNamed)
        if (std::strcmp(n.name, name) == 0) return n.key;
    return keyboard::forChar(static_cast<uint8_t>(name[0]));
}

}  // namespace qtfuzz
