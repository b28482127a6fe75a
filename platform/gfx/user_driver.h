// Graphics driver files: the bytes of a loadable driver (the user driver "SVGA256" that the
// reader carries, or the EGA/VGA driver), their check when loaded, and the writer the tools use.
// The layout is described in user_driver.cpp and DRIVER_FORMAT.md.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gfx {

// The adapter mode that serves a driver mode; None for a mode the adapter cannot show.
enum class AdapterMode : uint8_t { None = 0, Planar16 = 1, Linear256 = 2 };

struct DriverMode {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t colours = 0;
    AdapterMode adapterMode = AdapterMode::None;
};

struct DriverInfo {
    std::string name;  // up to 8 characters, capitals
    std::vector<DriverMode> modes;
};

constexpr uint16_t kDriverFormatVersion = 1;
constexpr size_t kMaxDriverModes = 16;
constexpr size_t kMaxDriverFileSize = 65535;  // a driver had to fit in one segment

// Checks the bytes of a driver file and fills `out`. Returns grOk, grInvalidVersion for a file of
// another format version, or grInvalidDriver for anything else that is wrong (short, foreign,
// damaged, impossible modes). Never reads outside `bytes`.
int parseDriverFile(std::span<const uint8_t> bytes, DriverInfo& out);

// The file bytes for `info`, with its checksum. The name is stored in capitals, cut to 8
// characters; at most kMaxDriverModes modes are stored.
std::vector<uint8_t> buildDriverFile(const DriverInfo& info);

// The two drivers this platform knows: the linked-in EGA/VGA driver (modes 640x200, 640x350,
// 640x480 in 16 colours) and the 256-colour user driver "SVGA256" (mode 2 is 640x480).
DriverInfo egaVgaDriverInfo();
DriverInfo svga256DriverInfo();

// CRC-32 (the polynomial of zip and PNG) of `bytes`.
uint32_t crc32(std::span<const uint8_t> bytes);

}  // namespace gfx
