// The end of the run on the 16-colour screen: the picture fades to black with the music, then
// the whole screen brightens to white.
#include "reader/shell/screen_fades.h"

#include <array>

#include "platform/console/console.h"
#include "platform/gfx/graph.h"
#include "platform/sound/sound.h"
#include "platform/vga/vga_adapter.h"
#include "reader/shell/shell_state.h"

namespace nk96::shell {

void FadeOutScreen() {
    // Relies on attribute register c holding c (as the picture loader leaves them), so that DAC
    // entry c is what colour c shows.
    std::array<std::array<uint8_t, 3>, 16> t{};
    for (uint8_t c = 1; c <= 15; ++c) {
        vga::out8(0x3C7, c);
        for (auto& component : t[c]) component = vga::in8(0x3C9);
    }
    for (uint8_t s = 0; s <= 63; ++s) {
        vga::out8(0x3C8, 1);
        for (uint8_t c = 1; c <= 15; ++c) {
            for (auto& component : t[c]) {
                if (component > 0) --component;
                vga::out8(0x3C9, component);
            }
        }
        console::delay(22);
        if (!MusicOff) sound::PlayerSetVolume(static_cast<uint8_t>(63 - s));
    }
}

void FadeToWhite() {
    gfx::clearDevice();
    for (uint8_t v = 0; v <= 63; ++v) {
        vga::out8(0x3C8, 0);
        for (int k = 0; k < 3; ++k) vga::out8(0x3C9, v);
        console::delay(2);
    }
}

}  // namespace nk96::shell
