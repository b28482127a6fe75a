// For the example programs' tests: headless runs with a script in a scratch folder of the test's
// own, which also receives the snapshots.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/console/tests/basic_bench.h"
#include "platform/machine/program_runner.h"

namespace examples::testing {

struct HeadlessRun : ::testing::Test {
    std::filesystem::path dir = basic::testing::scratchFolder();
    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    platform::RunResult run(const std::string& script, const platform::ProgramInfo& info) {
        std::ofstream(dir / "s.txt") << script;
        return platform::runProgramForTest(
            {"--headless", "--snapshots", dir.string(), "--drive-c", dir.string(),
             "--drive-c-writes", dir.string(), "--script", (dir / "s.txt").string()},
            info);
    }
};

}  // namespace examples::testing
