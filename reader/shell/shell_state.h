// The reader shell's global state: the switches the start-up sets, the sound setup's results,
// the two edge patches of the main-screen picture, the picture loader's static buffers and the
// issue's own texts.
// One plain struct, reset by tests so that every run starts clean.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/pstring.h"

namespace nk96::shell {

// One saved screen rectangle in the graphics library's image format, on the DOS heap.
struct EdgePatch {
    uint8_t* Image = nullptr;
    uint16_t Size = 0;  // the library's image size of the rectangle
};

// The main-screen picture loader's decoder state and buffers, kept between chunks.
struct PictureLoader {
    std::array<uint8_t, 128> Header{};
    std::array<uint8_t, 5000> Chunk{};
    uint8_t PlaneBit = 1;      // 1, 2, 4 or 8: the plane being written
    uint16_t WriteOffset = 0;  // byte offset into video memory (wraps at 64 KiB)
    uint16_t LineEnd = 80;     // where the current plane line ends
    uint8_t PendingCount = 0;  // a count byte that ended the previous chunk, or 0
};

// The texts of an issue without an identity file of its own: the root title, the imprint box's
// ten lines from top to bottom, the closing text's 23 lines (indent and text, not yet written
// out to 72 columns); code page 437.
platform::PString BuiltinRootTitle();
std::array<platform::PString, 10> BuiltinImprint();
std::array<platform::PString, 23> BuiltinClosingText();

struct ShellState {
    // Set to 1 by the start-up; the article viewer toggles them.
    uint8_t SmoothScroll = 0;
    uint8_t ColourMarkup = 0;
    // The picture's own pixels at (63,478)-(69,480) and (625,478)-(631,480), taken once at the
    // imprint box and never released.
    std::array<EdgePatch, 2> EdgePatches{};
    // From the sound setup file.
    uint8_t MusicOff = 0;
    uint8_t FastWindow = 0;
    platform::PString MusicName{"data\\gedudel"};
    PictureLoader Picture{};
    // The issue's own texts from its identity file, else the built-in ones.
    platform::PString RootTitle = BuiltinRootTitle();
    std::array<platform::PString, 10> ImprintLines = BuiltinImprint();
    std::array<platform::PString, 23> ClosingLines = BuiltinClosingText();
};

// The one instance; the named references below bind to its fields, valid at any time.
inline ShellState g_shell;
inline ShellState& shellState() {
    return g_shell;
}
// Back to the state at program start (the edge patches are forgotten, not released); for tests.
void ResetShellState();

// The fields under their own names, so the program reads `if (!MusicOff) ...`.
inline uint8_t& SmoothScroll = g_shell.SmoothScroll;
inline uint8_t& ColourMarkup = g_shell.ColourMarkup;
inline std::array<EdgePatch, 2>& EdgePatches = g_shell.EdgePatches;
inline uint8_t& MusicOff = g_shell.MusicOff;
inline uint8_t& FastWindow = g_shell.FastWindow;
inline platform::PString& MusicName = g_shell.MusicName;
inline platform::PString& RootTitle = g_shell.RootTitle;
inline std::array<platform::PString, 10>& ImprintLines = g_shell.ImprintLines;
inline std::array<platform::PString, 23>& ClosingLines = g_shell.ClosingLines;

}  // namespace nk96::shell
