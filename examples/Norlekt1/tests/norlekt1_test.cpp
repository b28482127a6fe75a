/*
 * Checks the lesson on the screen and through the pipe, and how the run ends when no Enter comes.
 */
#include "examples/Norlekt1/norlekt1.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/terminal_host.h"
#include "testing/headless.h"

namespace {

using host::terminal::runThroughPipe;

TEST(Norlekt1, GreetsTheWorldAndDropsWhatIsTypedAtTheWait) {
    auto run = qt_test::runForScreen(norlekt1::kProgramm, "type \"xyz\"\nkey Enter\n");
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    const auto& rows = run.screen;
    EXPECT_EQ(rows[0], "Hallo Welt!");
    EXPECT_EQ(rows[1], "xyz");  // echoed, then dropped
    EXPECT_EQ(rows[2], "");

    auto r = runThroughPipe(norlekt1::kProgramm, "egal\nnicht gelesen\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // The pipe host echoes only the first line, which the wait reads; the second line stays
    // unread.
    EXPECT_EQ(r.out, "Hallo Welt!\negal\n");
}

TEST(Norlekt1, WaitsForEnter) {
    auto r = runThroughPipe(norlekt1::kProgramm, "");
    // The input ends before any Enter, and the run then ends with status 3 instead of 0.
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "Hallo Welt!\n");
}

}  // namespace
