/*
 * Drives the shell's DIR command and command-line runner against a host folder that a TestPc
 * mounts as drive C, and checks their text byte for byte. The fixture fills that folder with files
 * of fixed sizes and modification times, so every size, date and sort order in the expectations
 * follows from SetUp. Output lands in a string through shell::dir, in a redirected file read back
 * from the folder, or in `screen` through the console sink. The helpers lines and names split a
 * listing on CR LF and take the 8.3 name columns from its entry lines.
 */
#include "platform/shell/command_interpreter.h"
#include "testing/test_pc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dos/dos_system.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A drive folder with a few files of known sizes and times.
struct ShellTest : ::testing::Test {
    // The drive is a subfolder of this temporary folder, so tests can check that redirection never
    // escapes to `root`.
    qt_test::TempDir temp{"shell"};
    fs::path root = temp.path;
    fs::path drive;
    // Created last in SetUp, after all files and times are in place, so the machine sees the
    // finished folder.
    std::unique_ptr<qt_test::TestPc> pc;
    std::string screen;
    // Collects everything a command prints to the console; tests expect it to stay empty when all
    // output is redirected.
    shell::ConsoleSink console = [this](std::string_view b) { screen += b; };

    void SetUp() override {
        drive = root / "drive";
        fs::create_directories(drive / "dos");
        // These sizes give the root total 54,645 + 123 + 5,000 + 10 = 59,778; the files in dos are
        // not counted there.
        file("COMMAND.COM", 54645, 1994, 5, 31, 6, 22);
        file("config.sys", 123, 1996, 2, 6, 23, 5);
        file("DOSKEY.EXE", 5000, 1995, 1, 1, 12, 0);
        file("Eine sehr lange Datei.txt", 10, 1996, 1, 1, 0, 0);
        file("dos/EDIT.EXE", 413, 1993, 3, 10, 0, 30);
        file("dos/APPEND.EXE", 10774, 1994, 5, 31, 6, 22);
        file("dos/README.TXT", 2, 1996, 2, 1, 9, 9);
        // Stamped after its three files are written, since creating them updates the folder's own
        // time.
        stamp("dos", 1996, 2, 6, 12, 0);
        pc = std::make_unique<qt_test::TestPc>(drive);
    }
    // Releases the machine before the fixture's members, the temporary folder among them, are
    // destroyed.
    void TearDown() override { pc.reset(); }

    void stamp(const std::string& name, int y, int mo, int d, int h, int mi) {
        std::tm tm{};
        tm.tm_year = y - 1900;
        tm.tm_mon = mo - 1;
        tm.tm_mday = d;
        tm.tm_hour = h;
        tm.tm_min = mi;
        // -1 lets mktime choose daylight saving, so the listing's local time shows exactly the
        // given hour and minute.
        tm.tm_isdst = -1;
        auto sys = std::chrono::system_clock::from_time_t(std::mktime(&tm));
        // Goes through system_clock because last_write_time takes a file_clock time point.
        fs::last_write_time(drive / name, std::chrono::file_clock::from_sys(sys));
    }
    void file(const std::string& name, size_t size, int y, int mo, int d, int h, int mi) {
        // The content is `size` bytes of 'x'; only the length matters to the listings.
        std::ofstream(drive / name, std::ios::binary) << std::string(size, 'x');
        stamp(name, y, mo, d, h, mi);
    }
    std::string read(const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // Splits on CR LF only; a trailing fragment without CR LF is left out of the result and
    // flagged by the check below.
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
            out.push_back(text.substr(start, at - start));
        EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
        return out;
    }
    std::vector<std::string> listing(std::string_view args) {
        std::string out;
        shell::dir(args, out);
        return lines(out);
    }
    // The names of the entry lines of a listing (the 8.3 columns, joined as NAME.EXT).
    static std::vector<std::string> names(const std::vector<std::string>& l) {
        std::vector<std::string> out;
        // Skips the five header lines and the two summary lines, so a 12-line listing yields
        // entries 5 to 9; the name is columns 0 to 7 and the extension columns 9 to 11, trailing
        // blanks removed.
        for (size_t i = 5; i + 2 < l.size(); ++i) {
            std::string base = l[i].substr(0, 8), ext = l[i].substr(9, 3);
            base.erase(base.find_last_not_of(' ') + 1);
            ext.erase(ext.find_last_not_of(' ') + 1);
            out.push_back(ext.empty() ? base : base + "." + ext);
        }
        return out;
    }
};

TEST_F(ShellTest, ListingHasTheDosLayoutWithAFiveLineHeader) {
    auto l = listing("C:\\");
    // Five header lines, five entries (four files and the DOS folder), the count line and the
    // free-space line.
    ASSERT_EQ(l.size(), 12u);
    EXPECT_EQ(l[0], " Volume in drive C has no label");
    EXPECT_EQ(l[1], " Volume Serial Number is 1996-0206");
    EXPECT_EQ(l[2], "");
    EXPECT_EQ(l[3], " Directory of C:\\");
    EXPECT_EQ(l[4], "");
    // Name order; lower case shows upper; the long host name shows as its 8.3 alias.
    EXPECT_EQ(l[5], "COMMAND  COM        54,645 05-31-94   6:22a");
    // 23:05 shows as 11:05p; noon and midnight show as 12:00p and 12:00a.
    EXPECT_EQ(l[6], "CONFIG   SYS           123 02-06-96  11:05p");
    EXPECT_EQ(l[7], "DOS          <DIR>         02-06-96  12:00p");
    EXPECT_EQ(l[8], "DOSKEY   EXE         5,000 01-01-95  12:00p");
    EXPECT_EQ(l[9], "EINESE~1 TXT            10 01-01-96  12:00a");
    // The count includes the folder, but the byte total covers only the four files: 59,778.
    EXPECT_EQ(l[10], "        5 file(s)         59,778 bytes");
    // The free byte count depends on the host, so only the line's width and ending are checked.
    EXPECT_EQ(l[11].size(), 43u);
    EXPECT_TRUE(l[11].ends_with(" bytes free"));
}

TEST_F(ShellTest, CommandTextsOfTheDirectoryListerSelectDirectoryMaskAndOrder) {
    struct Case {
        const char* command;
        const char* directory;
        std::vector<std::string> names;
    };
    for (const Case& c : {
             Case{"DIR C:\\DOS\\*.EXE/o:N >c:\\DIR.TXT", "C:\\DOS", {"APPEND.EXE", "EDIT.EXE"}},
             // Without the closing backslash the mask is "DOS*.EXE" in the root.
             Case{"DIR C:\\DOS*.EXE/o:N >c:\\DIR.TXT", "C:\\", {"DOSKEY.EXE"}},
             // Three empty entries: everything, directories first, then by name; the listing
             // file exists (empty) while DIR runs, as under DOS.
             Case{"DIR /o: >c:\\DIR.TXT",
                  "C:\\",
                  {"DOS", "COMMAND.COM", "CONFIG.SYS", "DIR.TXT", "DOSKEY.EXE", "EINESE~1.TXT"}},
             Case{"DIR c:\\dos\\ /o:-S >c:\\DIR.TXT",
                  "C:\\DOS",
                  {"APPEND.EXE", "EDIT.EXE", "README.TXT", ".", ".."}},
         }) {
        // Removed each round so a file left by the previous case cannot satisfy the checks.
        fs::remove(drive / "DIR.TXT");
        // /C runs a single command line; its output goes only to DIR.TXT, so `screen` stays empty.
        shell::run(std::string("/C ") + c.command, console);
        auto l = lines(read(drive / "DIR.TXT"));
        ASSERT_GE(l.size(), 5u) << c.command;
        EXPECT_EQ(l[3], std::string(" Directory of ") + c.directory) << c.command;
        EXPECT_EQ(names(l), c.names) << c.command;
        EXPECT_EQ(screen, "");
    }
}

TEST_F(ShellTest, SortLettersCombineAndReverse) {
    struct Case {
        const char* order;
        std::vector<std::string> names;
    };
    for (const Case& c : {
             // S sorts by size with the folder, of size 0, first: 10, 123, 5,000, 54,645; D sorts
             // by time, the 1994 COMMAND.COM first and CONFIG.SYS at 23:05 after DOS at noon on
             // the same day; a minus reverses its letter, so -G puts the folder after the files.
             Case{"/o:n", {"COMMAND.COM", "CONFIG.SYS", "DOS", "DOSKEY.EXE", "EINESE~1.TXT"}},
             Case{"/o:-n", {"EINESE~1.TXT", "DOSKEY.EXE", "DOS", "CONFIG.SYS", "COMMAND.COM"}},
             Case{"/o:e", {"DOS", "COMMAND.COM", "DOSKEY.EXE", "CONFIG.SYS", "EINESE~1.TXT"}},
             Case{"/o:s", {"DOS", "EINESE~1.TXT", "CONFIG.SYS", "DOSKEY.EXE", "COMMAND.COM"}},
             Case{"/o:d", {"COMMAND.COM", "DOSKEY.EXE", "EINESE~1.TXT", "DOS", "CONFIG.SYS"}},
             Case{"/o:-d", {"CONFIG.SYS", "DOS", "EINESE~1.TXT", "DOSKEY.EXE", "COMMAND.COM"}},
             Case{"/o:-gn", {"COMMAND.COM", "CONFIG.SYS", "DOSKEY.EXE", "EINESE~1.TXT", "DOS"}},
             Case{"/o:ge", {"DOS", "COMMAND.COM", "DOSKEY.EXE", "CONFIG.SYS", "EINESE~1.TXT"}},
         }) {
        EXPECT_EQ(names(listing(c.order)), c.names) << c.order;
    }
}

TEST_F(ShellTest, MasksFollowDirsRules) {
    struct Case {
        const char* args;
        std::vector<std::string> names;
    };
    for (const Case& c : {
             Case{"CO*", {"COMMAND.COM", "CONFIG.SYS"}},  // no extension: all extensions
             Case{".EXE", {"DOSKEY.EXE"}},                // only an extension: all names
             Case{"C?NFIG.*", {"CONFIG.SYS"}}, Case{"dos\\*.t?t", {"README.TXT"}},
             Case{"..\\..\\DOS\\..\\CONFIG.SYS", {"CONFIG.SYS"}},  // ".." stops at the root
         }) {
        EXPECT_EQ(names(listing(c.args)), c.names) << c.args;
    }
}

TEST_F(ShellTest, NothingFoundAndBadArgumentsGiveDosMessages) {
    // With no match the header still prints, followed by one message in place of entries and
    // summary: six lines.
    auto none = listing("*.XYZ");
    ASSERT_EQ(none.size(), 6u);
    EXPECT_EQ(none[3], " Directory of C:\\");
    EXPECT_EQ(none[5], "File not found");
    auto missing = listing("C:\\NIRGENDS\\*.*");
    ASSERT_EQ(missing.size(), 6u);
    EXPECT_EQ(missing[5], "File not found");
    // A switch error prints one line and nothing else, with the switch in upper case.
    EXPECT_EQ(listing("/o:X"), std::vector<std::string>{"Invalid switch - /O:X"});
    EXPECT_EQ(listing("/S"), std::vector<std::string>{"Invalid switch - /S"});
    // Only one path is accepted; the first extra word is the one named.
    EXPECT_EQ(listing("C:\\DOS\\ N S"), std::vector<std::string>{"Too many parameters - N"});
    EXPECT_EQ(listing("D:\\"), std::vector<std::string>{"Invalid drive specification"});
}

TEST_F(ShellTest, BareAndAttributeSwitches) {
    // /B prints bare NAME.EXT lines with no header or summary.
    EXPECT_EQ(listing("/B /O:N *.EXE"), std::vector<std::string>{"DOSKEY.EXE"});
    // /L shows the name in lower case and /A:D keeps only the directory.
    EXPECT_EQ(listing("/b/l/a:d/o"), std::vector<std::string>{"dos"});
    // /A:-D leaves out the folder, so the size order starts at the 10-byte file.
    EXPECT_EQ(
        names(listing("/A:-D /O:S")),
        (std::vector<std::string>{"EINESE~1.TXT", "CONFIG.SYS", "DOSKEY.EXE", "COMMAND.COM"}));
}

TEST_F(ShellTest, RedirectionStaysOnTheDriveAndAppends) {
    // Two .. steps from the root stay at the root, so the file lands in the drive folder, not in
    // the host folder above it.
    shell::runCommandLine("DIR CONFIG.SYS >..\\..\\OUT.TXT", console);
    EXPECT_TRUE(fs::exists(drive / "OUT.TXT"));
    EXPECT_FALSE(fs::exists(root / "OUT.TXT"));
    size_t first = read(drive / "OUT.TXT").size();
    shell::runCommandLine("DIR CONFIG.SYS>>out.txt", console);
    // >> appends the same listing again, doubling the size; the lower-case name finds the same
    // file.
    EXPECT_EQ(read(drive / "OUT.TXT").size(), 2 * first);
    // Redirected to NUL nothing is written anywhere; unredirected output is the console's.
    shell::runCommandLine("DIR >NUL", console);
    EXPECT_EQ(screen, "");
    shell::runCommandLine("DIR /B DOSKEY.EXE", console);
    EXPECT_EQ(screen, "DOSKEY.EXE\r\n");
}

TEST_F(ShellTest, UnknownCommandsAndMissingInputRunNothing) {
    // The output file is made before the command is looked up, as COMMAND.COM does.
    shell::runCommandLine("DEL *.* >GONE.TXT", console);
    EXPECT_EQ(screen, "Bad command or file name\r\n");
    EXPECT_EQ(read(drive / "GONE.TXT"), "");
    // DEL is not a known command, so every file is still there.
    EXPECT_TRUE(fs::exists(drive / "COMMAND.COM"));
    screen.clear();
    // A missing input file stops the line before the output file is made.
    shell::runCommandLine("DIR <NOFILE >c:\\DIR.TXT", console);
    EXPECT_EQ(screen, "File not found\r\n");
    EXPECT_FALSE(fs::exists(drive / "DIR.TXT"));
    screen.clear();
    // The pipe gives the error, yet the output file is still created, empty.
    shell::runCommandLine("DIR | MORE >c:\\DIR.TXT", console);
    EXPECT_EQ(screen, "Bad command or file name\r\n");
    EXPECT_EQ(read(drive / "DIR.TXT"), "");
}

TEST_F(ShellTest, ExecStartsOnlyTheInterpreterAndCutsTheTail) {
    EXPECT_EQ(shell::exec("C:\\COMMAND.COM", "/C DIR >A.TXT", console), dos::kOk);
    EXPECT_TRUE(fs::exists(drive / "A.TXT"));
    // A lower-case path into dos, where the fixture puts no COMMAND.COM, still starts the
    // interpreter.
    EXPECT_EQ(shell::exec("c:\\dos\\command.com", "/c DIR >B.TXT", console), dos::kOk);
    EXPECT_TRUE(fs::exists(drive / "B.TXT"));
    // Any other program is refused with file-not-found, and nothing of its tail runs.
    EXPECT_EQ(shell::exec("C:\\EVIL.EXE", "/C DIR >C.TXT", console), dos::kErrFileNotFound);
    EXPECT_FALSE(fs::exists(drive / "C.TXT"));
    // Without /C the interpreter would stay for commands; here it has nothing to do.
    EXPECT_EQ(shell::exec("C:\\COMMAND.COM", "DIR >D.TXT", console), dos::kOk);
    EXPECT_FALSE(fs::exists(drive / "D.TXT"));
    // A tail of 128 characters loses its last one.
    std::string tail = "/C DIR" + std::string(109, ' ') + ">ABCDEFGH.TXT";
    ASSERT_EQ(tail.size(), 128u);
    shell::exec("C:\\COMMAND.COM", tail, console);
    EXPECT_TRUE(fs::exists(drive / "ABCDEFGH.TX"));
}

}  // namespace
