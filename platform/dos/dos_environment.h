// The program's environment block: NAME=value strings in code page 437, as DOS keeps them. It
// starts from a fixed block, never from the host's environment.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dos {

class Environment {
  public:
    static constexpr size_t kDefaultLimit = 32768;  // the largest block DOS gives a program

    // COMSPEC=C:\COMMAND.COM and PATH=C:\ .
    explicit Environment(size_t limit = kDefaultLimit);

    // Names are compared and stored in upper case, as DOS's SET stores them.
    std::optional<std::string> get(std::string_view name) const;
    // False (and nothing changed) when the name is empty or holds "=" or a NUL, the value holds
    // a NUL, or the block would grow beyond its limit. An empty value removes the variable.
    bool set(std::string_view name, std::string_view value);
    void unset(std::string_view name);

    // Bytes the block occupies: every "NAME=value" with its NUL, then the closing NUL.
    size_t size() const;
    size_t limit() const { return limit_; }
    const std::vector<std::pair<std::string, std::string>>& entries() const { return vars_; }

  private:
    size_t limit_;
    std::vector<std::pair<std::string, std::string>> vars_;
};

}  // namespace dos
