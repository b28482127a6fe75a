#include "examples/Norlekt1/norlekt1.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "examples/testing/headless_screen.h"
#include "host/terminal/terminal_host.h"

namespace {

using host::terminal::runThroughPipe;

using examples::testing::headlessScreen;

TEST(Norlekt1, GreetsTheWorldAndDropsWhatIsTypedAtTheWait) {
    auto rows = headlessScreen(norlekt1::kProgramm, "type \"xyz\"\nkey Enter\n");
    EXPECT_EQ(rows[0], "Hallo Welt!");
    EXPECT_EQ(rows[1], "xyz");  // echoed, then dropped
    EXPECT_EQ(rows[2], "");

    auto r = runThroughPipe(norlekt1::kProgramm, "egal\nnicht gelesen\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Hallo Welt!\negal\n");
}

TEST(Norlekt1, WaitsForEnter) {
    auto r = runThroughPipe(norlekt1::kProgramm, "");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "Hallo Welt!\n");
}

}  // namespace
