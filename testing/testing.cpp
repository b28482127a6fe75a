/*
 * Test helpers: temporary directories that delete themselves, whole-file reads and writes, pixel
 * access to the four VGA bit planes, loaders for what a headless run leaves on disk (raw plane
 * dumps, PNG screenshots, text screens), and wrappers that start the program through
 * host::runForTest. A typical test makes a TempDir, passes it with a script to runHeadless or
 * runForScreen, then reads exit.txt or other snapshots from that directory. The pixel helpers for
 * Planes and for a live vga::Adapter use the same addressing, so a saved snapshot and a running
 * adapter can be compared point for point.
 */
#include <stdlib.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "host/launcher/launcher.h"
#include "platform/core/data_scramble.h"
#include "platform/vga/vga_adapter.h"
#include "testing/files.h"
#include "testing/headless.h"
#include "testing/planar.h"
#include "testing/snapshot_files.h"
#include "testing/temp_dir.h"

// LeakSanitizer: fontconfig (through which the printer's PDF form finds its font) loses a few
// bytes while it reads its configuration, once a process; they are its own, not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace qt_test {

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& name) {
    std::string pattern = (fs::temp_directory_path() / ("qt_" + name + "_XXXXXX")).string();
    // mkdtemp overwrites the six X's in place, so the string's own buffer must be writable; on
    // failure nothing has been created and no TempDir exists to clean up.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
    // canonical resolves symlinks in the temp path, so paths built from `path` compare equal to
    // paths the program reports after resolving them itself.
    path = fs::canonical(pattern);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing if files are still open or
    // already gone.
    fs::remove_all(path, ignored);
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A missing or unreadable file gives an empty string rather than an error.
    return {std::istreambuf_iterator<char>(in), {}};
}

Bytes readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes readDataFile(const fs::path& p) {
    // The bytes pass through platform::scrambleBytes with platform::dataKey() before the caller
    // sees them.
    Bytes b = readBytes(p);
    platform::scrambleBytes(b, platform::dataKey());
    return b;
}

std::map<std::string, Bytes> readDirectory(const fs::path& dir) {
    std::map<std::string, Bytes> out;
    // Only the top level is read, and results are keyed by bare file name, sorted by the map.
    for (const auto& e : fs::directory_iterator(dir))
        out[e.path().filename().string()] = readBytes(e.path());
    return out;
}

void writeText(const fs::path& p, std::string_view bytes) {
    // Missing parent folders are made first, so a test can write into a fresh subfolder in one
    // call.
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void writeBytes(const fs::path& p, const Bytes& bytes) {
    writeText(p, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Planes planesOf(const vga::Adapter& a) {
    Planes p;
    for (int k = 0; k < 4; ++k) p[k].assign(a.plane(k).begin(), a.plane(k).end());
    return p;
}

int pixel(const Planes& p, int x, int y) {
    // 80 bytes per row at 8 pixels per byte gives 640 pixels; the mask wraps the offset inside one
    // 64 KiB plane. Example: x=10, y=2 gives byte 161 and bit 5 (mask 0x20).
    size_t off = static_cast<size_t>(y * 80 + x / 8) & 0xFFFF;
    int c = 0;
    // Plane k supplies bit k of the colour, so planes 0..3 form a 4-bit index 0..15.
    for (int k = 0; k < 4; ++k) c |= ((p[k][off] >> (7 - x % 8)) & 1) << k;
    return c;
}

int pixel(const vga::Adapter& a, int x, int y) {
    size_t off = static_cast<size_t>(y * 80 + x / 8) & 0xFFFF;
    int c = 0;
    for (int k = 0; k < 4; ++k) c |= ((a.plane(k)[off] >> (7 - x % 8)) & 1) << k;
    return c;
}

void setPixel(Planes& p, int x, int y, int colour) {
    size_t off = static_cast<size_t>(y * 80 + x / 8) & 0xFFFF;
    uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    for (int k = 0; k < 4; ++k) {
        // Every plane is written, so the old colour at that pixel is fully replaced rather than
        // combined.
        if ((colour >> k) & 1)
            p[k][off] |= bit;
        else
            p[k][off] &= static_cast<uint8_t>(~bit);
    }
}

void setPixel(vga::Adapter& a, int x, int y, int colour) {
    size_t off = static_cast<size_t>(y * 80 + x / 8) & 0xFFFF;
    uint8_t bit = static_cast<uint8_t>(0x80 >> (x % 8));
    for (int k = 0; k < 4; ++k) {
        uint8_t& b = a.plane(k)[off];
        b = static_cast<uint8_t>((colour >> k) & 1 ? b | bit : b & ~bit);
    }
    // touch() runs once, after all four planes are written.
    a.touch();
}

VgaSnapshot VgaSnapshot::load(const fs::path& file) {
    Bytes b = readBytes(file);
    VgaSnapshot s;
    // Only files of exactly 4×65536 + 768 + 16 + 1 + 2 = 262931 bytes are parsed; any other size
    // returns the snapshot without valid being set.
    if (b.size() != 4 * 65536 + 768 + 16 + 1 + 2) return s;
    auto at = b.begin();
    for (auto& plane : s.planes) plane.assign(at, at + 65536), at += 65536;
    s.dac.assign(at, at + 768), at += 768;
    s.attributes.assign(at, at + 16), at += 16;
    s.pictureOn = *at++ == 1;
    // The display start is stored little-endian: low byte first.
    s.displayStart = static_cast<uint16_t>(at[0] | (at[1] << 8));
    s.valid = true;
    return s;
}

namespace {

uint32_t be32(const std::string& s, size_t at) {
    return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) |
           (uint32_t(uint8_t(s[at + 2])) << 8) | uint8_t(s[at + 3]);
}

}  // namespace

PngImage readPng(const fs::path& file) {
    std::string png = readText(file);
    PngImage img;
    std::string idat;
    // Parsing starts after the 8-byte PNG signature; each chunk is 4 length bytes, 4 type bytes,
    // the data, then 4 CRC bytes (12 bytes of overhead), and the CRC is not checked.
    for (size_t at = 8; at + 12 <= png.size();) {
        uint32_t len = be32(png, at);
        // A chunk whose length runs past the end stops parsing and leaves img not valid.
        if (at + 12 + len > png.size()) return img;
        std::string type = png.substr(at + 4, 4);
        if (type == "IHDR") {
            img.width = static_cast<int>(be32(png, at + 8));
            img.height = static_cast<int>(be32(png, at + 12));
        }
        // Image data may be split over several IDAT chunks; they are joined into one zlib stream.
        if (type == "IDAT") idat += png.substr(at + 8, len);
        at += 12 + len;
    }
    if (img.width <= 0 || img.height <= 0 || img.width > 4096 || img.height > 4096) return img;
    // Each row is one filter byte plus 3 bytes per pixel, so only 8-bit RGB images decode; a
    // 640-wide image gives a stride of 1921.
    const size_t stride = 1 + 3 * static_cast<size_t>(img.width);
    std::vector<uint8_t> raw(static_cast<size_t>(img.height) * stride);
    uLongf size = static_cast<uLongf>(raw.size());
    // The inflated size must match exactly; images of another colour type or bit depth inflate to
    // a different length and are rejected here.
    if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(idat.data()),
                   static_cast<uLong>(idat.size())) != Z_OK ||
        size != raw.size())
        return img;
    // Rows are written with filter 0: drop the filter byte of each.
    img.rgb.reserve(raw.size());
    for (int y = 0; y < img.height; ++y)
        img.rgb.insert(img.rgb.end(), raw.begin() + static_cast<long>(y * stride + 1),
                       raw.begin() + static_cast<long>((y + 1) * stride));
    img.valid = true;
    return img;
}

std::vector<std::string> readTextRows(const fs::path& file) {
    std::ifstream f(file);
    std::vector<std::string> rows;
    for (std::string line; std::getline(f, line);) rows.push_back(line);
    return rows;
}

std::vector<std::string> readTextScreen(const fs::path& file) {
    std::vector<std::string> rows = readTextRows(file);
    // A line of only spaces gives npos + 1 = 0 and is erased entirely.
    for (std::string& line : rows) line.erase(line.find_last_not_of(' ') + 1);
    // The result always has 25 rows: short files are padded with empty rows and longer ones cut.
    rows.resize(25);
    return rows;
}

platform::RunResult runHeadless(const platform::ProgramInfo& program, const std::string& script,
                                const fs::path& dir, const std::vector<std::string>& extra) {
    writeText(dir / "script.txt", script);
    // The script, snapshot output and drive C all use the same directory, so every file a run
    // makes can be read back from `dir`.
    std::vector<std::string> args{"--headless",  "--script",   (dir / "script.txt").string(),
                                  "--snapshots", dir.string(), "--drive-c",
                                  dir.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    // The program writes into its drive folder itself (the tests look for its files there):
    // DIR, or the folder a --drive-c of `extra` names.
    std::string drive = dir.string();
    bool chosen = false;
    for (size_t i = 0; i < extra.size(); ++i) {
        // With several --drive-c options in `extra`, the last one decides which folder gets
        // --drive-c-writes.
        if (extra[i] == "--drive-c" && i + 1 < extra.size()) drive = extra[i + 1];
        // starts_with also catches the option written with an attached value, so a caller's own
        // choice is never doubled.
        chosen = chosen || extra[i].starts_with("--drive-c-writes");
    }
    if (!chosen) args.insert(args.end(), {"--drive-c-writes", drive});
    return host::runForTest(args, program);
}

ScreenRun runForScreen(const platform::ProgramInfo& program, const std::string& script) {
    TempDir dir("screen");
    ScreenRun run;
    run.result = runHeadless(program, script, dir.path);
    // The run leaves its last text screen in exit.txt, read before the TempDir is deleted at the
    // end of this function.
    run.screen = readTextScreen(dir / "exit.txt");
    return run;
}

platform::RunResult runProgram(const std::vector<std::string>& args,
                               const platform::ProgramInfo& program) {
    return host::runForTest(args, program);
}

platform::RunResult runProgram(const std::vector<std::string>& args,
                               const platform::ProgramInfo& program,
                               std::unique_ptr<platform::Host> host) {
    return host::runForTest(args, program, std::move(host));
}

}  // namespace qt_test
