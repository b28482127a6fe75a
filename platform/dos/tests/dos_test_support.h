// A drive folder in a fresh temporary directory, drive C: of a PC.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "platform/core/runtime.h"
#include "platform/dos/dos_system.h"
#include "testing/temp_dir.h"
#include "testing/test_pc.h"

namespace dos::test {

namespace fs = std::filesystem;

using qt_test::TempDir;

inline void writeFile(const fs::path& p, std::string_view bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The run-time error `body` ends the program with, or 0 when it returns.
template <class F>
uint16_t runErrorOf(F&& body) {
    try {
        body();
    } catch (const platform::RunError& e) {
        return e.code;
    }
    return 0;
}

// A drive folder ("drive/" in a temporary directory, next to "outside/") as drive C: of a PC.
class DriveTest : public ::testing::Test {
  protected:
    explicit DriveTest(uint32_t heapBudget = Heap::kDefaultBudget)
        : drive_(tmp_.path / "drive"),
          outside_(tmp_.path / "outside"),
          printer_(tmp_.path / "printer.out") {
        fs::create_directories(drive_);
        fs::create_directories(outside_);
        platform::PcOptions o;
        o.driveC = drive_;
        o.printer = printer_;
        o.heapBudget = heapBudget;
        restart(o);
    }

    // Switches the PC off and on again with other options.
    void restart(const platform::PcOptions& o) {
        pc_.reset();
        pc_ = std::make_unique<qt_test::TestPc>(o);
        system_ = &pc_->dos();
    }

    void put(const std::string& rel, std::string_view bytes) { writeFile(drive_ / rel, bytes); }
    std::string get(const std::string& rel) { return readFile(drive_ / rel); }
    bool has(const std::string& rel) { return fs::exists(drive_ / rel); }

    TempDir tmp_;
    fs::path drive_, outside_, printer_;
    std::unique_ptr<qt_test::TestPc> pc_;
    System* system_ = nullptr;
};

}  // namespace dos::test
