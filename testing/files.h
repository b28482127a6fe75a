// Whole files in and out, for fixtures and checks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qt_test {

using Bytes = std::vector<uint8_t>;

std::string readText(const std::filesystem::path& p);  // empty when missing
Bytes readBytes(const std::filesystem::path& p);
// An issue's data file as the reader decodes it: the bytes unscrambled with the data key.
Bytes readDataFile(const std::filesystem::path& p);
// Every entry of a folder (not below it): file name to bytes.
std::map<std::string, Bytes> readDirectory(const std::filesystem::path& dir);
// Writes the file, making its folder first.
void writeText(const std::filesystem::path& p, std::string_view bytes);
void writeBytes(const std::filesystem::path& p, const Bytes& bytes);

}  // namespace qt_test
