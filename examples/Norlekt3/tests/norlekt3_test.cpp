/*
 * Checks Norlekt3 twice: on the screen, driven by a key script, and through a pipe, for a name, an
 * empty entry and a name of blanks.
 */
#include "examples/Norlekt3/norlekt3.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/terminal_host.h"
#include "testing/headless.h"

namespace {

using host::terminal::runThroughPipe;

TEST(Norlekt3, TheScreenWithANameAndWithout) {
    auto run = qt_test::runForScreen(norlekt3::kProgramm,
                                     "key Enter\ntype \"Max\"\nkey Enter\nkey Enter\n");
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    auto rows = run.screen;
    EXPECT_EQ(rows[0], "Hallo Welt!");
    EXPECT_EQ(rows[1], "");  // the Enter that answered the first wait
    EXPECT_EQ(rows[2], "Wie heißt Du? Max");
    EXPECT_EQ(rows[3], "Hallo Max");
    EXPECT_EQ(rows[4], "");

    run = qt_test::runForScreen(norlekt3::kProgramm,
                                "key Enter\nkey Enter\ntype \"ok\"\nkey Enter\n");
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    rows = run.screen;
    // Screen rows come without trailing blanks, so the prompt's closing space does not show when
    // nothing was typed.
    EXPECT_EQ(rows[2], "Wie heißt Du?");
    EXPECT_EQ(rows[3], "Einen Applaus für unseren Scherzbold...!");
    EXPECT_EQ(rows[4], "ok");  // typed at the last wait: echoed, then dropped
}

TEST(Norlekt3, ANameOfBlanksIsNotEmpty) {
    struct Case {
        const char* input;
        const char* out;
    };
    // Each input answers the three waits in order, and the typed line is echoed after the prompt,
    // so three blanks give four spaces there and "Hallo" followed by three blanks.
    const Case cases[] = {
        {"\n   \n\n", "Hallo Welt!\n\nWie heißt Du?    \nHallo    \n\n"},
        {"\n\n\n", "Hallo Welt!\n\nWie heißt Du? \nEinen Applaus für unseren Scherzbold...!\n\n"},
        {"\nßü\n\n", "Hallo Welt!\n\nWie heißt Du? ßü\nHallo ßü\n\n"},
    };
    for (const Case& c : cases) {
        // Each case is a fresh run of the whole program.
        auto r = runThroughPipe(norlekt3::kProgramm, c.input);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

}  // namespace
