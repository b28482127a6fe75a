#include "fuzz/reader_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/core/data_scramble.h"
#include "platform/gfx/graph.h"
#include "reader/menu/menu_file.h"
#include "reader/menu/menu_panels.h"
#include "reader/screen/mouse_cursor.h"
#include "reader/screen/text_drawing.h"
#include "reader/shell/screen_effects.h"
#include "reader/shell/shell_state.h"
#include "reader/viewer/viewer_commands.h"
#include "testing/files.h"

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

ReaderFixture::ReaderFixture() {
    std::filesystem::create_directories(drive_.path / "data");
}

ReaderFixture::~ReaderFixture() {
    end();
}

void ReaderFixture::begin(std::vector<keyboard::Keystroke> keys, sound::AudioSink* audio) {
    end();
    runtime_.reset(std::move(keys));
    platform::PcOptions options;
    options.driveC = drive_.path;
    options.audio = audio;
    pc_.emplace(runtime_, options);

    nk96::shell::ResetShellState();
    nk96::shell::ResetTextWindow();
    nk96::screen::ResetMouseCursorState();
    nk96::screen::ResetTextState();
    nk96::menu::ResetMenuFileState();
    nk96::menu::ResetPanelData();
    nk96::viewer::ResetViewer();
}

void ReaderFixture::end() {
    pc_.reset();
}

void ReaderFixture::putData(const std::string& name, std::span<const uint8_t> bytes) const {
    qt_test::writeBytes(drive_.path / "data" / name, qt_test::Bytes(bytes.begin(), bytes.end()));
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
