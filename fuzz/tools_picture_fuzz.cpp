// The issue tools' pictures: both PCX forms through their strict decoders (a picture they accept
// must encode to a file that decodes to the same pixels), and PNG files, their source form.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "testing/files.h"
#include "testing/temp_dir.h"
#include "tools/formats/diag.h"
#include "tools/formats/picture.h"

namespace {

using nk96tools::IndexedImage;

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "pictures: %s\n", what);
    std::abort();
}

// Only width, height and pixel indices are compared; any other field of the image is left out of
// the check.
bool samePixels(const IndexedImage& a, const IndexedImage& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// An input the strict decoder refuses ends quietly; an accepted image must encode to a file that
// decodes to the same pixels, and a refusal of that file aborts as well.
template <class Decode, class Encode>
void pcx(std::span<const uint8_t> bytes, Decode decode, Encode encode) {
    IndexedImage image;
    try {
        image = decode(bytes, "picture.pcx");
    } catch (const nk96tools::FormatError&) {
        return;
    }
    try {
        if (!samePixels(decode(encode(image), "again.pcx"), image))
            broken("a decoded picture encodes to other pixels");
    } catch (const nk96tools::FormatError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        broken("a decoded picture encodes to a file that is refused");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    // Inputs of at least eight bytes starting with 0x89 and 'P' go only to the PNG reader and
    // never reach the PCX decoders.
    if (size >= 8 && bytes[0] == 0x89 && bytes[1] == 'P') {
        // readPng takes a path, so the bytes are written into a folder made once per process, and
        // the file is removed after each input.
        static const qt_test::TempDir folder("fuzz");
        const std::filesystem::path path = folder / "picture.png";
        qt_test::writeBytes(path, qt_test::Bytes(bytes.begin(), bytes.end()));
        try {
            nk96tools::readPng(path.string(), 256, "picture.png");
        } catch (const nk96tools::FormatError&) {
        }
        std::filesystem::remove(path);
        return 0;
    }
    // Every other input goes through both PCX forms, each judged by its own decoder.
    pcx(bytes, nk96tools::decodePcx16, nk96tools::encodePcx16);
    pcx(bytes, nk96tools::decodePcx256, nk96tools::encodePcx256);
    return 0;
}
