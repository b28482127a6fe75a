// Counted string: a length byte followed by up to 255 characters of code page 437.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct PString {
    // raw[0] is the length byte, raw[1..255] the characters: index i is character i, as in
    // the programs' own arithmetic on counted strings.
    std::array<uint8_t, 256> raw{};

    PString() = default;
    // Bytes are taken as code page 437; anything past 255 characters is cut off.
    PString(std::string_view bytes) { assign(bytes); }  // NOLINT: implicit on purpose
    PString(const char* bytes) : PString(std::string_view(bytes)) {}

    void assign(std::string_view bytes) {
        size_t n = std::min<size_t>(bytes.size(), 255);
        raw[0] = static_cast<uint8_t>(n);
        std::copy_n(reinterpret_cast<const uint8_t*>(bytes.data()), n, raw.begin() + 1);
    }
    uint8_t size() const { return raw[0]; }
    bool empty() const { return raw[0] == 0; }
    void setSize(uint8_t n) { raw[0] = n; }
    uint8_t& operator[](size_t i) { return raw[i]; }
    uint8_t operator[](size_t i) const { return raw[i]; }
    uint8_t* data() { return raw.data() + 1; }
    const uint8_t* data() const { return raw.data() + 1; }
    const uint8_t* begin() const { return data(); }
    const uint8_t* end() const { return data() + size(); }
    std::string_view view() const {
        return {reinterpret_cast<const char*>(data()), static_cast<size_t>(size())};
    }
    std::string str() const { return std::string(view()); }

    // Appends as far as the 255 characters allow.
    PString& operator+=(const PString& other) {
        size_t n = std::min<size_t>(other.size(), 255u - size());
        std::copy_n(other.data(), n, data() + size());
        raw[0] = static_cast<uint8_t>(size() + n);
        return *this;
    }
    PString& operator+=(char c) {
        if (size() < 255) {
            raw[size() + 1u] = static_cast<uint8_t>(c);
            ++raw[0];
        }
        return *this;
    }
    friend PString operator+(PString a, const PString& b) { return a += b; }
    friend bool operator==(const PString& a, const PString& b) { return a.view() == b.view(); }
};

}  // namespace platform
