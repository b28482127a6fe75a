// Where a program's writes to drive C: go: --drive-c-writes, the default overlay folder under
// the XDG state directory, or the drive folder itself.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "platform/dos/dos_overlay.h"
#include "platform/dos/dos_system.h"
#include "platform/machine/options.h"
#include "platform/machine/program_runner.h"
#include "testing/files.h"
#include "testing/headless.h"
#include "testing/scoped_env.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string g_seen;  // what the program read from C:\IN.TXT

// Reads C:\IN.TXT and writes it, marked, to C:\OUT.TXT.
void copyProgram() {
    dos::Handle h = 0;
    std::vector<uint8_t> buf(64);
    size_t n = 0;
    if (dos::open("IN.TXT", dos::Access::Read, h) == dos::kOk) {
        dos::read(h, buf, n);
        dos::close(h);
    }
    g_seen.assign(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
    std::string out = "seen: " + g_seen;
    if (dos::create("C:\\OUT.TXT", h) != dos::kOk) dos::exit(2);
    dos::write(h, {reinterpret_cast<const uint8_t*>(out.data()), out.size()}, n);
    dos::close(h);
}

using qt_test::ScopedEnv;

class DriveWrites : public ::testing::Test {
  protected:
    fs::path tmp = fs::temp_directory_path() / ("qt-drive-writes-" + std::to_string(::getpid()));
    fs::path drive = tmp / "issue";
    void SetUp() override {
        fs::remove_all(tmp);
        fs::create_directories(drive);
        std::ofstream(drive / "IN.TXT") << "from the issue";
    }
    void TearDown() override { fs::remove_all(tmp); }
    RunResult run(std::vector<std::string> extra) {
        g_seen.clear();
        std::vector<std::string> args = {"--headless", "--snapshots", tmp.string(), "--drive-c",
                                         drive.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return qt_test::runProgram(args, ProgramInfo{"copy", &copyProgram});
    }
};

TEST_F(DriveWrites, GoToTheDefaultOverlayOrTheChosenFolder) {
    ScopedEnv state("XDG_STATE_HOME", (tmp / "state").c_str());
    RunResult r = run({});
    ASSERT_EQ(r.status, 0) << r.err;
    fs::path overlay =
        tmp / "state" / "quelltakt96" / "overlays" / dos::overlayFolderName(fs::canonical(drive));
    EXPECT_EQ(qt_test::readText(overlay / "OUT.TXT"), "seen: from the issue");
    EXPECT_FALSE(fs::exists(drive / "OUT.TXT"));

    // A later run reads what the earlier one left in the overlay.
    std::ofstream(overlay / "IN.TXT") << "changed";
    ASSERT_EQ(run({}).status, 0);
    EXPECT_EQ(g_seen, "changed");
    EXPECT_EQ(qt_test::readText(drive / "IN.TXT"), "from the issue");

    ASSERT_EQ(run({"--drive-c-writes", (tmp / "mine").string()}).status, 0);
    EXPECT_EQ(qt_test::readText(tmp / "mine" / "OUT.TXT"), "seen: from the issue");
    // The drive folder itself as the writes folder: written in place, as without an overlay.
    ASSERT_EQ(run({"--drive-c-writes=" + drive.string()}).status, 0);
    EXPECT_EQ(qt_test::readText(drive / "OUT.TXT"), "seen: from the issue");
}

TEST_F(DriveWrites, AFolderThatCannotServeEndsTheRunWithStatusOne) {
    // Around the drive folder, the copies of its files would land in it.
    RunResult around = run({"--drive-c-writes", tmp.string()});
    EXPECT_EQ(around.status, 1);
    EXPECT_NE(around.err.find("lies in the folder for its writes"), std::string::npos)
        << around.err;

    ScopedEnv noState("XDG_STATE_HOME", nullptr), noHome("HOME", nullptr);
    RunResult nowhere = run({});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_NE(nowhere.err.find("--drive-c-writes"), std::string::npos) << nowhere.err;

    auto p = parseOptions({"--drive-c-writes"}, "nk96");
    EXPECT_EQ(p.exitStatus, 1);
    EXPECT_EQ(parseOptions({"--drive-c-writes=w"}, "nk96").options.driveCWrites, "w");
    EXPECT_NE(parseOptions({"--help"}, "nk96").message.find("--drive-c-writes"), std::string::npos);
}

}  // namespace
}  // namespace platform
