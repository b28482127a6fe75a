// The VGA adapter model: four 64 KiB planes, latches, sequencer, graphics controller, attribute
// controller, DAC, CRT controller and input status, in text mode 80x25, planar 640x480x16 and
// a 640x480x256 mode, and the rendering of what the monitor shows.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/core/runtime.h"
#include "platform/vga/frame.h"
#include "platform/vga/vga_internal.h"

namespace vga {

enum class Mode : uint8_t {
    Text80x25,  // BIOS mode 3
    Planar16,   // BIOS mode 0x12: 640x480, 16 colours, four planes
    Linear256,  // 640x480, 256 colours, one byte per pixel (the user driver's mode)
};

constexpr int kPlaneSize = 65536;
constexpr int kLinearSize = 640 * 480;

class Adapter {
  public:
    Adapter();

    // A BIOS mode set: registers to their mode defaults, memory cleared, default palette.
    void setMode(Mode mode);
    Mode mode() const { return mode_; }

    // Port I/O as the processor sees it. out16 writes the low byte to `port` and the high byte
    // to `port + 1`, like the OUT DX,AX the programs use for index/data pairs.
    void out8(uint16_t port, uint8_t value);
    void out16(uint16_t port, uint16_t value);
    uint8_t in8(uint16_t port);  // 0x3DA reads the retrace state at the runtime's clock

    // Processor access to the 64 KiB window at segment 0xA000 in the planar mode, through the
    // latches, read modes, write modes, rotate, function, set/reset, bit mask and map mask.
    uint8_t read(uint16_t offset);
    void write(uint16_t offset, uint8_t value);
    // `count` writes of `value` at offset, offset + 1, ... (wrapping at 64 KiB), as a REP STOSB
    // does: the same result as a loop of write(), one pass per plane where that is a plain store.
    void fill(uint16_t offset, uint16_t count, uint8_t value);

    // Direct views for the graphics library, snapshots and tests.
    std::span<uint8_t, kPlaneSize> plane(int k) {
        return std::span<uint8_t, kPlaneSize>(planes_[k]);
    }
    std::span<const uint8_t, kPlaneSize> plane(int k) const {
        return std::span<const uint8_t, kPlaneSize>(planes_[k]);
    }
    std::span<uint8_t, kLinearSize> linear() { return std::span<uint8_t, kLinearSize>(linear_); }
    std::span<const uint8_t, kLinearSize> linear() const {
        return std::span<const uint8_t, kLinearSize>(linear_);
    }
    // Text mode memory at segment 0xB800: 80x25 cells of character and attribute.
    std::span<uint8_t, 4000> text() { return std::span<uint8_t, 4000>(text_); }
    std::span<const uint8_t, 4000> text() const { return std::span<const uint8_t, 4000>(text_); }

    // 256 x (r, g, b), 6-bit values.
    const std::array<uint8_t, 768>& dac() const { return dac_; }
    const std::array<uint8_t, 16>& attributePalette() const { return attrPalette_; }
    bool pictureOn() const { return paletteSource_; }
    uint16_t displayStart() const;
    uint8_t latch(int k) const { return static_cast<uint8_t>(latches_ >> (8 * k)); }

    // Text cursor (CRTC 0x0E/0x0F and shape 0x0A/0x0B).
    void setCursor(int row, int col);
    int cursorRow() const;
    int cursorCol() const;

    // Marks memory written directly through the views above.
    void touch() { ++generation_; }
    // Bumps whenever anything that can change the picture changed.
    uint64_t generation() const { return generation_; }

    // What the monitor shows at program time `now` (blinking depends on it): 640x480 in the
    // graphics modes, 720x400 in text mode.
    void render(vga::Frame& out, int64_t now) const;
    // The same, given that `out` holds the render at `since` of generation `gen`: only what
    // changed since then is drawn again.
    void renderSince(vga::Frame& out, int64_t now, uint64_t gen, int64_t since) const;
    // True when render() at `now` would differ from a render at `since` with generation `gen`.
    bool needsFrame(uint64_t gen, int64_t since, int64_t now) const;

    // Refresh period of the current mode in microseconds (60 Hz graphics, 70 Hz text).
    int64_t refreshPeriod() const;

    // Input status register 1 (port 0x3DA) at time `now`, without the flip-flop reset of a
    // read: bit 3 vertical retrace, bit 0 display disabled (horizontal or vertical blanking).
    uint8_t inputStatus(int64_t now) const;
    bool inRetrace(int64_t now) const { return (inputStatus(now) & 0x08) != 0; }
    // The first time >= `now` at which the vertical retrace is active, so a clock may jump
    // there instead of polling towards it.
    int64_t nextRetrace(int64_t now) const;

    // Register files as the ports show them (snapshots, tests, the graphics library).
    uint8_t sequencer(int index) const { return seq_[index & 7]; }
    uint8_t graphics(int index) const {
        return static_cast<unsigned>(index) < gc_.size() ? gc_[index] : 0xFF;
    }
    uint8_t crtc(int index) const {
        return static_cast<unsigned>(index) < crtc_.size() ? crtc_[index] : 0xFF;
    }
    uint8_t attribute(int index) const;

  private:
    // Units of the adapter, one file each (vga_sequencer.cpp, vga_graphics.cpp, ...).
    void outPair(uint16_t port, uint16_t value);
    void writeSequencer(uint8_t value);
    void writeGraphics(uint8_t value);
    void writeAttribute(uint8_t value);
    void writeDac(uint8_t value);
    uint8_t readDac();
    void writeCrtc(uint8_t value);
    void resetRegisters(Mode mode);
    void expandRegisters();
    void loadDefaultDac(Mode mode);
    void renderPlanar(vga::Frame& out) const;
    void renderLinear(vga::Frame& out) const;
    void renderText(vga::Frame& out, int64_t now) const;
    template <class Pick>
    void renderTextCells(vga::Frame& out, int64_t now, Pick pick) const;
    void paletteColours(std::array<uint32_t, 16>& colours) const;
    uint32_t dacColour(uint8_t index) const;
    bool pictureBlank() const;
    int64_t textFrame(int64_t now) const;
    bool textCursorShown() const;
    bool textHasBlinkingCells() const;
    void storePlanes(uint16_t offset, uint32_t value);

    Mode mode_ = Mode::Text80x25;
    std::array<std::array<uint8_t, kPlaneSize>, 4> planes_{};
    std::array<uint8_t, kLinearSize> linear_{};
    std::array<uint8_t, 4000> text_{};
    uint32_t latches_ = 0;
    std::array<uint8_t, 8> seq_{};
    uint8_t seqIndex_ = 0;
    std::array<uint8_t, 9> gc_{};
    uint8_t gcIndex_ = 0;
    std::array<uint8_t, 0x19> crtc_{};
    uint8_t crtcIndex_ = 0;
    std::array<uint8_t, 16> attrPalette_{};
    std::array<uint8_t, 5> attrOther_{};  // 0x10..0x14
    uint8_t attrIndex_ = 0;
    bool attrFlipFlopData_ = false;
    bool paletteSource_ = true;
    std::array<uint8_t, 768> dac_{};
    uint16_t dacReadIndex_ = 0;   // entry * 3 + phase
    uint16_t dacWriteIndex_ = 0;  // entry * 3 + phase
    uint8_t dacPixelMask_ = 0xFF;
    bool dacReading_ = false;  // the last index written was the read index (port 0x3C7 read)
    uint8_t miscOutput_ = 0x63;
    uint64_t generation_ = 0;

    // Registers expanded to one byte per plane when they are written, so that a memory access
    // is a handful of 32-bit operations: byte k belongs to plane k.
    uint32_t mapMask32_ = 0xFFFFFFFF;
    uint32_t setReset32_ = 0;
    uint32_t enableSetReset32_ = 0;
    uint32_t colourCompare32_ = 0;
    uint32_t colourDontCare32_ = 0xFFFFFFFF;
    uint32_t bitMask32_ = 0xFFFFFFFF;
    uint8_t rotate_ = 0;
    uint8_t function_ = 0;  // 0 replace, 1 AND, 2 OR, 3 XOR
    uint8_t writeMode_ = 0;
    bool readMode1_ = false;
    uint8_t readMap_ = 0;
};

}  // namespace vga

// The processor's memory access, inline because text drawing goes byte by byte.
#include "platform/vga/vga_memory.h"

namespace vga {

inline void Adapter::out16(uint16_t port, uint16_t value) {
    // The bit mask register at once: text drawing sets it for nearly every byte it writes.
    if (port == 0x3CE && (value & 0x0F) == 8) {
        gcIndex_ = 8;
        gc_[8] = static_cast<uint8_t>(value >> 8);
        bitMask32_ = detail::replicate(gc_[8]);
        return;
    }
    outPair(port, value);
}

// The adapter of the running machine, and the port and memory calls of the programs. The
// memory calls are inline: drawing text makes tens of thousands of them per screen update.
namespace detail {
inline Adapter* g_adapter = nullptr;
}  // namespace detail
inline Adapter& adapter() {
    if (!detail::g_adapter) [[unlikely]]
        platform::noDevice("VGA adapter");
    return *detail::g_adapter;
}
// The machine's power switch for the adapter (platform::Pc).
void setAdapter(Adapter* a);
void out8(uint16_t port, uint8_t value);
inline void out16(uint16_t port, uint16_t value) {
    platform::work();
    adapter().out16(port, value);
}
uint8_t in8(uint16_t port);  // a poll point when it reads 0x3DA
inline uint8_t peek(uint16_t offset) {
    return adapter().read(offset);
}
inline void poke(uint16_t offset, uint8_t value) {
    platform::work();
    adapter().write(offset, value);
}
inline void fill(uint16_t offset, uint16_t count, uint8_t value) {
    platform::work();
    adapter().fill(offset, count, value);
}

}  // namespace vga
