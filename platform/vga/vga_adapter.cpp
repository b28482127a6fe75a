// The adapter as a whole: mode sets, the port decoder and the free functions the programs call.
#include "platform/vga/vga_adapter.h"

#include <algorithm>

#include "platform/core/runtime.h"

namespace vga {

Adapter::Adapter() {
    setMode(Mode::Text80x25);
}

void Adapter::setMode(Mode mode) {
    mode_ = mode;
    switch (mode) {
        case Mode::Text80x25:
            // A blank grey-on-black screen, as the BIOS leaves it.
            for (size_t i = 0; i < text_.size(); i += 2) {
                text_[i] = 0x20;
                text_[i + 1] = 0x07;
            }
            break;
        case Mode::Planar16:
            for (auto& p : planes_) p.fill(0);
            break;
        case Mode::Linear256:
            linear_.fill(0);
            break;
    }
    resetRegisters(mode);
    loadDefaultDac(mode);
    latches_ = 0;
    ++generation_;
}

namespace {

struct ModeRegisters {
    uint8_t misc;
    std::array<uint8_t, 5> seq;
    std::array<uint8_t, 9> gc;
    std::array<uint8_t, 16> palette;
    std::array<uint8_t, 5> attr;  // mode control, overscan, plane enable, panning, colour select
    std::array<uint8_t, 0x19> crtc;
};

// The register values of the BIOS mode tables. The 256-colour mode is the 640x480 mode of an
// SVGA: the sequencer chains the planes and the attribute controller passes 8-bit pixels.
constexpr ModeRegisters kTextRegs{
    0x67,
    {0x03, 0x00, 0x03, 0x00, 0x02},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E,
     0x3F},
    {0x0C, 0x00, 0x0F, 0x08, 0x00},
    {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF}};
constexpr ModeRegisters kPlanarRegs{
    0xE3,
    {0x03, 0x01, 0x0F, 0x00, 0x06},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E,
     0x3F},
    {0x01, 0x00, 0x0F, 0x00, 0x00},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0x0B, 0x3E, 0x00, 0x40, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0xEA, 0x8C, 0xDF, 0x28, 0x00, 0xE7, 0x04, 0xE3, 0xFF}};
constexpr ModeRegisters kLinearRegs{
    0xE3,
    {0x03, 0x01, 0x0F, 0x00, 0x0E},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E,
     0x0F},
    {0x41, 0x00, 0x0F, 0x00, 0x00},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0x0B, 0x3E, 0x00, 0x40, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0xEA, 0x8C, 0xDF, 0x50, 0x00, 0xE7, 0x04, 0xE3, 0xFF}};

}  // namespace

void Adapter::resetRegisters(Mode mode) {
    const ModeRegisters& r = mode == Mode::Text80x25  ? kTextRegs
                             : mode == Mode::Planar16 ? kPlanarRegs
                                                      : kLinearRegs;
    miscOutput_ = r.misc;
    seq_.fill(0);
    std::copy(r.seq.begin(), r.seq.end(), seq_.begin());
    gc_ = r.gc;
    attrPalette_ = r.palette;
    attrOther_ = r.attr;
    crtc_ = r.crtc;  // start address 0, cursor at row 0, column 0
    seqIndex_ = gcIndex_ = crtcIndex_ = attrIndex_ = 0;
    attrFlipFlopData_ = false;
    paletteSource_ = true;
    expandRegisters();
}

void Adapter::out8(uint16_t port, uint8_t value) {
    switch (port) {
        case 0x3C0:
            writeAttribute(value);
            break;
        case 0x3C2:
            miscOutput_ = value;
            break;
        case 0x3C4:
            seqIndex_ = value & 0x07;
            break;
        case 0x3C5:
            writeSequencer(value);
            break;
        case 0x3C6:
            dacPixelMask_ = value;
            ++generation_;
            break;
        case 0x3C7:
            dacReadIndex_ = static_cast<uint16_t>(value * 3);
            dacReading_ = true;
            break;
        case 0x3C8:
            dacWriteIndex_ = static_cast<uint16_t>(value * 3);
            dacReading_ = false;
            break;
        case 0x3C9:
            writeDac(value);
            break;
        case 0x3CE:
            gcIndex_ = value & 0x0F;
            break;
        case 0x3CF:
            writeGraphics(value);
            break;
        case 0x3D4:
            crtcIndex_ = value & 0x3F;
            break;
        case 0x3D5:
            writeCrtc(value);
            break;
        default:
            break;  // ports of other adapters and read-only ports ignore writes
    }
}

void Adapter::outPair(uint16_t port, uint16_t value) {
    out8(port, static_cast<uint8_t>(value));
    out8(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

uint8_t Adapter::in8(uint16_t port) {
    switch (port) {
        case 0x3C0:
            return static_cast<uint8_t>(attrIndex_ | (paletteSource_ ? 0x20 : 0));
        case 0x3C1:
            return attribute(attrIndex_);
        case 0x3C2:
            return 0x00;  // input status 0: no switch sense, no pending interrupt
        case 0x3C4:
            return seqIndex_;
        case 0x3C5:
            return seq_[seqIndex_];
        case 0x3C6:
            return dacPixelMask_;
        case 0x3C7:
            return dacReading_ ? 0x03 : 0x00;
        case 0x3C8:
            return static_cast<uint8_t>(dacWriteIndex_ / 3);
        case 0x3C9:
            return readDac();
        case 0x3CC:
            return miscOutput_;
        case 0x3CE:
            return gcIndex_;
        case 0x3CF:
            return graphics(gcIndex_);
        case 0x3D4:
            return crtcIndex_;
        case 0x3D5:
            return crtc(crtcIndex_);
        case 0x3DA:
            // Reading the input status puts the attribute controller's flip-flop to "index".
            attrFlipFlopData_ = false;
            return inputStatus(platform::runtime().now());
        default:
            return 0xFF;  // nothing answers: the bus floats high
    }
}

// ---- the machine's adapter and the programs' calls ----

void setAdapter(Adapter* a) {
    detail::g_adapter = a;
}

void out8(uint16_t port, uint8_t value) {
    platform::work();
    adapter().out8(port, value);
}

uint8_t in8(uint16_t port) {
    if (port == 0x3DA) platform::runtime().poll(platform::PollKind::Retrace);
    return adapter().in8(port);
}

}  // namespace vga
