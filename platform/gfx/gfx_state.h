// The graphics library's state, shared by its files: one struct, owned by the machine's PC.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/graph.h"
#include "platform/gfx/user_driver.h"
#include "platform/vga/vga_adapter.h"

namespace gfx::detail {

struct UserDriver {
    std::string name;  // capitals
    DetectFn detect = nullptr;
    bool registered = false;  // its image was handed to registerBgiDriver
    DriverInfo image;
};

struct GraphState {
    int result = grOk;

    // Drivers.
    bool egaVgaRegistered = false;
    DriverInfo egaVga;
    std::vector<UserDriver> userDrivers;

    // The graphics mode in force.
    bool active = false;
    int driver = 0;
    int mode = 0;
    AdapterMode adapterMode = AdapterMode::None;
    vga::Mode modeBefore = vga::Mode::Text80x25;  // restored by closeGraph
    int maxX = 639;
    int maxY = 479;
    int maxColour = 15;

    // Drawing settings.
    uint8_t colour = 15;
    int lineStyle = SolidLn;
    uint16_t linePattern = 0xFFFF;
    int thickness = NormWidth;
    int writeMode = CopyPut;
    int fillStyle = SolidFill;
    uint8_t fillColour = 15;
    std::array<uint8_t, 8> userFill{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
};

GraphState& state();

// Marks work and tells whether graphics is initialised; grNoInitGraph otherwise.
bool drawingReady();

// The settings that initGraph gives, for a mode of `maxColour`.
void defaultSettings(GraphState& s);

// Pixel access to video memory in the current mode, without clipping: callers keep
// 0 <= x < 640 and 0 <= y < memoryRows(). `op` is one of the putImage operations.
int memoryRows();
uint8_t readPixel(int x, int y);
void writePixel(int x, int y, uint8_t colour, int op);

// Coordinates are the original's 16-bit integers.
inline int coord(int v) {
    return static_cast<int16_t>(v);
}

}  // namespace gfx::detail
