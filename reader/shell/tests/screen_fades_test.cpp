// The two fades at the end of the run, step by step: the DAC after every wait, the music volume
// beside it, and the state each fade ends in.
#include "reader/shell/screen_fades.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/sound/sound.h"
#include "reader/shell/shell_state.h"
#include "reader/shell/tests/shell_bench.h"

namespace nk96::shell {
namespace {

using namespace test;

// The DAC and the player's volume at one wait.
struct Step {
    platform::Micros wait;
    std::array<uint8_t, 768> dac;
    uint8_t volume;
};

class ScreenFades : public ::testing::Test {
  protected:
    Drive drive;
    std::vector<Step> steps;  // before the PC: its clock's hook fills it
    TestPc pc{drive.root};
    std::array<uint8_t, 768> start{};

    void SetUp() override {
        ResetShellState();
        planarScreen();
        noise(pc.adapter());
        // Components from 0 to 63, so that some reach 0 early and the brightest at the end.
        vga::out8(0x3C8, 0);
        for (int i = 0; i < 768; ++i) vga::out8(0x3C9, static_cast<uint8_t>((i * 5) % 64));
        start = pc.adapter().dac();
        // From here on every wait is kept.
        pc.clock.onDelay = [this](platform::Micros us) {
            steps.push_back({us, vga::adapter().dac(), sound::status().volume});
        };
    }
    void TearDown() override { ResetShellState(); }
};

TEST_F(ScreenFades, ColoursOneToFifteenFallOneStepPerWaitWhileTheVolumeFalls) {
    MusicOff = 0;
    FadeOutScreen();
    ASSERT_EQ(steps.size(), 64u);
    for (size_t s = 0; s < 64; ++s) {
        const auto& step = steps[s];
        ASSERT_EQ(step.wait, 22000);
        for (int i = 3; i < 48; ++i)
            ASSERT_EQ(step.dac[i], std::max(0, start[i] - static_cast<int>(s) - 1))
                << "step " << s << " component " << i;
        for (int i = 48; i < 768; ++i) ASSERT_EQ(step.dac[i], start[i]);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(step.dac[i], start[i]);  // colour 0 is left alone
        // The volume of step s is set after its wait.
        ASSERT_EQ(step.volume, s == 0 ? 63 : 63 - (s - 1));
    }
    EXPECT_EQ(sound::status().volume, 0);
    for (int i = 3; i < 48; ++i) EXPECT_EQ(pc.adapter().dac()[i], 0);
}

TEST_F(ScreenFades, WithoutMusicTheVolumeIsLeftAlone) {
    MusicOff = 1;
    sound::PlayerSetVolume(40);
    FadeOutScreen();
    EXPECT_EQ(steps.size(), 64u);
    EXPECT_EQ(sound::status().volume, 40);
    for (int i = 3; i < 48; ++i) EXPECT_EQ(pc.adapter().dac()[i], 0);
}

TEST_F(ScreenFades, FadeToWhiteClearsTheScreenAndRaisesColourZero) {
    FadeToWhite();
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(std::all_of(pc.adapter().plane(k).begin(),
                                pc.adapter().plane(k).begin() + 38400,
                                [](uint8_t b) { return b == 0; }));
    ASSERT_EQ(steps.size(), 64u);
    for (size_t v = 0; v < 64; ++v) {
        EXPECT_EQ(steps[v].wait, 2000);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(steps[v].dac[i], v);
    }
    auto dac = pc.adapter().dac();
    EXPECT_EQ(dac[0], 63);
    EXPECT_EQ(dac[1], 63);
    EXPECT_EQ(dac[2], 63);
}

}  // namespace
}  // namespace nk96::shell
