/*
 * Tests parseOptions, which takes the argument list, the program name and optionally a description
 * of the program, and returns the parsed options, an optional exit status and a message. An empty
 * exit status means the run goes ahead. With a status set, the message holds an error with a help
 * hint, the help text or the version.
 */
#include "platform/machine/options.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Options, ValuesInBothFormsAndFlags) {
    // Values come both as a separate argument and after "=", mixed with plain flags.
    auto p = parseOptions({"--headless", "--script", "a.txt", "--drive-c=d", "--no-mouse",
                           "--scale", "3", "--printer=lpt.txt"},
                          "nk96");
    ASSERT_FALSE(p.exitStatus);
    EXPECT_TRUE(p.options.headless);
    EXPECT_EQ(p.options.script, "a.txt");
    EXPECT_EQ(p.options.driveC, "d");
    EXPECT_TRUE(p.options.noMouse);
    EXPECT_EQ(p.options.scale, 3);
    EXPECT_EQ(p.options.printer, "lpt.txt");
}

TEST(Options, UnknownOrIncompleteOptionsEndWithAHintAndStatusOne) {
    // An unknown option, a missing value, values out of range, headless together with window, and
    // a second folder all fail the same way.
    for (auto args : std::vector<std::vector<std::string>>{{"--bogus"},
                                                           {"--script"},
                                                           {"--scale", "0"},
                                                           {"--volume", "101"},
                                                           {"--volume"},
                                                           {"--headless", "--window"},
                                                           {"folder", "another"}}) {
        auto p = parseOptions(args, "nk96");
        ASSERT_TRUE(p.exitStatus);
        EXPECT_EQ(*p.exitStatus, 1);
        // The hint names the program as given, here "nk96 --help".
        EXPECT_NE(p.message.find("nk96 --help"), std::string::npos) << p.message;
    }
}

// One folder may be named without an option; the launcher refuses it for programs that take
// none.
TEST(Options, AFolderWithoutAnOption) {
    auto p = parseOptions({"--headless", "issue"}, "nk96");
    ASSERT_FALSE(p.exitStatus);
    EXPECT_EQ(p.options.folder, "issue");
    EXPECT_FALSE(p.options.driveCGiven);
    EXPECT_TRUE(parseOptions({"--drive-c", "x"}, "nk96").options.driveCGiven);
}

TEST(Options, HelpAndVersionEndWithStatusZero) {
    auto h =
        parseOptions({"--help"}, "calc", {"adds two numbers", "  two numbers, each + Enter\n", ""});
    EXPECT_EQ(h.exitStatus, 0);
    // What the program is, its options with defaults, its keys and the host's, its statuses.
    for (const char* part :
         {"calc - adds two numbers\n", "--drive-c", "--volume N", "(default: 100)",
          "Keys:\n  two numbers, each + Enter\n  Alt+Enter", "F12", "Exit status:", "128+N"})
        EXPECT_NE(h.message.find(part), std::string::npos) << part;
    // A volume of 0 is accepted, so the lower end of the range is inclusive.
    EXPECT_EQ(parseOptions({"--volume=0"}, "calc").options.volume, 0);
    auto v = parseOptions({"--version"}, "calc");
    EXPECT_EQ(v.exitStatus, 0);
    EXPECT_EQ(v.message.rfind("calc", 0), 0u);
}

}  // namespace
}  // namespace platform
