// Driver file format, version 1. All numbers little endian.
//
//   offset  size  field
//   0       8     magic "QTBGI\r\n\x1A" (the 0x1A ends a TYPE of the file at the magic)
//   8       2     format version, 1
//   10      2     file size in bytes, checksum included
//   12      8     driver name, ASCII capitals, padded with zero bytes
//   20      1     number of modes n, 1..16; the mode numbers are 0..n-1
//   21      1     reserved, 0
//   22      8n    one record per mode:
//                   0  2  width in pixels
//                   2  2  height in pixels
//                   4  2  number of colours
//                   6  1  adapter mode that serves it: 0 none, 1 planar 16 colours,
//                         2 linear 256 colours
//                   7  1  reserved, 0
//   22+8n   4     CRC-32 of bytes 0 .. 22+8n-1
//
// A mode served by an adapter mode must fit it: 640 pixels wide (the adapter's row length),
// 1..480 rows, 16 colours for the planar mode and 256 for the linear one. A mode served by
// nothing can be listed but not entered.
#include "platform/gfx/user_driver.h"

#include <algorithm>
#include <array>

#include "platform/gfx/graph.h"

namespace gfx {
namespace {

constexpr std::array<uint8_t, 8> kMagic = {'Q', 'T', 'B', 'G', 'I', '\r', '\n', 0x1A};
constexpr size_t kHeaderSize = 22;
constexpr size_t kModeSize = 8;
constexpr size_t kNameSize = 8;

uint16_t get16(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t get32(std::span<const uint8_t> b, size_t at) {
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

bool modeFits(const DriverMode& m) {
    switch (m.adapterMode) {
        case AdapterMode::None:
            return true;
        case AdapterMode::Planar16:
            return m.width == 640 && m.height >= 1 && m.height <= 480 && m.colours == 16;
        case AdapterMode::Linear256:
            return m.width == 640 && m.height >= 1 && m.height <= 480 && m.colours == 256;
    }
    return false;
}

}  // namespace

uint32_t crc32(std::span<const uint8_t> bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

int parseDriverFile(std::span<const uint8_t> bytes, DriverInfo& out) {
    if (bytes.size() < kMagic.size() + 2 ||
        !std::equal(kMagic.begin(), kMagic.end(), bytes.begin()))
        return grInvalidDriver;
    // The version comes before anything whose place a later version could move.
    if (get16(bytes, 8) != kDriverFormatVersion) return grInvalidVersion;
    if (bytes.size() < kHeaderSize + 4 || get16(bytes, 10) != bytes.size()) return grInvalidDriver;
    size_t count = bytes[20];
    if (count == 0 || count > kMaxDriverModes ||
        bytes.size() != kHeaderSize + kModeSize * count + 4)
        return grInvalidDriver;
    size_t body = kHeaderSize + kModeSize * count;
    if (crc32(bytes.first(body)) != get32(bytes, body)) return grInvalidDriver;

    DriverInfo info;
    for (size_t i = 0; i < kNameSize; ++i) {
        uint8_t c = bytes[12 + i];
        if (c == 0) {
            // Padding only after the name.
            if (std::any_of(bytes.begin() + 12 + i, bytes.begin() + 12 + kNameSize,
                            [](uint8_t p) { return p != 0; }))
                return grInvalidDriver;
            break;
        }
        bool letter = c >= 'A' && c <= 'Z';
        bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '-') return grInvalidDriver;
        info.name += static_cast<char>(c);
    }
    if (info.name.empty()) return grInvalidDriver;
    for (size_t i = 0; i < count; ++i) {
        size_t at = kHeaderSize + kModeSize * i;
        DriverMode m;
        m.width = get16(bytes, at);
        m.height = get16(bytes, at + 2);
        m.colours = get16(bytes, at + 4);
        uint8_t adapter = bytes[at + 6];
        if (adapter > static_cast<uint8_t>(AdapterMode::Linear256)) return grInvalidDriver;
        m.adapterMode = static_cast<AdapterMode>(adapter);
        if (!modeFits(m)) return grInvalidDriver;
        info.modes.push_back(m);
    }
    out = std::move(info);
    return grOk;
}

std::vector<uint8_t> buildDriverFile(const DriverInfo& info) {
    size_t count = std::min(info.modes.size(), kMaxDriverModes);
    std::vector<uint8_t> b(kMagic.begin(), kMagic.end());
    put16(b, kDriverFormatVersion);
    put16(b, static_cast<uint16_t>(kHeaderSize + kModeSize * count + 4));
    for (size_t i = 0; i < kNameSize; ++i) {
        char c = i < info.name.size() ? info.name[i] : '\0';
        b.push_back(static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
    }
    b.push_back(static_cast<uint8_t>(count));
    b.push_back(0);
    for (size_t i = 0; i < count; ++i) {
        const DriverMode& m = info.modes[i];
        put16(b, m.width);
        put16(b, m.height);
        put16(b, m.colours);
        b.push_back(static_cast<uint8_t>(m.adapterMode));
        b.push_back(0);
    }
    uint32_t crc = crc32(b);
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(crc >> (8 * k)));
    return b;
}

DriverInfo egaVgaDriverInfo() {
    // The 200- and 350-line modes use the planar memory layout with fewer rows; the adapter
    // model keeps its 480-line raster, so they show in the upper part of the screen.
    return {"EGAVGA",
            {{640, 200, 16, AdapterMode::Planar16},
             {640, 350, 16, AdapterMode::Planar16},
             {640, 480, 16, AdapterMode::Planar16}}};
}

DriverInfo svga256DriverInfo() {
    // The usual mode list of 256-colour drivers; the adapter model serves the 640-pixel ones.
    return {"SVGA256",
            {{320, 200, 256, AdapterMode::None},
             {640, 400, 256, AdapterMode::Linear256},
             {640, 480, 256, AdapterMode::Linear256},
             {800, 600, 256, AdapterMode::None},
             {1024, 768, 256, AdapterMode::None}}};
}

}  // namespace gfx
