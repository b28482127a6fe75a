/*
 * Keeps the environment as an ordered list of upper-cased name and value pairs and counts its size
 * as DOS lays the block out, so set can refuse growth past the limit.
 */
#include "platform/dos/dos_environment.h"

#include <algorithm>

#include "platform/dos/dos_path.h"

namespace dos {

Environment::Environment(size_t limit) : limit_(limit) {
    set("COMSPEC", "C:\\COMMAND.COM");
    set("PATH", "C:\\");
}

std::optional<std::string> Environment::get(std::string_view name) const {
    std::string key = upperCase(name);
    for (const auto& [n, v] : vars_)
        if (n == key) return v;
    return std::nullopt;
}

bool Environment::set(std::string_view name, std::string_view value) {
    // The view has length 2 so that the NUL is part of the search set.
    if (name.empty() || name.find_first_of(std::string_view("=\0", 2)) != std::string_view::npos ||
        value.find('\0') != std::string_view::npos)
        return false;
    if (value.empty()) {
        unset(name);
        return true;
    }
    std::string key = upperCase(name);
    auto it =
        std::find_if(vars_.begin(), vars_.end(), [&](const auto& e) { return e.first == key; });
    // The replaced entry's bytes are taken off first, so only the growth counts: replacing A=1
    // with A=22 in a block of 5 bytes needs 5 - 4 + 1 + 2 + 2 = 6.
    size_t old = it == vars_.end() ? 0 : it->first.size() + it->second.size() + 2;
    if (size() - old + key.size() + value.size() + 2 > limit_) return false;
    if (it == vars_.end())
        vars_.emplace_back(std::move(key), std::string(value));
    else
        it->second = std::string(value);
    return true;
}

void Environment::unset(std::string_view name) {
    std::string key = upperCase(name);
    std::erase_if(vars_, [&](const auto& e) { return e.first == key; });
}

size_t Environment::size() const {
    // 1 for the closing NUL; each entry adds 2 for "=" and its own NUL.
    size_t n = 1;
    for (const auto& [name, value] : vars_) n += name.size() + value.size() + 2;
    return n;
}

}  // namespace dos
