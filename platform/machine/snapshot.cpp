/*
 * Renders the adapter's current picture into a PNG and writes it next to a dump of the video
 * state, both named after the snapshot. encodePng builds a minimal PNG by hand: unfiltered RGB
 * rows compressed with zlib, wrapped in IHDR, IDAT and IEND chunks that each carry a length and a
 * CRC. writeSnapshot then writes one or two more files chosen by the adapter's mode. It returns an
 * empty string on success and one message naming the snapshot and folder when any write fails.
 */
#include "platform/machine/snapshot.h"

#include <zlib.h>

#include <cstdio>
#include <fstream>

#include "platform/core/cp437.h"

namespace platform {
namespace {

void put32(std::vector<uint8_t>& v, uint32_t x) {
    // Big-endian, as PNG stores integers: 300 is written as 00 00 01 2C.
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

void chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    put32(png, static_cast<uint32_t>(data.size()));
    // The CRC covers the type and data but not the length, so it starts after the length bytes.
    size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    uLong crc = crc32(0, png.data() + start, static_cast<uInt>(png.size() - start));
    put32(png, static_cast<uint32_t>(crc));
}

bool writeFile(const std::filesystem::path& p, const void* data, size_t size) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The stream state reflects both a failed open and a failed write.
    return static_cast<bool>(f);
}

}  // namespace

std::vector<uint8_t> encodePng(const vga::Frame& frame) {
    std::vector<uint8_t> raw;
    // Each row is one filter byte plus three per pixel; a 320x200 frame gives 200*961 = 192200
    // bytes.
    raw.reserve(static_cast<size_t>(frame.height) * (1 + frame.width * 3));
    for (int y = 0; y < frame.height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < frame.width; ++x) {
            uint32_t p = frame.pixels[static_cast<size_t>(y * frame.width + x)];
            // Bits 16-23 go first as red, then green and blue; the top byte is not written.
            raw.push_back(static_cast<uint8_t>(p >> 16));
            raw.push_back(static_cast<uint8_t>(p >> 8));
            raw.push_back(static_cast<uint8_t>(p));
        }
    }
    // compressBound is the worst case; compress2 replaces size with the real length, and the
    // buffer is trimmed to it.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(size);
    compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6);
    z.resize(size);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    put32(ihdr, static_cast<uint32_t>(frame.width));
    put32(ihdr, static_cast<uint32_t>(frame.height));
    // Bit depth 8, colour type 2 (truecolour), then the compression, filter and interlace methods,
    // all zero.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    chunk(png, "IHDR", ihdr);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

std::string writeSnapshot(const std::filesystem::path& dir, const std::string& name,
                          const vga::Adapter& adapter, int64_t now) {
    vga::Frame frame;
    adapter.render(frame, now);
    auto png = encodePng(frame);
    std::string failed = "cannot write snapshot '" + name + "' in " + dir.string();
    // The PNG is written before the mode files, so a later failure still leaves it on disk.
    if (!writeFile(dir / (name + ".png"), png.data(), png.size())) return failed;

    std::vector<uint8_t> out;
    switch (adapter.mode()) {
        case vga::Mode::Planar16: {
            for (int k = 0; k < 4; ++k) {
                auto p = adapter.plane(k);
                out.insert(out.end(), p.begin(), p.end());
            }
            out.insert(out.end(), adapter.dac().begin(), adapter.dac().end());
            out.insert(out.end(), adapter.attributePalette().begin(),
                       adapter.attributePalette().end());
            out.push_back(adapter.pictureOn() ? 1 : 0);
            uint16_t start = adapter.displayStart();
            // The display start is stored low byte first: 0x1234 becomes 34 12.
            out.push_back(static_cast<uint8_t>(start));
            out.push_back(static_cast<uint8_t>(start >> 8));
            if (!writeFile(dir / (name + ".vga"), out.data(), out.size())) return failed;
            break;
        }
        case vga::Mode::Linear256: {
            auto lin = adapter.linear();
            out.insert(out.end(), lin.begin(), lin.end());
            out.insert(out.end(), adapter.dac().begin(), adapter.dac().end());
            if (!writeFile(dir / (name + ".vga"), out.data(), out.size())) return failed;
            break;
        }
        case vga::Mode::Text80x25: {
            auto t = adapter.text();
            std::string txt, attr;
            for (int r = 0; r < 25; ++r) {
                std::string row;
                for (int c = 0; c < 80; ++c) {
                    // Text memory holds two bytes per cell, the character and then its attribute;
                    // a NUL character is shown as a blank.
                    uint8_t ch = t[static_cast<size_t>(r * 80 + c) * 2];
                    row += static_cast<char>(ch == 0 ? ' ' : ch);
                    char hex[3];
                    // Each attribute becomes two hex digits, so every .attr row has 160
                    // characters.
                    std::snprintf(hex, sizeof hex, "%02X",
                                  t[static_cast<size_t>(r * 80 + c) * 2 + 1]);
                    attr += hex;
                }
                // Each row is converted from code page 437 to UTF-8 before its newline is
                // appended.
                txt += cp437::toUtf8(row) + "\n";
                attr += "\n";
            }
            if (!writeFile(dir / (name + ".txt"), txt.data(), txt.size()) ||
                !writeFile(dir / (name + ".attr"), attr.data(), attr.size()))
                return failed;
            break;
        }
    }
    return {};
}

}  // namespace platform
