// Pictures of the issue: the two PCX forms the reader loads (16 colours in four bit planes with
// the palette in the header; 256 colours with the palette after the picture data) and PNG
// files as their source form.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace nk96tools {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// One palette index per pixel, rows from the top.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    std::vector<Rgb> palette;

    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

constexpr int kPictureWidth = 640;
constexpr int kTitleHeight = 480;
constexpr int kMainMinHeight = 480;
constexpr int kMainMaxHeight = 819;  // 64 KiB of a video plane hold 819 rows of 80 bytes

// Run-length coded PCX; runs never cross a plane line. Expect a checked picture (width 640,
// indices below 16 or 256); `palette` entries beyond its size are written as black.
std::vector<uint8_t> encodePcx16(const IndexedImage& image);
std::vector<uint8_t> encodePcx256(const IndexedImage& image);

// Strict decoders for pictures in the forms above; every count and offset is checked, and a
// FormatError names `file` for anything that does not fit.
IndexedImage decodePcx16(std::span<const uint8_t> bytes, const std::string& file);
IndexedImage decodePcx256(std::span<const uint8_t> bytes, const std::string& file);

// A PNG file as palette indices. A palette PNG keeps its indices and palette; a true-colour or
// grey PNG gets indices in the order its colours first appear (row by row) and an error when it
// has more than `maxColours` colours. FormatError texts start with `label`.
IndexedImage readPng(const std::string& path, int maxColours, const std::string& label);
// What readPng makes of a palette picture: its indices must lie below `maxColours` and within
// its palette, which then gets exactly `maxColours` entries. A picture drawn in memory goes
// through it to convert exactly as its palette PNG would.
IndexedImage fitPalette(IndexedImage image, int maxColours, const std::string& label);
// The same from the bytes of a PNG file.
IndexedImage decodePng(std::span<const uint8_t> bytes, int maxColours, const std::string& label);
// Writes a palette PNG (4 bits per pixel when the palette has at most 16 entries).
void writePng(const std::string& path, const IndexedImage& image);
// The bytes writePng writes.
std::vector<uint8_t> encodePng(const IndexedImage& image);

// Checks a picture for the reader: size and colour count. The label leads every message.
void checkMainPicture(const IndexedImage& image, const std::string& label);
void checkTitlePicture(const IndexedImage& image, const std::string& label);

}  // namespace nk96tools
