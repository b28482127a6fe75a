// For the example programs' tests: a headless run with a script, and the text screen it leaves.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/machine/program_runner.h"

namespace examples::testing {

// The 25 rows of the exit snapshot, trailing blanks removed; `status` gets the exit status
// (when not given, the run must end with status 0).
inline std::vector<std::string> headlessScreen(const platform::ProgramInfo& program,
                                               const std::string& script, int* status = nullptr) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() /
                   (std::string(program.name) + "-test-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "input.txt") << script;
    auto r = platform::runProgramForTest(
        {"--headless", "--script", (dir / "input.txt").string(), "--snapshots", dir.string(),
         "--drive-c", dir.string(), "--drive-c-writes", dir.string()},
        program);
    if (status) {
        *status = r.status;
    } else {
        EXPECT_EQ(r.status, 0) << r.err;
    }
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

}  // namespace examples::testing
