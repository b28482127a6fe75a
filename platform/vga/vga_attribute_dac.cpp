// The attribute controller (palette registers behind the index/data flip-flop of port 0x3C0)
// and the DAC (256 entries of 6-bit red, green and blue, written and read three values a time).
#include <algorithm>

#include "platform/vga/vga_adapter.h"
#include "platform/vga/vga_internal.h"

namespace vga {

namespace {

// The 64 colours of the EGA palette that the BIOS loads for the 16-colour modes: bits 0..2
// are blue, green, red at two thirds, bits 3..5 the same at one third.
std::array<uint8_t, 768> egaDac() {
    std::array<uint8_t, 768> dac{};
    for (int i = 0; i < 64; ++i) {
        auto component = [i](int primary, int secondary) {
            return static_cast<uint8_t>(((i >> primary) & 1) * 0x2A +
                                        ((i >> secondary) & 1) * 0x15);
        };
        dac[3 * i] = component(2, 5);
        dac[3 * i + 1] = component(1, 4);
        dac[3 * i + 2] = component(0, 3);
    }
    return dac;  // entries 64..255 stay black
}

// The BIOS default table of the 256-colour modes: the 16 CGA colours, a grey ramp, then nine
// hue circles of 24 colours (three intensities times three saturations), then 8 blacks.
std::array<uint8_t, 768> defaultDac256() {
    std::array<uint8_t, 768> dac{};
    static constexpr uint8_t kCga[16][3] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
        {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
        {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
        {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F}};
    static constexpr uint8_t kGrey[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                          0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
    // Per circle: the low value, three steps and the high value.
    static constexpr uint8_t kCircles[9][5] = {
        {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F},
        {0x2D, 0x31, 0x36, 0x3A, 0x3F}, {0x00, 0x07, 0x0E, 0x15, 0x1C},
        {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
        {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10},
        {0x0B, 0x0C, 0x0D, 0x0F, 0x10}};
    int e = 0;
    auto put = [&](uint8_t r, uint8_t g, uint8_t b) {
        dac[3 * e] = r;
        dac[3 * e + 1] = g;
        dac[3 * e + 2] = b;
        ++e;
    };
    for (const auto& c : kCga) put(c[0], c[1], c[2]);
    for (uint8_t g : kGrey) put(g, g, g);
    for (const auto& v : kCircles) {
        const uint8_t lo = v[0], hi = v[4];
        // Blue to magenta to red to yellow to green to cyan and back towards blue.
        for (int s = 0; s < 4; ++s) put(v[s], lo, hi);
        for (int s = 4; s > 0; --s) put(hi, lo, v[s]);
        for (int s = 0; s < 4; ++s) put(hi, v[s], lo);
        for (int s = 4; s > 0; --s) put(v[s], hi, lo);
        for (int s = 0; s < 4; ++s) put(lo, hi, v[s]);
        for (int s = 4; s > 0; --s) put(lo, v[s], hi);
    }
    return dac;  // e is 248 here; the last eight entries stay black
}

}  // namespace

void Adapter::loadDefaultDac(Mode mode) {
    static const std::array<uint8_t, 768> kEga = egaDac();
    static const std::array<uint8_t, 768> k256 = defaultDac256();
    dac_ = mode == Mode::Linear256 ? k256 : kEga;
    dacReadIndex_ = 0;
    dacWriteIndex_ = 0;
    dacReading_ = false;
    dacPixelMask_ = 0xFF;
}

void Adapter::writeAttribute(uint8_t value) {
    if (!attrFlipFlopData_) {
        attrIndex_ = value & 0x1F;
        // Bit 5 clear hands the palette to the processor and the monitor shows black.
        bool source = (value & 0x20) != 0;
        if (source != paletteSource_) ++generation_;
        paletteSource_ = source;
    } else if (attrIndex_ < 16) {
        attrPalette_[attrIndex_] = value & 0x3F;
        ++generation_;
    } else if (attrIndex_ < 0x15) {
        attrOther_[attrIndex_ - 16] = value;
        ++generation_;
    }
    attrFlipFlopData_ = !attrFlipFlopData_;
}

uint8_t Adapter::attribute(int index) const {
    if (index < 0) return 0x00;
    if (index < 16) return attrPalette_[index];
    if (index < 0x15) return attrOther_[index - 16];
    return 0x00;
}

void Adapter::writeDac(uint8_t value) {
    dac_[dacWriteIndex_] = value & 0x3F;
    // Red, green, blue, then the next entry; after entry 255 comes entry 0.
    dacWriteIndex_ = static_cast<uint16_t>((dacWriteIndex_ + 1) % 768);
    ++generation_;
}

uint8_t Adapter::readDac() {
    uint8_t v = dac_[dacReadIndex_];
    dacReadIndex_ = static_cast<uint16_t>((dacReadIndex_ + 1) % 768);
    return v;
}

uint32_t Adapter::dacColour(uint8_t index) const {
    index &= dacPixelMask_;
    return detail::kBlack | detail::widen6(dac_[3 * index]) << 16 |
           detail::widen6(dac_[3 * index + 1]) << 8 | detail::widen6(dac_[3 * index + 2]);
}

// The 16 colours a 4-bit pixel can show: colour plane enable, palette register, the colour
// select bits above the palette's six (or four) bits, the DAC.
void Adapter::paletteColours(std::array<uint32_t, 16>& colours) const {
    const uint8_t modeControl = attrOther_[0];
    const uint8_t planeEnable = attrOther_[2] & 0x0F;
    const uint8_t colourSelect = attrOther_[4];
    for (int i = 0; i < 16; ++i) {
        uint8_t p = attrPalette_[i & planeEnable];
        uint8_t index = (modeControl & 0x80)
                            ? static_cast<uint8_t>((p & 0x0F) | (colourSelect & 0x03) << 4)
                            : static_cast<uint8_t>(p & 0x3F);
        index = static_cast<uint8_t>(index | (colourSelect & 0x0C) << 4);
        colours[i] = dacColour(index);
    }
}

bool Adapter::pictureBlank() const {
    return !paletteSource_ || (seq_[1] & 0x20) != 0;
}

}  // namespace vga
