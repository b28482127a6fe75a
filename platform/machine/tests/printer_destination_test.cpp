/*
 * Tests documentsFolder, which finds the user's documents folder from user-dirs.dirs under the
 * config folder, then from XDG_DOCUMENTS_DIR, then as Documents below HOME, and
 * printerDestination, which picks the file for LPT1 output from the options and whether the run is
 * watched. Variables are set through qt_test::Environment for each case. Two tests then run a
 * whole Machine on a WatchedHost and check the printed file, stderr and the notices the host
 * receives.
 */
#include "platform/machine/printer_destination.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos/dos_system.h"
#include "platform/dos/printer.h"
#include "platform/machine/machine.h"
#include "testing/audio.h"
#include "testing/files.h"
#include "testing/scoped_env.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using qt_test::Environment;

// The cases show the rules: $HOME and ${HOME} are expanded, a relative value counts as none, the
// last matching line wins, the name must match exactly, quotes may be escaped, and the file comes
// before the environment.
TEST(DocumentsFolder, FoundAsXdgUserDirFindsIt) {
    struct Case {
        const char* what;
        const char* userDirs;     // nullptr: no user-dirs.dirs
        const char* environment;  // XDG_DOCUMENTS_DIR, nullptr: unset
        const char* folder;
    };
    for (Case c : {
             Case{"nothing set", nullptr, nullptr, "/h/Documents"},
             {"below home", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", nullptr, "/h/Dokumente"},
             {"home in braces", "XDG_DOCUMENTS_DIR=\"${HOME}/Docs\"\n", nullptr, "/h/Docs"},
             {"absolute",
              "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
              "XDG_DOCUMENTS_DIR=\"/data/docs\"\n",
              nullptr, "/data/docs"},
             {"home itself", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", nullptr, "/h"},
             {"the last line counts",
              "XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n", nullptr, "/h/b"},
             {"blanks before the name", "  XDG_DOCUMENTS_DIR=\"$HOME/c\"\n", nullptr, "/h/c"},
             {"escaped quotes", "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n", nullptr,
              "/h/My \"Docs\""},
             {"unquoted", "XDG_DOCUMENTS_DIR=$HOME/u # comment\n", nullptr, "/h/u"},
             {"a relative folder is no folder", "XDG_DOCUMENTS_DIR=\"Docs\"\n", nullptr,
              "/h/Documents"},
             {"no closing quote", "XDG_DOCUMENTS_DIR=\"$HOME/x\n", nullptr, "/h/Documents"},
             {"another variable of the same start", "XDG_DOCUMENTS_DIRS=\"/nope\"\n", nullptr,
              "/h/Documents"},
             {"from the environment", nullptr, "/env/docs", "/env/docs"},
             {"the file before the environment", "XDG_DOCUMENTS_DIR=\"/file/docs\"\n", "/env/docs",
              "/file/docs"},
             {"a relative environment value is none", nullptr, "docs", "/h/Documents"},
         }) {
        // Each case gets its own config folder, and user-dirs.dirs is written only when the case
        // gives one.
        qt_test::TempDir tmp;
        Environment env;
        env.set("HOME", "/h");
        env.set("XDG_CONFIG_HOME", tmp.path.c_str());
        env.set("XDG_DOCUMENTS_DIR", c.environment);
        if (c.userDirs) qt_test::writeText(tmp / "user-dirs.dirs", c.userDirs);
        EXPECT_EQ(documentsFolder(), fs::path(c.folder)) << c.what;
    }
}

TEST(DocumentsFolder, ConfigFolderDefaultsToDotConfigOfHome) {
    qt_test::TempDir tmp;
    Environment env;
    env.set("HOME", tmp.path.c_str());
    env.set("XDG_DOCUMENTS_DIR", nullptr);
    qt_test::writeText(tmp / ".config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Doks\"\n");
    // Unset, empty and relative XDG_CONFIG_HOME all fall back to .config below HOME.
    for (const char* config : {static_cast<const char*>(nullptr), "", "relative/cfg"}) {
        env.set("XDG_CONFIG_HOME", config);
        EXPECT_EQ(documentsFolder(), tmp.path / "Doks") << (config ? config : "unset");
    }
}

TEST(PrinterDestination, PrinterOptionThenSettingThenDocumentsOfAWatchedRun) {
    Environment env;
    env.set("HOME", "/h");
    env.set("XDG_CONFIG_HOME", "/nonexistent");
    env.set("XDG_DOCUMENTS_DIR", nullptr);
    std::tm t{};
    t.tm_year = 2026 - 1900, t.tm_mon = 1, t.tm_mday = 3, t.tm_hour = 4, t.tm_min = 5;
    // tm_isdst -1 lets mktime decide on daylight saving time. tm_mon counts from zero, so the
    // month in the expected name is one more.
    t.tm_isdst = -1;
    std::time_t start = std::mktime(&t);
    const fs::path pdf = "/h/Documents/Quelltakt 96/Printout 2026-02-03 04-05.pdf";
    struct Case {
        const char* printer;
        const char* setting;
        bool watched;
        fs::path file;
        bool makeFolder;
    };
    // The --printer option wins over the setting; then the setting; then, for a watched run only,
    // a new PDF named after the start time, with its folder to be made.
    for (const Case& c : {Case{"lpt.txt", "", false, "lpt.txt", false},
                          {"lpt.txt", "set.pdf", true, "lpt.txt", false},
                          {"", "set.pdf", true, "set.pdf", false},
                          {"", "set.pdf", false, "set.pdf", false},
                          {"", "", true, pdf, true},
                          // Headless runs (scripts, tests) never write into someone's documents.
                          {"", "", false, "", false}}) {
        Options o;
        o.printer = c.printer;
        o.printerSetting = c.setting;
        PrinterDestination d = printerDestination(o, c.watched, start);
        EXPECT_EQ(d.file, c.file) << c.printer << "|" << c.setting << "|" << c.watched;
        EXPECT_EQ(d.makeFolder, c.makeFolder) << c.file;
    }
}

// A window's host on a clock that jumps to each deadline; it keeps the notices.
struct WatchedHost final : Host {
    std::vector<std::string> notices;
    Micros now = 0;
    qt_test::SilentSink sink;
    bool realTime() const override { return true; }
    Micros clock() override { return now; }
    void pollEvents(std::vector<Event>&) override {}
    void waitEvent(Micros timeout) override { now += timeout; }
    void present(const vga::Frame&) override {}
    sound::AudioSink& audio() override { return sink; }
    void notice(std::string_view utf8) override { notices.emplace_back(utf8); }
};

// Opens the LPT1 device through DOS, writes the text, ends the print job with a title and closes.
// The ASSERT returns from this function on failure.
void printOnLpt1(std::string_view text) {
    dos::Handle h = 0;
    size_t n = 0;
    ASSERT_EQ(dos::open("LPT1", dos::Access::Write, h), dos::kOk);
    dos::write(h, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, n);
    dos::endPrintJob("Titel");
    dos::close(h);
}

TEST(PrinterDestination, AWatchedRunPrintsIntoTheDocumentsFolder) {
    qt_test::TempDir tmp;
    Environment env;
    // With HOME at the temporary folder and no config or documents variable, the documents folder
    // is Documents in that folder.
    env.set("HOME", tmp.path.c_str());
    env.set("XDG_CONFIG_HOME", nullptr);
    env.set("XDG_DOCUMENTS_DIR", nullptr);
    WatchedHost host;
    std::ostringstream err;
    Options o;
    o.driveC = tmp.path.string();
    {
        Machine m(o, host);
        m.setErrorStream(err, "test");
        printOnLpt1("       Zeile\r\n");
    }
    fs::path folder = tmp / "Documents" / "Quelltakt 96";
    ASSERT_TRUE(fs::is_directory(folder));
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().filename());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].string().rfind("Printout ", 0), 0u) << files[0];
    EXPECT_EQ(files[0].extension(), ".pdf");
    EXPECT_EQ(host.notices,
              std::vector<std::string>{"printed to ~/Documents/Quelltakt 96/" + files[0].string()});
    EXPECT_EQ(err.str(), "");
}

TEST(PrinterDestination, AProblemGoesToStandardErrorAndTheWindowTitleOnce) {
    qt_test::TempDir tmp;
    WatchedHost host;
    std::ostringstream err;
    Options o;
    o.driveC = tmp.path.string();
    o.printerSetting = (tmp / "gone" / "out.txt").string();  // a folder that does not exist
    {
        Machine m(o, host);
        m.setErrorStream(err, "nk96");
        printOnLpt1("eins\r\n");
        // Two print jobs to the same unwritable file.
        printOnLpt1("zwei\r\n");
    }
    std::string expected = "cannot print to " + (tmp / "gone" / "out.txt").string() + ": ";
    const std::string said = err.str();
    EXPECT_EQ(said.rfind("nk96: " + expected, 0), 0u) << said;
    // Only one line on stderr, with the program name in front, although the print failed twice.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    ASSERT_EQ(host.notices.size(), 1u);
    // The window title gets the same text without the program name.
    EXPECT_EQ(host.notices[0].rfind(expected, 0), 0u) << host.notices[0];
}

}  // namespace
}  // namespace platform
