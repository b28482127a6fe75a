// The sound setup file: its nine words and what they switch, the player's configuration, and
// the two messages for a missing or short file.
#include "reader/shell/sound_setup.h"

#include <gtest/gtest.h>

#include "platform/dos/dos_system.h"
#include "platform/sound/sound.h"
#include "reader/shell/tests/shell_bench.h"

namespace nk96::shell {
namespace {

using namespace test;

class SoundSetup : public ::testing::Test {
  protected:
    Drive drive;
    TestPc pc{drive.root};

    void SetUp() override { ResetShellState(); }
    void TearDown() override { ResetShellState(); }
    int read() {
        try {
            ReadSoundSetup();
        } catch (const platform::ProgramExit& e) {
            return e.status;
        }
        return -1;
    }
};

TEST_F(SoundSetup, NoSoundDeviceSwitchesTheMusicOffAndCallsNoPlayer) {
    // Word 7 = 0x0103: only its low byte names the module; a word after the ninth is ignored.
    drive.put("setup.nkm", setupFile({7, 220, 5, 1, 0xFFFF, 0xFFFF, 0x0103, 0, 0xFFFF, 99}));
    EXPECT_EQ(read(), -1);
    EXPECT_EQ(MusicOff, 1);
    EXPECT_EQ(FastWindow, 0);
    EXPECT_EQ(MusicName, platform::PString("data\\gedudel3.nkm"));
    EXPECT_FALSE(sound::status().configured);
    EXPECT_FALSE(dos::getEnv("BLASTER"));
}

TEST_F(SoundSetup, ASoundDeviceIsConfiguredWithTheFilesSettings) {
    drive.put("setup.nkm", setupFile({5, 220, 5, 1, 0, 0, 12, 3, 0}));  // exactly 18 bytes
    EXPECT_EQ(read(), -1);
    EXPECT_EQ(MusicOff, 0);
    EXPECT_EQ(FastWindow, 1);
    EXPECT_EQ(MusicName, platform::PString("data\\gedudel12.nkm"));
    EXPECT_TRUE(sound::status().configured);
    EXPECT_EQ(sound::status().device, 5);
    EXPECT_EQ(dos::getEnv("BLASTER"), "A220 I5 D1 T4");
}

TEST_F(SoundSetup, MissingFileGivesTheTwoLineMessage) {
    EXPECT_EQ(read(), 0);
    EXPECT_EQ(pc.clock.out, platform::cp437::text(
                                "Tja, leider konnte eine Setup-Datei nicht gefunden werden :-(.\r\n"
                                "Ruf doch mal das Prog SETUP auf, um es richtig zu stellen!\r\n"));
    EXPECT_EQ(pc.adapter().mode(), vga::Mode::Text80x25);
}

TEST_F(SoundSetup, AShortFileGivesTheOneLineMessageWithoutLineEnd) {
    Bytes setup = setupFile({1, 220, 5, 1, 0, 0, 1, 0, 0});
    setup.pop_back();  // 17 bytes
    drive.put("setup.nkm", setup);
    EXPECT_EQ(read(), 0);
    EXPECT_EQ(pc.clock.out, "Fehler in der Sound-Configdatei gefunden! Bitte SETUP aufrufen!");
    EXPECT_FALSE(sound::status().configured);
}

}  // namespace
}  // namespace nk96::shell
