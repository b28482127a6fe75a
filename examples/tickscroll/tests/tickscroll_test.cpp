#include "examples/tickscroll/tickscroll.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/console/basic_runtime.h"
#include "platform/core/cp437.h"
#include "platform/vga/vga_adapter.h"
#include "testing/headless.h"
#include "testing/snapshot_files.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string lauftext() {
    return std::string(20, ' ') + platform::cp437::text(tickscroll::kNachricht) +
           std::string(20, ' ');
}

// The 25 rows of a text snapshot, as code page 437 bytes.
std::vector<std::string> snapshotRows(const fs::path& file) {
    std::vector<std::string> rows = qt_test::readTextRows(file);
    for (std::string& row : rows) row = platform::cp437::text(row);
    return rows;
}

// What the screen shows after the event with window position p: the window on rows 6..17 at
// columns 26..37, everything else blank.
std::vector<std::string> screenAt(int p) {
    std::string window = p > 200 ? "" : lauftext().substr(static_cast<size_t>(p) - 1, 20);
    std::vector<std::string> rows(25, std::string(80, ' '));
    for (int i = 1; i <= 12; ++i)
        rows[static_cast<size_t>(i + 4)].replace(static_cast<size_t>(i + 24), window.size(),
                                                 window);
    return rows;
}

struct TickscrollRun : ::testing::Test {
    qt_test::TempDir dir{"tickscroll"};
    platform::RunResult run(const std::string& script, const platform::ProgramInfo& info) {
        return qt_test::runHeadless(info, script, dir.path);
    }
};

TEST(Tickscroll, ScrollTextIsTwoHundredCharacters) {
    EXPECT_EQ(platform::cp437::text(tickscroll::kNachricht).size(), 160u);
    EXPECT_EQ(lauftext().size(), 200u);
    EXPECT_EQ(lauftext().substr(179, 1), "t");  // position 180 shows only the last "t"
}

// Events fall due every two ticks of 54.9 ms from the start: event n (window position n in the
// first pass) at tick 2n. The snapshots lie between two events.
TEST_F(TickscrollRun, SnapshotsAtChosenTimesShowTheBandOfTheWindowPosition) {
    struct Shot {
        int ms;
        int position;
    };
    const std::vector<Shot> shots = {
        {80, 0},       // before the first event: a clear screen
        {160, 1},      // twenty blanks
        {270, 2},      // the message starts on row 6 at column 45, on row 17 at column 56
        {5000, 45},    //
        {19830, 180},  // only the final "t" is left, at the left end of each row
        {19940, 181},  // the blank band between two passes: 181..200 and 1
        {22020, 200},  //
        {22130, 1},    //
        {22250, 2},    // the second pass
    };
    std::string script;
    int at = 0;
    for (const Shot& s : shots) {
        script +=
            "wait " + std::to_string(s.ms - at) + "\nsnapshot t" + std::to_string(s.ms) + "\n";
        at = s.ms;
    }
    auto r = run(script + "key x\n", tickscroll::kProgramm);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const Shot& s : shots) {
        auto rows = snapshotRows(dir / ("t" + std::to_string(s.ms) + ".txt"));
        auto want = s.position == 0 ? std::vector<std::string>(25, std::string(80, ' '))
                                    : screenAt(s.position);
        EXPECT_EQ(rows, want) << "at " << s.ms << " ms";
    }
    auto start = snapshotRows(dir / "t270.txt");
    EXPECT_EQ(start[5][44], 'K');
    EXPECT_EQ(start[16][55], 'K');
    EXPECT_EQ(start[5].find_first_not_of(' '), 44u);
    auto last = snapshotRows(dir / "t19830.txt");
    EXPECT_EQ(last[5].substr(25, 20), "t" + std::string(19, ' '));
}

// Wherever a key comes, the handler has drawn all twelve rows when the program ends: the exit
// screen is the band of one window position, and the cursor stands below it.
int g_endRow = 0, g_endCol = 0;
bool g_timerOnAtEnd = true;
void mainNotingTheCursor() {
    tickscroll::Hauptprogramm();
    g_endRow = vga::adapter().cursorRow() + 1;
    g_endCol = vga::adapter().cursorCol() + 1;
    g_timerOnAtEnd = basic::state().timer.on;
}

TEST_F(TickscrollRun, AKeyEndsTheProgramWithTheHandlersRowsComplete) {
    platform::ProgramInfo info = tickscroll::kProgramm;
    info.main = &mainNotingTheCursor;
    struct Case {
        int ms;
        int position;  // events before the key
    };
    for (const Case& c : {Case{1000, 9}, {1099, 10}, {2200, 20}, {5000, 45}}) {
        auto r = run("wait " + std::to_string(c.ms) + "\nkey x\n", info);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(tickscroll::zustand().Position, c.position) << c.ms;
        EXPECT_EQ(snapshotRows(dir / "exit.txt"), screenAt(c.position)) << c.ms;
        EXPECT_EQ(g_endRow, 18);  // the cursor stays where the last write left it
        EXPECT_EQ(g_endCol, 1);
        EXPECT_FALSE(g_timerOnAtEnd);  // the event is removed at the end
    }
}

}  // namespace
