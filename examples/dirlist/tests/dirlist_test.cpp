/*
 * Tests dirlist against a temporary folder mounted as drive C. Whole headless runs with typed
 * entries check the command text, the shown listing, 8.3 aliases and the error reports. Anzeige
 * alone is fed hand-written listing files to test header skipping, line ends, the 1000-entry limit
 * and wrapping.
 */
#include "examples/dirlist/dirlist.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/console/tests/basic_bench.h"
#include "platform/core/cp437.h"
#include "platform/dos/dos_basic_files.h"
#include "platform/dos/dos_system.h"
#include "testing/files.h"
#include "testing/headless.h"
#include "testing/snapshot_files.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using basic::testing::Bench;
using basic::testing::errorOf;

// Each test gets a temporary folder whose "drive" subfolder serves as drive C, holding three files
// in DOS and one at its root.
struct Dirlist : ::testing::Test {
    qt_test::TempDir dir{"dirlist"};
    fs::path drive = dir / "drive";
    void SetUp() override {
        // The sizes 413 and 10774 come back in the listing as 413 and 10,774, which add up to
        // 11,187.
        qt_test::writeText(drive / "DOS" / "EDIT.EXE", std::string(413, 'x'));
        qt_test::writeText(drive / "DOS" / "APPEND.EXE", std::string(10774, 'x'));
        qt_test::writeText(drive / "DOS" / "README.TXT", "hi");
        qt_test::writeText(drive / "DOSKEY.EXE", "x");
    }

    // Runs the whole program headless with the three entries typed.
    platform::RunResult run(const std::vector<std::string>& entries,
                            const platform::ProgramInfo& info = dirlist::kProgramm) {
        std::string script;
        for (const std::string& e : entries) {
            std::string quoted;
            // Quotes and backslashes are escaped, so each entry reaches the script's type command
            // exactly as given.
            for (char c : e)
                quoted += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
            script += "type \"" + quoted + "\"\nkey Enter\n";
        }
        qt_test::writeText(dir / "s.txt", script);
        // Snapshots go into the temp folder, where screen() reads the exit screen from exit.txt.
        return qt_test::runProgram({"--headless", "--snapshots", dir.path.string(), "--drive-c",
                                    drive.string(), "--script", (dir / "s.txt").string()},
                                   info);
    }
    // The rows of the exit screen without their trailing blanks.
    std::vector<std::string> screen() {
        std::vector<std::string> rows = qt_test::readTextRows(dir / "exit.txt");
        // For an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
        // row is erased.
        for (std::string& line : rows) line.erase(line.find_last_not_of(' ') + 1);
        return rows;
    }
    void writeListing(const std::string& text) { qt_test::writeText(drive / "DIR.TXT", text); }
};

TEST_F(Dirlist, CommandTextsAreBuiltFromTheEntriesAsTyped) {
    struct Case {
        std::vector<std::string> entries;
        std::string command;
    };
    for (const Case& c : {
             // The entries are joined with no separator. An unquoted entry ends at a comma and
             // loses its leading blanks but keeps its trailing ones, while quotes keep the comma
             // and are dropped.
             Case{{"C:\\DOS\\", "*.EXE", "N"}, "DIR C:\\DOS\\*.EXE/o:N >c:\\DIR.TXT"},
             Case{{"C:\\DOS", "*.EXE", "N"}, "DIR C:\\DOS*.EXE/o:N >c:\\DIR.TXT"},
             Case{{"C:\\A,B", "", ""}, "DIR C:\\A/o: >c:\\DIR.TXT"},
             Case{{"\"C:\\A,B\"", "", ""}, "DIR C:\\A,B/o: >c:\\DIR.TXT"},
             Case{{"", "", ""}, "DIR /o: >c:\\DIR.TXT"},
             Case{{"  C:\\DOS\\  ", "*.*", "-S"}, "DIR C:\\DOS\\  *.*/o:-S >c:\\DIR.TXT"},
         }) {
        Bench b;
        b.useDrive(drive);
        for (const std::string& e : c.entries) {
            b.type(e);
            b.enter();
        }
        errorOf(dirlist::Hauptprogramm);  // some of these listings are DIR's error messages
        EXPECT_EQ(dirlist::zustand().Befehl, c.command);
    }
}

TEST_F(Dirlist, ShowsTheListingWithoutItsHeaderFromRowFour) {
    // Rows 1 to 3 hold the prompts, and the listing starts on row 4 once the five header items are
    // skipped.
    auto r = run({"C:\\DOS\\", "*.EXE", "N"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto rows = screen();
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[0], "Verzeichnis ? C:\\DOS\\");
    EXPECT_EQ(rows[1], "Dateimaske ? *.EXE");
    EXPECT_EQ(rows[2], "Sortieren nach ? N");
    // Sorted by name (N), so APPEND comes before EDIT; the mask leaves out README.TXT.
    EXPECT_EQ(rows[3].substr(0, 26), "APPEND   EXE        10,774");
    EXPECT_EQ(rows[4].substr(0, 26), "EDIT     EXE           413");
    EXPECT_EQ(rows[5], "        2 file(s)         11,187 bytes");
    EXPECT_TRUE(rows[6].ends_with(" bytes free"));
    EXPECT_EQ(rows[7], "");
    EXPECT_TRUE(fs::exists(drive / "DIR.TXT"));  // stays on the disk
}

// Long host names are listed under their 8.3 aliases, as DOS shows a mounted host folder, and
// the alias as listed opens the file.
TEST_F(Dirlist, LongHostNamesAreListedAsAliasesThatOpenTheFile) {
    fs::create_directories(drive / "LANG");
    std::ofstream(drive / "LANG" / "bounce long name.txt") << "hallo";
    std::ofstream(drive / "LANG" / "Eine sehr lange Datei.txt") << "1234567";
    std::ofstream(drive / "LANG" / "KURZ.TXT") << "k";
    auto r = run({"C:\\LANG\\", "*.TXT", "N"});
    ASSERT_EQ(r.status, 0) << r.err;
    auto rows = screen();
    // Each alias is the first six letters of the name without its blanks, upper-cased, plus ~1.
    EXPECT_EQ(rows[3].substr(0, 26), "BOUNCE~1 TXT             5");
    EXPECT_EQ(rows[4].substr(0, 26), "EINESE~1 TXT             7");
    EXPECT_EQ(rows[5].substr(0, 26), "KURZ     TXT             1");
    EXPECT_EQ(rows[6], "        3 file(s)             13 bytes");

    Bench b;
    b.useDrive(drive);
    // The name as the listing shows it: base and extension columns.
    std::string base = rows[3].substr(0, 8), ext = rows[3].substr(9, 3);
    // Opening the file by its alias reads the content of the long-named file.
    dos::basic::openInput(1, "C:\\LANG\\" + base + "." + ext);
    EXPECT_EQ(dos::basic::lineInput(1), "hallo");
    dos::basic::closeAll();
}

TEST_F(Dirlist, FailuresEndWithTheBasicErrorReport) {
    struct Case {
        std::vector<std::string> entries;
        int status;
        int row;  // where the report line stands
    };
    for (const Case& c : {
             // An input redirection the interpreter cannot open: no listing file is made.
             Case{{"", "", "<NOFILE"}, 53, 6},
             // DIR answers an unknown sort letter with one line: fewer than five header items.
             Case{{"", "", "X"}, 62, 5},
         }) {
        // Removed so that a listing from an earlier case cannot be read.
        fs::remove(drive / "DIR.TXT");
        auto r = run(c.entries);
        EXPECT_EQ(r.status, c.status) << r.err;
        auto rows = screen();
        std::string report = "Error " + std::to_string(c.status) + " at pgm-ctr: ";
        // row is 1-based: index row - 1 holds the report and row - 2 the empty line before it.
        EXPECT_EQ(rows[static_cast<size_t>(c.row - 2)], "");  // the report begins a new line
        EXPECT_EQ(rows[static_cast<size_t>(c.row - 1)].substr(0, report.size()), report)
            << c.status;
    }
}

void mainWithoutComspec() {
    // Without COMSPEC the shell call fails with error 5 before any listing file is made.
    dos::unsetEnv("COMSPEC");
    dirlist::Hauptprogramm();
}

TEST_F(Dirlist, NoComspecIsError5) {
    platform::ProgramInfo info = dirlist::kProgramm;
    info.main = &mainWithoutComspec;
    fs::remove(drive / "DIR.TXT");
    auto r = run({"", "", ""}, info);
    EXPECT_EQ(r.status, 5);
    // Row 5 holds the report, after the three prompt rows and an empty row.
    EXPECT_EQ(screen()[4].substr(0, 19), "Error 5 at pgm-ctr:");
    EXPECT_FALSE(fs::exists(drive / "DIR.TXT"));
}

TEST_F(Dirlist, ListingFileLinesAfterTheHeaderAreShownAsTheyAre) {
    struct Case {
        std::string file;
        uint16_t error;
        std::vector<std::string> rows;  // rows 1.. of the screen
    };
    // An error of 0 means the call ended with no error. The second file has only four header lines
    // (h1, h2, an empty line, h4), so the fifth INPUT# raises 62.
    for (const Case& c : {
             // Exactly the five header lines: nothing to show.
             Case{"h1\r\nh2\r\n\r\nh4\r\n\r\n", 0, {""}},
             Case{"h1\r\nh2\r\n\r\nh4\r\n", 62, {""}},
             // Blank lines stay blank rows; a lone line feed stays in the line; the last line
             // needs no line end; a Ctrl-Z ends a line.
             Case{"h1\r\nh2\r\n\r\nh4\r\n\r\none\r\n\r\ntwo\nthree\r\nfour\x1a"
                  "five",
                  0,
                  {"one", "", "two\xE2\x97\x99three", "four", "five", ""}},
         }) {
        Bench b;
        b.useDrive(drive);
        writeListing(c.file);
        basic::begin();
        // errorOf gives the runtime error the call ended with, and 0 when there was none.
        EXPECT_EQ(errorOf(dirlist::Anzeige), c.error);
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(platform::cp437::toUtf8(b.text(static_cast<int>(i) + 1)), c.rows[i]) << i;
    }
}

TEST_F(Dirlist, ALineBeyondTheThousandthIsError9AfterAThousandShown) {
    Bench b;
    b.useDrive(drive);
    std::string file = "a\r\nb\r\n\r\nd\r\n\r\n";
    // 1001 numbered lines after five header lines, one more than Zeilen's entries 1 to 1000.
    for (int i = 1; i <= 1001; ++i) file += "Zeile " + std::to_string(i) + "\r\n";
    writeListing(file);
    basic::begin();
    EXPECT_EQ(errorOf(dirlist::Anzeige), basic::kSubscriptOutOfRange);
    // Entry 0 is never written.
    EXPECT_EQ(dirlist::zustand().Zeilen[1000], "Zeile 1000");
    EXPECT_EQ(dirlist::zustand().Zeilen[0], "");
    // Each line end scrolls the screen, so the last line shown, 1000, sits on row 23 and the
    // cursor's row 24 stays empty.
    EXPECT_EQ(b.text(23), "Zeile 1000");
    EXPECT_EQ(b.text(24), "");
}

TEST_F(Dirlist, LongLinesContinueOnTheNextRow) {
    Bench b;
    b.useDrive(drive);
    // A 100-character line wraps after 80 columns: 80 on row 1 and the other 20 on row 2.
    writeListing("1\r\n2\r\n3\r\n4\r\n5\r\n" + std::string(100, 'L') + "\r\nx\r\n");
    basic::begin();
    dirlist::Anzeige();
    EXPECT_EQ(b.text(1), std::string(80, 'L'));
    EXPECT_EQ(b.text(2), std::string(20, 'L'));
    EXPECT_EQ(b.text(3), "x");
}

}  // namespace
