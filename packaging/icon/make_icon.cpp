// make_icon DIR SIZE...: the desktop icon of the reader, cut from the sample issue's title
// picture (the "96" over the sunset and the chequered floor), as DIR/SIZE.png for each SIZE.
// A build step of the packaging; it is not installed.
#include <png.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/artgen/art_pictures.h"
#include "tools/formats/picture.h"

namespace {

// The square of the 640x480 title picture that the icon shows.
constexpr int kLeft = 446;
constexpr int kTop = 119;
constexpr int kSide = 180;

struct RgbImage {
    int side = 0;
    std::vector<uint8_t> rgb;  // rows from the top, three bytes a pixel
};

// Each icon pixel is the average of the picture area it covers (partly covered pixels count
// by their share), which shrinks without aliasing and enlarges smoothly enough for 256x256.
RgbImage resample(const nk96tools::IndexedImage& title, int side) {
    RgbImage out{side, std::vector<uint8_t>(static_cast<size_t>(side) * side * 3)};
    const double scale = static_cast<double>(kSide) / side;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            double x0 = x * scale, x1 = (x + 1) * scale, y0 = y * scale, y1 = (y + 1) * scale;
            double sum[3] = {0, 0, 0}, area = 0;
            for (int sy = static_cast<int>(y0); sy < static_cast<int>(std::ceil(y1)); ++sy)
                for (int sx = static_cast<int>(x0); sx < static_cast<int>(std::ceil(x1)); ++sx) {
                    double w = (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0)) *
                               (std::min<double>(sy + 1, y1) - std::max<double>(sy, y0));
                    if (w <= 0) continue;
                    const nk96tools::Rgb& c = title.palette[title.at(kLeft + sx, kTop + sy)];
                    sum[0] += w * c.r;
                    sum[1] += w * c.g;
                    sum[2] += w * c.b;
                    area += w;
                }
            for (int k = 0; k < 3; ++k)
                out.rgb[(static_cast<size_t>(y) * side + x) * 3 + k] =
                    static_cast<uint8_t>(std::lround(sum[k] / area));
        }
    return out;
}

void writeRgbPng(const std::filesystem::path& path, const RgbImage& image) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) throw std::runtime_error("cannot write " + path.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) throw std::runtime_error("out of memory");
    std::vector<png_bytep> rows(static_cast<size_t>(image.side));
    for (int y = 0; y < image.side; ++y)
        rows[static_cast<size_t>(y)] =
            const_cast<png_bytep>(image.rgb.data() + static_cast<size_t>(y) * image.side * 3);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot write " + path.string());
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.side),
                 static_cast<png_uint_32>(image.side), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icon DIR SIZE...\n");
        return 1;
    }
    try {
        std::filesystem::path dir = argv[1];
        std::filesystem::create_directories(dir);
        nk96tools::IndexedImage title = nk96art::renderTitlePicture();
        if (title.width < kLeft + kSide || title.height < kTop + kSide)
            throw std::runtime_error("the title picture is smaller than the icon's square");
        for (int i = 2; i < argc; ++i) {
            std::string arg = argv[i];
            int side = 0;
            auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), side);
            if (ec != std::errc() || end != arg.data() + arg.size() || side < 1 || side > 1024)
                throw std::runtime_error("not an icon size: " + arg);
            writeRgbPng(dir / (arg + ".png"), resample(title, side));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_icon: %s\n", e.what());
        return 1;
    }
    return 0;
}
