// A fresh adapter, runtime and graphics library state for each test, and readers of the adapter
// memory that do not go through the library.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <utility>

#include "platform/core/runtime.h"
#include "platform/gfx/graph.h"
#include "platform/vga/vga_adapter.h"
#include "testing/planar.h"
#include "testing/test_pc.h"

namespace gfx_test {

using Pixel = std::pair<int, int>;  // x, y
using PixelSet = std::set<Pixel>;

class GfxTest : public ::testing::Test {
  protected:
    // A PC of its own, with drive C: on `driveC` (none when empty); the tests of user drivers
    // need one.
    void powerOn(const std::filesystem::path& driveC = {}) {
        pc_.reset();
        pc_ = std::make_unique<qt_test::TestPc>(driveC);
        adapter = &pc_->adapter();
    }
    void SetUp() override { powerOn(); }

    // Registers the linked-in driver and enters 640x480 in 16 colours.
    void enterVga() {
        ASSERT_EQ(gfx::registerBgiDriver(gfx::egaVgaDriver()), gfx::VGA);
        int driver = gfx::VGA, mode = gfx::VGAHi;
        gfx::initGraph(driver, mode, "");
        ASSERT_EQ(gfx::graphResult(), gfx::grOk);
        ASSERT_EQ(adapter->mode(), vga::Mode::Planar16);
    }

    // Colour of a pixel of the planar memory, any row of it.
    int planar(int x, int y) const { return qt_test::pixel(*adapter, x, y); }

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

    std::unique_ptr<qt_test::TestPc> pc_;
    vga::Adapter* adapter = nullptr;
};

}  // namespace gfx_test
