/*
 * Checks that a window program fails cleanly without a display and still runs with --headless. An
 * SDL video driver name that cannot exist makes opening the window fail. The first launch must
 * return 1 without calling the program and must point to --headless. The second must run it and
 * return 0. g_ran records whether the program's entry ran.
 */
#include "host/launcher/launcher.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace {

bool g_ran = false;
void program() {
    g_ran = true;
}

// This builds a null-terminated argv like main's, from strings owned by args, which live through
// the call.
int launch(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return host::launch(static_cast<int>(args.size()), argv.data(),
                        platform::ProgramInfo{"windowed", &program});
}

// Without a display a window program says so and stops, instead of running invisibly;
// --headless is the way to run it without one.
TEST(Launcher, NoWindowEndsWithStatusOneAndHeadlessStillRuns) {
    qt_test::TempDir d("launcher");
    // The last argument 1 overwrites any driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "no-such-video-driver", 1);
    g_ran = false;
    testing::internal::CaptureStderr();
    int status = launch({"windowed", "--drive-c", d.path.string()});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(g_ran);
    EXPECT_NE(err.find("no window can be opened"), std::string::npos) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;

    status = launch(
        {"windowed", "--headless", "--drive-c", d.path.string(), "--snapshots", d.path.string()});
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(g_ran);
    unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
