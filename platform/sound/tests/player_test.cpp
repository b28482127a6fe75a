// The player's seven operations as the reader uses them, on the headless sink and the virtual
// clock, with the module read through the emulated DOS from a temporary drive folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <unistd.h>

#include "platform/core/runtime.h"
#include "platform/dos/dos_system.h"
#include "platform/machine/pc.h"
#include "platform/sound/mod_writer.h"
#include "platform/sound/sound.h"
#include "platform/vga/vga_adapter.h"
#include "testing/audio.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace sound;

constexpr int kRate = qt_test::WavSink::kDefaultRate;

// Largest absolute sample value in [fromMs, toMs) of what the sink delivered.
int peak(const std::vector<int16_t>& s, int fromMs, int toMs) {
    size_t a = std::min(s.size(), size_t{2} * kRate * static_cast<size_t>(fromMs) / 1000);
    size_t b = std::min(s.size(), size_t{2} * kRate * static_cast<size_t>(toMs) / 1000);
    int p = 0;
    for (size_t i = a; i < b; ++i) p = std::max(p, std::abs(static_cast<int>(s[i])));
    return p;
}

class RefusingSink final : public sound::AudioSink {
  public:
    int sampleRate() const override { return 44100; }
    bool open(sound::AudioRender) override { return false; }
    void close() override {}
    void lock() override {}
    void unlock() override {}
};

class Player : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = temp_.path;
        fs::create_directories(dir_ / "data");
        // As with --headless --wav: rendered on the virtual clock and written to a file.
        sink_ = std::make_unique<qt_test::WavSink>(dir_ / "music.wav");
        sink_->keepSamples(true);
        powerOn(sink_.get());
    }
    void TearDown() override {
        pc_.reset();
        sink_.reset();
    }

    // A PC (again) whose sound device plays through `sink`; the clock goes on.
    void powerOn(sound::AudioSink* sink) {
        pc_.reset();
        platform::PcOptions o;
        o.driveC = dir_;
        o.audio = sink;
        pc_.emplace(clock_, o);
        setMessageSink([this](std::string_view s) { messages_ += s; });
    }

    void writeFile(const std::string& hostName, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir_ / hostName, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    void configure(uint16_t device = 5, uint16_t port = 220, uint8_t irq = 5, uint8_t dma = 1) {
        PlayerConfigure(device, port, irq, dma);
    }
    // The reader's sequence up to playing music, with the module as the scratch file.
    void startDemo(uint16_t device = 5) {
        writeFile("data/Zwischli.dat", mod::demoModule());
        configure(device);
        ASSERT_TRUE(PlayerLoadModule("data\\Zwischli.dat"));
        ASSERT_TRUE(PlayerInitDevice());
        PlayerStart();
        ASSERT_TRUE(status().playing);
    }
    void passMs(int ms) {
        clock_.advance(ms * 1000);
        sink_->advance(clock_.now());
    }
    const std::vector<int16_t>& heard() const { return sink_->samples(); }

    platform::ManualRuntime clock_;
    qt_test::TempDir temp_{"sound"};
    fs::path dir_;
    std::optional<platform::Pc> pc_;
    std::unique_ptr<qt_test::WavSink> sink_;
    std::string messages_;
};

TEST_F(Player, PlaysFromStartUntilStopAndFree) {
    passMs(100);  // time before the start is not part of what was played
    startDemo();
    passMs(2000);
    ASSERT_EQ(heard().size(), size_t{2} * kRate * 2);
    EXPECT_GT(peak(heard(), 0, 250), 2000);  // the kick on the first row
    EXPECT_GT(peak(heard(), 1000, 2000), 2000);
    EXPECT_TRUE(messages_.empty());  // the player's own messages are off by default

    PlayerStop();
    EXPECT_FALSE(sink_->isOpen());
    EXPECT_FALSE(status().playing);
    EXPECT_FALSE(status().deviceReady);
    EXPECT_TRUE(status().loaded);
    passMs(500);
    EXPECT_EQ(peak(heard(), 2000, 2500), 0);
    PlayerFree();
    EXPECT_FALSE(status().loaded);
    // Both again, and a start after the free: nothing is left to play.
    PlayerStop();
    PlayerFree();
    PlayerStart();
    EXPECT_FALSE(sink_->isOpen());

    // The WAV file holds what was played, from the start on.
    std::vector<int16_t> played = heard();
    pc_.reset();
    sink_.reset();
    std::ifstream wav(dir_ / "music.wav", std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(wav),
                               std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), 44 + 2 * played.size());
    size_t differ = 0;
    for (size_t i = 0; i < played.size(); ++i)
        differ += static_cast<int16_t>(bytes[44 + 2 * i] | bytes[45 + 2 * i] << 8) != played[i];
    EXPECT_EQ(differ, 0u);
}

TEST_F(Player, FadeOutRampLeavesTheEndSilent) {
    startDemo();
    passMs(1000);
    // FadeOutScreen: 64 steps of 22 ms, the volume set after each wait.
    for (int s = 0; s <= 63; ++s) {
        passMs(22);
        EXPECT_EQ(PlayerSetVolume(static_cast<uint8_t>(63 - s)), 63 - s);
    }
    passMs(1000);
    int before = peak(heard(), 0, 1000);
    int earlyRamp = peak(heard(), 1000, 1350);
    int lateRamp = peak(heard(), 2200, 1000 + 64 * 22);
    EXPECT_GT(before, 2000);
    EXPECT_LT(lateRamp, earlyRamp / 3);
    EXPECT_EQ(peak(heard(), 1000 + 64 * 22 + 30, 3408), 0);  // the last part is silent
    EXPECT_TRUE(status().playing);                           // silent, but still playing

    EXPECT_EQ(PlayerSetVolume(255), 0);   // only asks
    EXPECT_EQ(PlayerSetVolume(200), 63);  // above the range counts as full volume
    passMs(500);
    EXPECT_GT(peak(heard(), 3500, 3908), 1000);
}

TEST_F(Player, EveryDeviceTypePlaysThroughTheSink) {
    for (uint16_t device = 1; device <= 6; ++device) {
        SCOPED_TRACE(device);
        powerOn(sink_.get());
        size_t from = heard().size();
        startDemo(device);
        passMs(300);
        std::vector<int16_t> part(heard().begin() + static_cast<ptrdiff_t>(from), heard().end());
        EXPECT_GT(peak(part, 0, 300), 2000);
        PlayerStop();
        PlayerFree();
    }
}

TEST_F(Player, MissingModuleTurnsEveryLaterCallIntoNothing) {
    configure();
    EXPECT_FALSE(PlayerLoadModule("data\\Zwischli.dat"));
    EXPECT_TRUE(status().musicOff);
    EXPECT_FALSE(PlayerInitDevice());
    PlayerStart();
    EXPECT_FALSE(sink_->isOpen());
    EXPECT_EQ(PlayerSetVolume(30), 30);  // the fade still calls it; harmless
    passMs(1000);
    PlayerStop();
    PlayerFree();
    EXPECT_TRUE(heard().empty());  // the sink was never opened: nothing was heard
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(clock_.now(), 1'000'000);  // no one-second message pause either
}

TEST_F(Player, MessagesWhenSwitchedOn) {
    setMessagesOn(true);
    vga::adapter().setMode(vga::Mode::Planar16);
    configure();
    EXPECT_FALSE(PlayerLoadModule("DATA\\gone.nkm"));
    EXPECT_EQ(vga::adapter().mode(), vga::Mode::Text80x25);  // the text screen was cleared
    EXPECT_NE(messages_.find("\a \xFE Filename DATA\\gone.nkm Not found !\a\r\n"
                             " \xF9 Continueing without using music !\r\n"),
              std::string::npos)
        << messages_;
    EXPECT_EQ(clock_.now(), 1'000'000);  // the player waits a second after saying so
    EXPECT_LT(messages_.find("QT-Player"), messages_.find("\a"));  // the banner comes first

    messages_.clear();
    writeFile("data/Zwischli.dat", mod::demoModule());
    EXPECT_TRUE(PlayerLoadModule("data\\zwischli.DAT"));
    EXPECT_NE(messages_.find(" \xFE Loading data\\zwischli.DAT\r\n"), std::string::npos)
        << messages_;
}

TEST_F(Player, DeviceThatCannotOpenEndsTheProgramWithTheFailureText) {
    RefusingSink refusing;
    powerOn(&refusing);
    writeFile("data/Zwischli.dat", mod::demoModule());
    configure();
    ASSERT_TRUE(PlayerLoadModule("data\\Zwischli.dat"));
    PlayerInitDevice();
    vga::adapter().setMode(vga::Mode::Planar16);
    try {
        PlayerStart();
        FAIL() << "PlayerStart returned";
    } catch (const platform::ProgramExit& e) {
        EXPECT_EQ(e.status, 0);
    }
    EXPECT_EQ(vga::adapter().mode(), vga::Mode::Text80x25);
    // Written although the player's messages are off: it is the player's exit handler.
    size_t banner = messages_.find("QT-Player");
    size_t failure =
        messages_.find("\a \xFE SOUNDCARD INITIALISATION FAILURE ! -> CANNOT FIND SOUNDCARD !\a");
    ASSERT_NE(banner, std::string::npos) << messages_;
    ASSERT_NE(failure, std::string::npos) << messages_;
    EXPECT_LT(banner, failure);
    EXPECT_FALSE(status().playing);
    pc_.reset();  // before the sink goes
}

TEST_F(Player, NoDriverForTheDeviceTypeIsTheSameFailure) {
    writeFile("data/Zwischli.dat", mod::demoModule());
    for (uint16_t device : {0, 7, 9}) {
        SCOPED_TRACE(device);
        configure(device);
        ASSERT_TRUE(PlayerLoadModule("data\\Zwischli.dat"));
        EXPECT_FALSE(PlayerInitDevice());
        EXPECT_THROW(PlayerStart(), platform::ProgramExit);
        EXPECT_FALSE(sink_->isOpen());
    }
}

// ---- Bad module files -----------------------------------------------------------------------

TEST_F(Player, TruncatedModulesAreRefused) {
    configure();
    std::vector<uint8_t> m = mod::demoModule();
    for (size_t n = 0; n < m.size(); ++n)
        ASSERT_FALSE(loadModuleBytes(std::span(m.data(), n))) << "prefix of " << n;
    // A sample of them as files, through the whole sequence.
    for (size_t n : {size_t{0}, size_t{1}, size_t{1083}, size_t{1084}, size_t{1085},
                     size_t{1084 + 1024}, m.size() / 2, m.size() - 1}) {
        SCOPED_TRACE(n);
        writeFile("data/Zwischli.dat",
                  std::vector<uint8_t>(m.begin(), m.begin() + static_cast<ptrdiff_t>(n)));
        EXPECT_FALSE(PlayerLoadModule("data\\Zwischli.dat"));
        EXPECT_TRUE(status().musicOff);
        PlayerInitDevice();
        PlayerStart();
        EXPECT_FALSE(sink_->isOpen());
        PlayerStop();
        PlayerFree();
    }
    passMs(100);
    EXPECT_TRUE(heard().empty());
}

TEST_F(Player, GarbageIsRefusedAndDamagedModulesNeverCrash) {
    configure();
    std::mt19937 rng(0x96);
    // Plain garbage, with and without a signature in its place.
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> d(rng() % 20000);
        for (auto& b : d) b = static_cast<uint8_t>(rng());
        if (round % 2 && d.size() >= 1084) std::copy_n("M.K.", 4, d.begin() + 1080);
        EXPECT_FALSE(loadModuleBytes(d));
    }
    // A module damaged where our check cannot see it (pattern cells, sample data, names,
    // volumes, loops): whatever loads must also play.
    const std::vector<uint8_t> good = mod::demoModule();
    int played = 0;
    for (int round = 0; round < 60; ++round) {
        std::vector<uint8_t> d = good;
        for (int k = 0; k < 40; ++k) {
            size_t at = rng() % d.size();
            if (at >= 950 && at < 1084) continue;  // keep the order table and signature
            if (at >= 20 && at < 950 && (at - 20) % 30 >= 22 && (at - 20) % 30 < 24) continue;
            d[at] = static_cast<uint8_t>(rng());
        }
        if (!loadModuleBytes(d)) continue;
        ++played;
        PlayerInitDevice();
        PlayerStart();
        passMs(300);
        PlayerStop();
        PlayerFree();
    }
    EXPECT_GT(played, 10);  // the library refuses some on its own grounds
}

// ---- Environment ----------------------------------------------------------------------------

TEST_F(Player, ConfigureWritesTheDeviceVariableThenReadsTheEnvironment) {
    struct Case {
        const char* what;
        uint16_t device, port;
        uint8_t irq, dma;
        const char* variable;
        const char* before;  // value before the call, or nullptr
        const char* after;   // value after the call, or nullptr
        uint16_t wantPort;
        uint8_t wantIrq, wantDma;
    };
    const Case cases[] = {
        {"SB16", 5, 220, 5, 1, "BLASTER", nullptr, "A220 I5 D1 T4", 220, 5, 1},
        {"SB, types 4..8", 4, 240, 7, 3, "BLASTER", nullptr, "A240 I7 D1 T4", 240, 7, 1},
        {"SB, types 1..3", 3, 220, 5, 1, "BLASTER", nullptr, "A220 I5 D1 T1", 220, 5, 1},
        {"overwrites the old value", 5, 220, 10, 1, "BLASTER", "A240 I7 D3 T6", "A220 I10 D1 T4",
         220, 10, 1},
        {"port 0: nothing written, the environment's settings used", 5, 0, 5, 1, "BLASTER",
         "A240 I7 D3 T6", "A240 I7 D3 T6", 240, 7, 3},
        {"port 0, no variable", 3, 0, 5, 1, "BLASTER", nullptr, nullptr, 0, 5, 1},
        {"DAC", 2, 378, 0, 0, "DAC", nullptr, "378", 378, 0, 0},
        {"DAC port 0", 2, 0, 0, 0, "DAC", nullptr, nullptr, 0, 0, 0},
        {"speaker", 1, 220, 5, 1, "BLASTER", nullptr, nullptr, 220, 5, 1},
        {"GUS, old value kept from its fourth character", 6, 240, 0, 0, "ULTRASND", "220,1,1,11,7",
         "240,1,1,11,7", 240, 11, 1},
        {"GUS without an old value", 6, 260, 3, 2, "ULTRASND", nullptr, "260", 260, 3, 2},
        {"GUS keeps at most 15 characters", 6, 210, 0, 0, "ULTRASND", "220,5,6,12,15,MORE,AND,MORE",
         "210,5,6,12,15,MORE", 210, 12, 5},
        {"GUS: no card answers at 300", 6, 300, 0, 0, "ULTRASND", "240,1,1,11,7", "240,1,1,11,7",
         240, 11, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* v : {"BLASTER", "DAC", "ULTRASND"}) dos::unsetEnv(v);
        if (c.before) {
            ASSERT_TRUE(dos::setEnv(c.variable, c.before));
        }
        uint16_t device = c.device, port = c.port;
        uint8_t irq = c.irq, dma = c.dma;
        PlayerConfigure(device, port, irq, dma);
        EXPECT_EQ(dos::getEnv(c.variable),
                  c.after ? std::optional<std::string>(c.after) : std::nullopt);
        EXPECT_EQ(device, c.device);
        EXPECT_EQ(port, c.wantPort);
        EXPECT_EQ(irq, c.wantIrq);
        EXPECT_EQ(dma, c.wantDma);
        EXPECT_EQ(status().port, c.wantPort);
    }
}

TEST_F(Player, OnlyTheDevicesOwnVariableIsWritten) {
    for (const char* v : {"BLASTER", "DAC", "ULTRASND"}) dos::unsetEnv(v);
    configure(5, 220, 5, 1);
    EXPECT_FALSE(dos::getEnv("DAC"));
    EXPECT_FALSE(dos::getEnv("ULTRASND"));
    configure(2, 378, 0, 0);
    EXPECT_EQ(dos::getEnv("BLASTER"), "A220 I5 D1 T4");  // left from the first call
    EXPECT_EQ(dos::getEnv("DAC"), "378");
}

}  // namespace
