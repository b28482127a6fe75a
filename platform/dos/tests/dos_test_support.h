// A drive folder in a fresh temporary directory with a System installed on it.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/runtime.h"
#include "platform/dos/dos_system.h"

namespace dos::test {

namespace fs = std::filesystem;

class TempDir {
  public:
    TempDir() {
        static std::atomic<int> counter{0};
        path_ = fs::temp_directory_path() /
                ("qt-dos-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(path_);
        fs::create_directories(path_);
        path_ = fs::canonical(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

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

// A drive folder ("drive/" in a temporary directory, next to "outside/") with a System on it.
class DriveTest : public ::testing::Test {
  protected:
    explicit DriveTest(uint32_t heapBudget = Heap::kDefaultBudget)
        : drive_(tmp_.path() / "drive"),
          outside_(tmp_.path() / "outside"),
          printer_(tmp_.path() / "printer.out") {
        fs::create_directories(drive_);
        fs::create_directories(outside_);
        SystemOptions o;
        o.driveFolder = drive_;
        o.printerFile = printer_;
        o.heapBudget = heapBudget;
        system_ = std::make_unique<System>(o);
        prev_ = setSystem(system_.get());
    }
    ~DriveTest() override { setSystem(prev_); }

    void put(const std::string& rel, std::string_view bytes) { writeFile(drive_ / rel, bytes); }
    std::string get(const std::string& rel) { return readFile(drive_ / rel); }
    bool has(const std::string& rel) { return fs::exists(drive_ / rel); }

    TempDir tmp_;
    fs::path drive_, outside_, printer_;
    std::unique_ptr<System> system_;
    System* prev_ = nullptr;
};

}  // namespace dos::test
