// Errors of the issue tools: every message names the file (and the line, where there is one)
// that caused it, in the form compilers use, so editors can jump to it.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace nk96tools {

class FormatError : public std::runtime_error {
  public:
    explicit FormatError(const std::string& message) : std::runtime_error(message) {}
};

// "file:line: message", or "file: message" for line 0.
inline std::string where(const std::string& file, int line) {
    return line > 0 ? file + ":" + std::to_string(line) : file;
}

[[noreturn]] inline void fail(const std::string& file, int line, const std::string& message) {
    throw FormatError(where(file, line) + ": " + message);
}

// Messages that do not stop a build; the programs print them to standard error.
using Warnings = std::vector<std::string>;

}  // namespace nk96tools
