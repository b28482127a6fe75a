// A folder of its own for one test, removed afterwards. ctest runs tests side by side, and other
// build trees run the same tests at the same time, so no test works in a fixed folder.
#pragma once

#include <filesystem>
#include <string>

namespace qt_test {

struct TempDir {
    std::filesystem::path path;  // canonical, so that it compares with what programs report
    explicit TempDir(const std::string& name = "qt");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::filesystem::path operator/(const std::string& rel) const { return path / rel; }
};

}  // namespace qt_test
