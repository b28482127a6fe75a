// Loading the menu definition file: the table as the records give it, the 150-record limit with
// its message, and the silent end or the run-time error for a missing or broken file.
#include "reader/menu/menu_file.h"

#include <gtest/gtest.h>

#include "platform/console/console.h"
#include "reader/shell/tests/shell_bench.h"

namespace nk96::menu {
namespace {

using namespace nk96::shell::test;

class MenuFile : public ::testing::Test {
  protected:
    Drive drive;
    TestPc pc{drive.root};

    void SetUp() override { ResetMenuFileState(); }
    void TearDown() override { ResetMenuFileState(); }

    // Runs LoadMenuFile; the exit status when it ends the program, else -1.
    int load() {
        try {
            LoadMenuFile();
        } catch (const platform::ProgramExit& e) {
            return e.status;
        }
        return -1;
    }
    std::vector<MenuRecord> records(size_t n) {
        std::vector<MenuRecord> r;
        for (size_t i = 1; i <= n; ++i)
            r.push_back({static_cast<uint8_t>(i % 4 + 1), "Eintrag " + std::to_string(i),
                         static_cast<uint16_t>(i * 300)});
        return r;
    }
};

TEST_F(MenuFile, RecordsBecomeEntriesAndTheRestReadsAsLevelZero) {
    drive.put("nk96menu.___", menuFile({{1, "X", 0}, {1, "Übersicht", 0}, {2, "A1", 0x1234}}));
    EXPECT_EQ(load(), -1);
    EXPECT_EQ(Entry(2).Level, 1);
    EXPECT_EQ(EntryName(Entry(2)), platform::cp437::P("Übersicht"));
    EXPECT_EQ(Entry(3).ArticleNumber, 0x1234);  // little-endian in the file
    EXPECT_EQ(Entry(4).Level, 0);
    EXPECT_EQ(Entry(0).Level, 0);
    EXPECT_TRUE(pc.clock.out.empty());
}

TEST_F(MenuFile, ExactlyOneHundredFiftyRecordsLoad) {
    auto r = records(150);
    drive.put("nk96menu.___", menuFile(r));
    EXPECT_EQ(load(), -1);
    EXPECT_EQ(EntryName(Entry(150)), platform::PString("Eintrag 150"));
    EXPECT_EQ(Entry(150).ArticleNumber, 45000);
    EXPECT_EQ(Entry(151).Level, 0);  // a lookup past the table
    EXPECT_EQ(MenuEntries[151].Level, 0);
}

TEST_F(MenuFile, ARecordMoreEndsTheProgramWithABlinkingRedMessage) {
    drive.put("nk96menu.___", menuFile(records(151)));
    EXPECT_EQ(load(), 0);
    const std::string message = "Plimm!...! Zuviele Buttons deklariert!";
    EXPECT_EQ(pc.clock.out, message + "\r\n");
    auto text = pc.adapter().text();
    for (size_t i = 0; i < message.size(); ++i) {
        EXPECT_EQ(text[2 * i], static_cast<uint8_t>(message[i]));
        EXPECT_EQ(text[2 * i + 1], 0x84) << i;  // red with the blink bit
    }
    EXPECT_EQ(console::state().textAttr, 0x07);
}

TEST_F(MenuFile, MissingFileEndsSilentlyAndAShortRecordIsARunTimeError) {
    EXPECT_EQ(load(), 0);
    EXPECT_TRUE(pc.clock.out.empty());

    Bytes broken = menuFile(records(3));
    broken.resize(broken.size() - 5);
    drive.put("nk96menu.___", broken);
    try {
        load();
        FAIL() << "no run-time error";
    } catch (const platform::RunError& e) {
        EXPECT_EQ(e.code, 100);  // read past the end of the file
    }
}

}  // namespace
}  // namespace nk96::menu
