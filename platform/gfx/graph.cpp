// Drivers, initialisation, closing, the graphics result and the drawing settings.
#include "platform/gfx/graph.h"

#include <algorithm>

#include "platform/core/runtime.h"
#include "platform/gfx/driver_file.h"
#include "platform/gfx/gfx_state.h"

namespace gfx {
namespace detail {

namespace {
// Null until setState installs the state that the machine's PC owns.
GraphState* g_state = nullptr;
}

GraphState& state() {
    // Without an installed state, every entry point ends up in platform::noDevice rather than
    // dereferencing null.
    if (!g_state) [[unlikely]]
        platform::noDevice("graphics library");
    return *g_state;
}

bool drawingReady() {
    // platform::work runs before the check, so a call made without graphics still counts as work.
    platform::work();
    GraphState& s = state();
    if (!s.active) {
        s.result = grNoInitGraph;
        return false;
    }
    return true;
}

void defaultSettings(GraphState& s) {
    // The colours come from maxColour, so initGraph sets maxColour for the new mode before calling
    // this.
    s.colour = static_cast<uint8_t>(s.maxColour);
    s.lineStyle = SolidLn;
    s.linePattern = 0xFFFF;
    s.thickness = NormWidth;
    s.writeMode = CopyPut;
    s.fillStyle = SolidFill;
    s.fillColour = static_cast<uint8_t>(s.maxColour);
    s.userFill.fill(0xFF);
}

}  // namespace detail

using detail::GraphState;
using detail::state;

namespace {

const std::vector<uint8_t>& egaVgaBytes() {
    // A function-local static built on first use; the returned span stays valid for the rest of
    // the program.
    static const std::vector<uint8_t> bytes = buildDriverFile(egaVgaDriverInfo());
    return bytes;
}

std::string upperName(const platform::PString& name) {
    std::string s;
    for (uint8_t c : name) {
        // Only ASCII a to z are raised to capitals, and at most eight bytes are kept: "myDriver9"
        // becomes "MYDRIVER".
        if (s.size() == 8) break;  // a DOS file name has eight characters
        s += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return s;
}

// Stores the code as the pending graphResult and returns it, so callers can hand the code back as
// their result.
int fail(int code) {
    state().result = code;
    return code;
}

// The driver behind a driver number, from memory when registered, else from its file on `path`.
int findDriver(int driver, const platform::PString& path, DriverInfo& out) {
    GraphState& s = state();
    if (driver == VGA) {
        if (s.egaVgaRegistered) {
            out = s.egaVga;
            return grOk;
        }
        return loadDriverFile(path, "EGAVGA", out);
    }
    // User drivers are numbered from kFirstUserDriver in the order they were installed; a number
    // outside that range is grInvalidDriver.
    int index = driver - kFirstUserDriver;
    if (index < 0 || index >= static_cast<int>(s.userDrivers.size())) return grInvalidDriver;
    const detail::UserDriver& u = s.userDrivers[static_cast<size_t>(index)];
    if (u.registered) {
        out = u.image;
        return grOk;
    }
    return loadDriverFile(path, u.name, out);
}

}  // namespace

std::span<const uint8_t> egaVgaDriver() {
    return egaVgaBytes();
}

int registerBgiDriver(std::span<const uint8_t> driver) {
    GraphState& s = state();
    DriverInfo info;
    int r = parseDriverFile(driver, info);
    if (r != grOk) return fail(r);
    // A registered EGAVGA image replaces any earlier one and is used by VGA in place of the file.
    if (info.name == "EGAVGA") {
        s.egaVga = std::move(info);
        s.egaVgaRegistered = true;
        return VGA;
    }
    // Any other driver must have been installed by name first.
    for (size_t i = 0; i < s.userDrivers.size(); ++i) {
        if (s.userDrivers[i].name == info.name) {
            s.userDrivers[i].image = std::move(info);
            s.userDrivers[i].registered = true;
            return kFirstUserDriver + static_cast<int>(i);
        }
    }
    return fail(grInvalidDriver);
}

int installUserDriver(const platform::PString& name, DetectFn detect) {
    GraphState& s = state();
    std::string n = upperName(name);
    if (n.empty()) return fail(grError);
    // Installing a name again only replaces its detection routine; its number and any registered
    // image stay.
    for (size_t i = 0; i < s.userDrivers.size(); ++i) {
        if (s.userDrivers[i].name == n) {
            s.userDrivers[i].detect = detect;
            return kFirstUserDriver + static_cast<int>(i);
        }
    }
    // When kMaxUserDrivers drivers are already installed, a new name is refused with grError.
    if (s.userDrivers.size() >= static_cast<size_t>(kMaxUserDrivers)) return fail(grError);
    s.userDrivers.push_back({n, detect, false, {}});
    return kFirstUserDriver + static_cast<int>(s.userDrivers.size()) - 1;
}

void detectGraph(int& driver, int& mode) {
    // The emulated PC always has a VGA adapter.
    driver = VGA;
    mode = VGAHi;
}

void initGraph(int& driver, int& mode, const platform::PString& path) {
    platform::work();
    GraphState& s = state();
    int chosenDriver = driver;
    int chosenMode = mode;
    if (chosenDriver == Detect) {
        bool found = false;
        // By index: a detection routine may install drivers itself.
        for (size_t i = 0; i < s.userDrivers.size() && !found; ++i) {
            DetectFn detect = s.userDrivers[i].detect;
            if (!detect) continue;
            int m = detect();
            if (m >= 0) {
                chosenDriver = kFirstUserDriver + static_cast<int>(i);
                chosenMode = m;
                found = true;
            }
        }
        if (!found) detectGraph(chosenDriver, chosenMode);
    }

    DriverInfo info;
    int r = findDriver(chosenDriver, path, info);
    // The mode must index a slot of the driver's table, and that slot must name an adapter mode.
    if (r == grOk && (chosenMode < 0 || chosenMode >= static_cast<int>(info.modes.size()) ||
                      info.modes[static_cast<size_t>(chosenMode)].adapterMode == AdapterMode::None))
        r = grInvalidMode;
    if (r != grOk) {
        s.result = r;
        // On failure the caller's driver receives the error code, while mode and the current
        // graphics state stay as they were.
        driver = r;
        return;
    }

    const DriverMode& m = info.modes[static_cast<size_t>(chosenMode)];
    vga::Adapter& a = vga::adapter();
    // Only the first initGraph records the adapter's mode, so initialising again while active
    // still lets closeGraph return to the mode from before graphics.
    if (!s.active) s.modeBefore = a.mode();
    a.setMode(m.adapterMode == AdapterMode::Planar16 ? vga::Mode::Planar16 : vga::Mode::Linear256);
    s.active = true;
    s.driver = chosenDriver;
    s.mode = chosenMode;
    s.adapterMode = m.adapterMode;
    // For a 640 by 480 mode, maxX becomes 639 and maxY becomes 479.
    s.maxX = m.width - 1;
    s.maxY = m.height - 1;
    s.maxColour = m.colours - 1;
    detail::defaultSettings(s);
    s.result = grOk;
    driver = chosenDriver;
    mode = chosenMode;
}

void closeGraph() {
    platform::work();
    GraphState& s = state();
    if (!s.active) return;
    vga::adapter().setMode(s.modeBefore);
    s.active = false;
    s.adapterMode = AdapterMode::None;
}

int graphResult() {
    int r = state().result;
    // Reading the result clears it, so each error is seen once.
    state().result = grOk;
    return r;
}

bool graphicsActive() {
    return state().active;
}
int getMaxX() {
    return state().maxX;
}
int getMaxY() {
    return state().maxY;
}
int getMaxColor() {
    return state().maxColour;
}
int getGraphMode() {
    // When inactive, the result is the error code grNoInitGraph, which is also recorded.
    return state().active ? state().mode : fail(grNoInitGraph);
}

void setColor(int colour) {
    GraphState& s = state();
    // Masked by maxColour: with maxColour 15, colour 17 becomes 1.
    s.colour = static_cast<uint8_t>(colour & s.maxColour);
}

int getColor() {
    return state().colour;
}

void setLineStyle(int style, uint16_t pattern, int thickness) {
    // Indexed by style for every style but UserBitLn, which takes `pattern`; for the other styles
    // `pattern` is ignored.
    static constexpr uint16_t kPatterns[] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};
    GraphState& s = state();
    // A bad style or thickness sets grError and leaves all line settings unchanged.
    if (style < SolidLn || style > UserBitLn ||
        (thickness != NormWidth && thickness != ThickWidth)) {
        s.result = grError;
        return;
    }
    s.lineStyle = style;
    s.linePattern = style == UserBitLn ? pattern : kPatterns[style];
    s.thickness = thickness;
}

void setWriteMode(int mode) {
    GraphState& s = state();
    // Only CopyPut and XorPut are accepted here, even though writePixel supports more operations.
    if (mode != CopyPut && mode != XorPut) {
        s.result = grError;
        return;
    }
    s.writeMode = mode;
}

void setFillStyle(int pattern, int colour) {
    GraphState& s = state();
    if (pattern < EmptyFill || pattern > UserFill) {
        s.result = grError;
        return;
    }
    s.fillStyle = pattern;
    s.fillColour = static_cast<uint8_t>(colour & s.maxColour);
}

void setFillPattern(std::span<const uint8_t, 8> pattern, int colour) {
    GraphState& s = state();
    // Unlike setFillStyle, this checks nothing and always switches to UserFill.
    std::copy(pattern.begin(), pattern.end(), s.userFill.begin());
    s.fillStyle = UserFill;
    s.fillColour = static_cast<uint8_t>(colour & s.maxColour);
}

detail::GraphState* setState(detail::GraphState* s) {
    // Returns the previous state so the caller can reinstall it; the caller keeps ownership of
    // both.
    detail::GraphState* prev = detail::g_state;
    detail::g_state = s;
    return prev;
}

}  // namespace gfx
