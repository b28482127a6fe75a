/*
 * Checks the name dialogue on the screen and through the pipe, including an empty name and a name
 * of blanks. Both keep the blank after "Hallo".
 */
#include "examples/Norlekt2/norlekt2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/terminal_host.h"
#include "testing/headless.h"

namespace {

using host::terminal::runThroughPipe;

TEST(Norlekt2, GreetsTheUserByName) {
    auto run = qt_test::runForScreen(
        norlekt2::kProgramm, "type \"weg\"\nkey Enter\ntype \"Jürgen\"\nkey Enter\nkey Enter\n");
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    const auto& rows = run.screen;
    EXPECT_EQ(rows[0], "Hallo Welt!");
    EXPECT_EQ(rows[1], "weg");
    // The typed name is echoed on the prompt's row, right after the prompt.
    EXPECT_EQ(rows[2], "Wie heißt Du? Jürgen");
    EXPECT_EQ(rows[3], "Hallo Jürgen");
    EXPECT_EQ(rows[4], "");
}

TEST(Norlekt2, AnEmptyNameIsGreetedWithHalloAlone) {
    // In the stream the blank after "Hallo" shows; keys typed at a wait are echoed and dropped.
    struct Case {
        // The whole input given to the program, line by line.
        const char* input;
        // The exact output expected, including the echoed lines that are dropped.
        const char* out;
    };
    // In the third case the name is two blanks, so its greeting reads "Hallo" followed by three
    // blanks.
    const Case cases[] = {
        {"\n\n\n", "Hallo Welt!\n\nWie heißt Du? \nHallo \n\n"},
        {"weg\nJürgen\nauch weg\n",
         "Hallo Welt!\nweg\nWie heißt Du? Jürgen\nHallo Jürgen\nauch weg\n"},
        {"\n  \n\n", "Hallo Welt!\n\nWie heißt Du?   \nHallo   \n\n"},
    };
    for (const Case& c : cases) {
        auto r = runThroughPipe(norlekt2::kProgramm, c.input);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
}

}  // namespace
