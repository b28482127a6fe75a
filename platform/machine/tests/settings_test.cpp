/*
 * Tests settings::parse and how planRun combines the settings file, the command line and the saved
 * window size into Options. The parse tests give text straight to settings::parse and check both
 * the Settings fields and the error list. The UserFiles fixture points HOME and the XDG folders
 * into a temporary folder, writes settings.ini or window.ini there, and calls planRun through
 * plan(). Within a test the order of steps matters: each plan() or settings:: call reads the files
 * and environment as the earlier steps left them.
 */
#include "platform/machine/settings.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/machine/program_runner.h"
#include "testing/files.h"
#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

TEST(Settings, EveryKeyInSectionsWithCommentsAndQuotes) {
    // The text mixes a leading comment line, indented and mixed-case keys, a CR LF ending, and
    // trailing comments started by both '#' and ';'.
    auto p = settings::parse(
        "# mine\n"
        "[window]\n"
        "  Scale = 3   # a comment\n"
        "fullscreen=On\r\n"
        "[sound]\n"
        "mute = no ; also a comment\n"
        "volume = 0\n"
        "[files]\n"
        "printer = /tmp/lpt#1.prn\n"
        "screenshots = \"/home/me/My Shots # 2\"  # quoted\n",
        "s.ini");
    // GoogleTest streams the message only when the check fails, so p.errors[0] is read only when
    // there is an error to read.
    EXPECT_TRUE(p.errors.empty()) << p.errors[0];
    const settings::Settings& s = p.settings;
    EXPECT_EQ(s.scale, 3);
    EXPECT_EQ(s.fullscreen, true);
    EXPECT_EQ(s.mute, false);
    EXPECT_EQ(s.volume, 0);
    EXPECT_EQ(s.printer, "/tmp/lpt#1.prn");  // '#' only starts a comment after a blank
    // Inside quotes, '#' and blanks are part of the value, and a comment may still follow the
    // closing quote.
    EXPECT_EQ(s.screenshots, "/home/me/My Shots # 2");
}

// A bad line names its file and line, and costs only its own setting.
TEST(Settings, ABadLineIsReportedAndKeepsItsDefault) {
    struct Case {
        const char* line;
        const char* reason;
    };
    // Each case is checked for its error text and for the settings that should survive it.
    for (Case c : {Case{"scale = 0", "scale takes a whole number from 1 to 16"},
                   {"scale = 2x", "scale takes a whole number from 1 to 16"},
                   {"volume = 101", "volume takes a whole number from 0 to 100"},
                   {"volume = -1", "volume takes a whole number from 0 to 100"},
                   {"mute = maybe", "mute takes yes or no"},
                   {"printer =", "printer needs a value"},
                   {"printer = \"/tmp/x", "no closing quote"},
                   {"printer = \"/tmp/x\" y", "text after the closing quote"},
                   {"colour = red", "unknown setting 'colour'"},
                   {"just words", "expected key = value"},
                   {"[window", "a section is written [name]"}}) {
        // The bad line is the third line, after "volume = 40" and a blank line, so every error is
        // expected to carry ":3:".
        auto p = settings::parse(std::string("volume = 40\n\n") + c.line + "\nmute = yes\n",
                                 "/c/settings.ini");
        // Exactly one error is expected: the good lines before and after the bad one must not add
        // any.
        ASSERT_EQ(p.errors.size(), 1u) << c.line;
        EXPECT_EQ(p.errors[0], std::string("/c/settings.ini:3: ") + c.reason);
        EXPECT_EQ(p.settings.volume, 40) << c.line;  // the lines around it still count
        EXPECT_EQ(p.settings.mute, true) << c.line;
        // Unset scale and printer test false, so the bad line must not have set them.
        EXPECT_FALSE(p.settings.scale) << c.line;
        EXPECT_FALSE(p.settings.printer) << c.line;
    }
}

// The user's folders, each run in a home of its own.
class UserFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // Pointing HOME and the XDG folders at the temporary folder keeps the user's real files
        // out of each run; XDG_PICTURES_DIR is given nullptr so it cannot pick the screenshot
        // folder.
        env_.set("HOME", (dir_ / "home").c_str());
        env_.set("XDG_CONFIG_HOME", (dir_ / "config").c_str());
        env_.set("XDG_STATE_HOME", (dir_ / "state").c_str());
        env_.set("XDG_PICTURES_DIR", nullptr);
        // The application folder is made in advance so writeSettings has a folder to write
        // settings.ini into.
        fs::create_directories(dir_ / "config" / "quelltakt96");
    }
    void writeSettings(const std::string& text) {
        qt_test::writeText(dir_ / "config" / "quelltakt96" / "settings.ini", text);
    }
    // planRun as the programs call it; the options, or nullopt when the run would not start.
    std::optional<Options> plan(const std::vector<std::string>& args, std::string* err = nullptr) {
        static const ProgramInfo info{"settings-test", nullptr};
        std::ostringstream out, e;
        auto r = planRun(args, info, out, e, true);
        if (err) *err = e.str();
        // Only a RunPlan means the run would start; any other result becomes nullopt.
        if (auto* p = std::get_if<RunPlan>(&r)) return p->options;
        return std::nullopt;
    }
    // temp_ is declared before dir_ because dir_ is initialised from temp_.path, and members are
    // initialised in declaration order.
    qt_test::TempDir temp_{"settings"};
    fs::path dir_ = temp_.path;
    qt_test::Environment env_;
};

TEST_F(UserFiles, TheCommandLineOverridesTheFileAndHeadlessRunsReadNoSettings) {
    writeSettings(
        "scale=3\nfullscreen=yes\nmute=yes\nvolume=40\nprinter=" + (dir_ / "file.prn").string() +
        "\nscreenshots=" + (dir_ / "shots").string() + "\n");
    // With no arguments, every value comes from the file.
    auto fromFile = plan({});
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->scale, 3);
    EXPECT_TRUE(fromFile->fullscreen);
    EXPECT_TRUE(fromFile->mute);
    EXPECT_EQ(fromFile->volume, 40);
    EXPECT_EQ(fromFile->printer, (dir_ / "file.prn").string());
    EXPECT_EQ(fromFile->screenshots, (dir_ / "shots").string());

    // mute is left out on purpose, to show that the file still decides it.
    auto given = plan({"--scale", "2", "--volume", "100", "--printer", (dir_ / "cli.prn").string(),
                       "--screenshots", "here"});
    ASSERT_TRUE(given);
    EXPECT_EQ(given->scale, 2);
    EXPECT_EQ(given->volume, 100);  // the default's value, but given: it wins
    EXPECT_EQ(given->printer, (dir_ / "cli.prn").string());
    EXPECT_EQ(given->screenshots, "here");
    EXPECT_TRUE(given->mute);  // what the command line leaves open still comes from the file

    // With --headless the values are the defaults (scale 0, volume 100, no printer) even though
    // the file sets them.
    auto headless = plan({"--headless"});
    ASSERT_TRUE(headless);
    EXPECT_EQ(headless->scale, 0);
    EXPECT_FALSE(headless->mute);
    EXPECT_EQ(headless->volume, 100);
    EXPECT_TRUE(headless->printer.empty());
    EXPECT_FALSE(headless->userSettings);
}

TEST_F(UserFiles, ABadLineStillStartsTheProgram) {
    writeSettings("[sound]\nvolume = loud\nmute = yes\n");
    std::string err;
    auto o = plan({}, &err);
    ASSERT_TRUE(o) << err;
    EXPECT_EQ(err, (dir_ / "config/quelltakt96/settings.ini").string() +
                       ":2: volume takes a whole number from 0 to 100\n");
    EXPECT_EQ(o->volume, 100);
    EXPECT_TRUE(o->mute);
}

// A printer the file names in a folder that does not exist would stop every run: it is
// dropped with a word instead. The same on the command line stops the run.
TEST_F(UserFiles, APrinterTheFileNamesThatCannotBeWrittenIsDropped) {
    // The "nowhere" folder is never created, so this printer file cannot be opened for writing.
    std::string bad = (dir_ / "nowhere" / "lpt.prn").string();
    writeSettings("printer = " + bad + "\n");
    std::string err;
    auto o = plan({}, &err);
    ASSERT_TRUE(o) << err;
    EXPECT_TRUE(o->printer.empty());
    EXPECT_NE(err.find("settings.ini: printer " + bad), std::string::npos) << err;
    // Given on the command line, the same path makes plan() return nullopt.
    EXPECT_FALSE(plan({"--printer", bad}));
}

TEST_F(UserFiles, TheWindowKeepsItsSizeUnlessScaleOrFullscreenIsGiven) {
    // The state folder is empty at first, so no window size is loaded and windowWidth stays 0.
    EXPECT_FALSE(settings::loadWindowSize());
    auto none = plan({});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->windowWidth, 0);

    // saveWindowSize writes under XDG_STATE_HOME; "scale = 1" from the file does not cancel the
    // saved size below.
    ASSERT_TRUE(settings::saveWindowSize({1000, 700}));
    EXPECT_TRUE(fs::exists(dir_ / "state/quelltakt96/window.ini"));
    writeSettings("scale = 1\n");
    auto o = plan({});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->windowWidth, 1000);
    EXPECT_EQ(o->windowHeight, 700);
    // Only scale or fullscreen given on the command line drops the saved size; args[0] names the
    // case in a failure.
    for (auto args : std::vector<std::vector<std::string>>{{"--scale", "2"}, {"--fullscreen"}}) {
        auto chosen = plan(args);
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen->windowWidth, 0) << args[0];
    }
    // A missing height, a width that is not a number, a zero width and an oversized width must
    // each be rejected.
    for (const char* damaged : {"width=1000\n", "width=big\nheight=700\n", "width=0\nheight=5\n",
                                "width=99999\nheight=700\n"}) {
        qt_test::writeText(dir_ / "state/quelltakt96/window.ini", damaged);
        EXPECT_FALSE(settings::loadWindowSize()) << damaged;
    }
}

TEST_F(UserFiles, ScreenshotsGoToThePicturesFolder) {
    fs::path home = dir_ / "home";
    // With no user-dirs.dirs and no XDG_PICTURES_DIR, the folder goes under HOME/Pictures.
    EXPECT_EQ(settings::defaultScreenshotFolder(), home / "Pictures" / "Quelltakt 96");
    // user-dirs.dirs is read from XDG_CONFIG_HOME, and its $HOME is replaced by the HOME set in
    // SetUp.
    qt_test::writeText(dir_ / "config" / "user-dirs.dirs",
                       "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(settings::defaultScreenshotFolder(), home / "Bilder" / "Quelltakt 96");
    // The environment variable wins over the file's entry.
    env_.set("XDG_PICTURES_DIR", "/srv/pics");
    EXPECT_EQ(settings::defaultScreenshotFolder(), fs::path("/srv/pics/Quelltakt 96"));
    // "Pictures disabled" in user-dirs.dirs is the home folder itself: not a place for these.
    env_.set("XDG_PICTURES_DIR", nullptr);
    qt_test::writeText(dir_ / "config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/\"\n");
    EXPECT_EQ(settings::defaultScreenshotFolder(), home / "Pictures" / "Quelltakt 96");
}

}  // namespace
}  // namespace platform
