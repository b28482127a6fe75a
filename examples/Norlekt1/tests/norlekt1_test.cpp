#include "examples/Norlekt1/norlekt1.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/terminal/terminal_host.h"

namespace {

namespace fs = std::filesystem;
using host::terminal::runThroughPipe;

// A headless run of the program with `script`; the screen it leaves, 25 rows of 80 characters.
std::vector<std::string> headlessScreen(const platform::ProgramInfo& program,
                                        const std::string& script) {
    fs::path dir = fs::temp_directory_path() /
                   (std::string(program.name) + "-test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "input.txt") << script;
    auto r = platform::runProgramForTest({"--headless", "--script", (dir / "input.txt").string(),
                                          "--snapshots", dir.string(), "--drive-c", dir.string()},
                                         program);
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream f(dir / "exit.txt");
    std::vector<std::string> rows;
    for (std::string line; std::getline(f, line);) {
        line.erase(line.find_last_not_of(' ') + 1);
        rows.push_back(line);
    }
    fs::remove_all(dir);
    rows.resize(25);
    return rows;
}

TEST(Norlekt1, GreetsTheWorldAndDropsWhatIsTypedAtTheWait) {
    auto rows = headlessScreen(norlekt1::kProgramm, "type \"xyz\"\nkey Enter\n");
    EXPECT_EQ(rows[0], "Hallo Welt!");
    EXPECT_EQ(rows[1], "xyz");  // echoed, then dropped
    EXPECT_EQ(rows[2], "");

    auto r = runThroughPipe(norlekt1::kProgramm, "egal\nnicht gelesen\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Hallo Welt!\negal\n");
}

TEST(Norlekt1, WaitsForEnter) {
    auto r = runThroughPipe(norlekt1::kProgramm, "");
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.out, "Hallo Welt!\n");
}

}  // namespace
