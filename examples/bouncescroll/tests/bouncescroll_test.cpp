#include "examples/bouncescroll/bouncescroll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/basic_runtime.h"
#include "platform/console/tests/basic_bench.h"
#include "platform/core/cp437.h"
#include "platform/input/keyboard.h"
#include "testing/headless.h"
#include "testing/snapshot_files.h"
#include "testing/temp_dir.h"

namespace {

std::string lauftext() {
    return std::string(20, ' ') + platform::cp437::text(bouncescroll::kNachricht) +
           std::string(20, ' ');
}

// Row 15 after a step that wrote window position p at column s: blanks but the window.
std::string row15(int p, int s) {
    std::string row(80, ' ');
    std::string window = lauftext().substr(static_cast<size_t>(p) - 1, 20);
    row.replace(static_cast<size_t>(s), window.size(), window);
    return row;
}

TEST(Bouncescroll, ColumnFactorAndPositionRunTheirCyclesAndLeaveNoTrace) {
    basic::testing::Bench b;
    basic::begin();
    bouncescroll::ruecksetzen();
    bouncescroll::zustand().Lauftext = lauftext();
    int column = 0, step = 1, factor = 0, grow = 1;
    for (int k = 1; k <= 420; ++k) {
        bouncescroll::Schritt();
        const auto& z = bouncescroll::zustand();
        // Columns 1..50, 49..1, 2..: each end visited once a turn, one back-and-forth 98 steps.
        column += step;
        if (column == 50) step = -1;
        if (column == 1) step = 1;
        factor += grow;
        if (factor == 100) grow = -1;
        if (factor == 1) grow = 1;
        int position = (k - 1) % 200 + 1;
        ASSERT_EQ(z.Spalte, column) << k;
        ASSERT_EQ(z.Faktor, factor) << k;
        ASSERT_EQ(z.Position, position) << k;
        ASSERT_EQ(b.row(15), row15(position, column)) << "step " << k;
        ASSERT_EQ(b.cursorRow(), 16);
        ASSERT_EQ(b.cursorCol(), 1);
    }
    EXPECT_EQ(b.row(14), std::string(80, ' '));
    EXPECT_EQ(b.row(16), std::string(80, ' '));
}

TEST(Bouncescroll, EachStepLastsAtLeastItsCountsOfTheDelayLoop) {
    basic::testing::Bench b;
    basic::begin();
    bouncescroll::ruecksetzen();
    bouncescroll::zustand().Lauftext = lauftext();
    platform::Micros start = b.now();
    platform::Micros counts = 0;
    for (int k = 1; k <= 150; ++k) {
        bouncescroll::Schritt();
        counts += 400 * bouncescroll::zustand().Faktor;
    }
    // Owed time below two milliseconds waits for the next step.
    EXPECT_GE(b.now() - start, counts * bouncescroll::kZaehlDauer - 2000);
    EXPECT_LE(b.now() - start, counts * bouncescroll::kZaehlDauer);
}

struct BouncescrollRun : ::testing::Test {
    qt_test::TempDir dir{"bouncescroll"};
    platform::RunResult run(const std::string& script, const platform::ProgramInfo& info) {
        return qt_test::runHeadless(info, script, dir.path);
    }
    // Row r (1..25) of a text snapshot as code page 437 bytes.
    std::string row(const std::string& shot, int r) {
        std::vector<std::string> rows = qt_test::readTextRows(dir / (shot + ".txt"));
        return static_cast<size_t>(r) <= rows.size() ? platform::cp437::text(rows[r - 1]) : "";
    }
};

// Step k writes at 1.6 ms x (1 + 2 + ... + (k - 1)) and its delay lasts 1.6 ms x k (k <= 100).
TEST_F(BouncescrollRun, TheWindowTurnsAfterColumnFiftyAndAfterColumnOne) {
    auto r =
        run("wait 2000\nsnapshot s50\n"  // step 50: column 50
            "wait 80\nsnapshot s51\n"    // step 51: column 49
            "wait 5760\nsnapshot s99\n"  // step 99: column 1
            "wait 160\nsnapshot s100\n"  // step 100: column 2
            "key Esc\n",
            bouncescroll::kProgramm);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(row("s50", 15), row15(50, 50));
    EXPECT_EQ(row("s51", 15), row15(51, 49));
    EXPECT_EQ(row("s99", 15), row15(99, 1));
    EXPECT_EQ(row("s100", 15), row15(100, 2));
}

// A key pressed during the delay of step 60 is noticed at the start of step 61.
bool g_keySent = false;
platform::Micros g_end = 0;
constexpr platform::Micros kStep61 = 1600 * 60 * 61 / 2;
void mainWithKeyInStep60() {
    g_keySent = false;
    platform::runtime().addServiceHook([] {
        if (!g_keySent && platform::runtime().now() >= kStep61 - 50000) {
            keyboard::buffer().push(keyboard::forChar(' '));
            g_keySent = true;
        }
    });
    bouncescroll::Hauptprogramm();
    g_end = platform::runtime().now();
}

TEST_F(BouncescrollRun, AKeyIsNoticedOnlyWhenTheDelayHasRunOut) {
    platform::ProgramInfo info = bouncescroll::kProgramm;
    info.main = &mainWithKeyInStep60;
    auto r = run("", info);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(g_keySent);
    EXPECT_EQ(bouncescroll::zustand().Schritte, 60u);
    EXPECT_GE(g_end, kStep61 - 1000);
    EXPECT_LT(g_end, kStep61 + 10000);
    EXPECT_EQ(row("exit", 15), row15(60, 40));
}

}  // namespace
