// A fresh adapter, runtime and graphics library state for each test, and readers of the adapter
// memory that do not go through the library.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

#include "platform/core/runtime.h"
#include "platform/gfx/graph.h"
#include "platform/vga/vga_adapter.h"

namespace gfx_test {

using Pixel = std::pair<int, int>;  // x, y
using PixelSet = std::set<Pixel>;

class GfxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vga::setAdapter(adapter.get());
        gfx::resetState();
    }
    void TearDown() override {
        gfx::resetState();
        vga::setAdapter(nullptr);
    }

    // Registers the linked-in driver and enters 640x480 in 16 colours.
    void enterVga() {
        ASSERT_EQ(gfx::registerBgiDriver(gfx::egaVgaDriver()), gfx::VGA);
        int driver = gfx::VGA, mode = gfx::VGAHi;
        gfx::initGraph(driver, mode, "");
        ASSERT_EQ(gfx::graphResult(), gfx::grOk);
        ASSERT_EQ(adapter->mode(), vga::Mode::Planar16);
    }

    // Colour of a pixel of the planar memory, any row of it.
    int planar(int x, int y) const {
        const vga::Adapter& a = *adapter;
        size_t off = static_cast<size_t>(y * 80 + x / 8);
        int c = 0;
        for (int k = 0; k < 4; ++k) c |= ((a.plane(k)[off] >> (7 - x % 8)) & 1) << k;
        return c;
    }

    // Every pixel of the visible 640x480 planar screen that is not colour 0.
    PixelSet litPixels() const {
        PixelSet s;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (planar(x, y) != 0) s.insert({x, y});
        return s;
    }

    void clearPlanes() {
        for (int k = 0; k < 4; ++k) std::fill_n(adapter->plane(k).begin(), vga::kPlaneSize, 0);
    }

    // The graphics controller and sequencer state that every drawing operation leaves.
    void expectResting(const char* what) {
        vga::Adapter& a = *adapter;
        auto gc = [&](uint8_t index) {
            a.out8(0x3CE, index);
            return a.in8(0x3CF);
        };
        EXPECT_EQ(gc(5) & 0x03, 0) << what << ": write mode";
        EXPECT_EQ(gc(3), 0) << what << ": function and rotation";
        EXPECT_EQ(gc(8), 0xFF) << what << ": bit mask";
        a.out8(0x3C4, 2);
        EXPECT_EQ(a.in8(0x3C5) & 0x0F, 0x0F) << what << ": map mask";
    }

    std::unique_ptr<vga::Adapter> adapter = std::make_unique<vga::Adapter>();
    platform::ManualRuntime runtime;
    platform::ScopedRuntime scopedRuntime{runtime};
};

}  // namespace gfx_test
