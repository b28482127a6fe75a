// The BGI-style graphics library of the emulated PC: drivers (the linked-in EGA/VGA driver and
// user drivers loaded from files), graphics initialisation and result codes, lines, rectangles,
// bars, pixels and images, drawn into the VGA adapter model.
//
// Programs call it the way the originals called the Borland library:
//
//     if (gfx::registerBgiDriver(gfx::egaVgaDriver()) >= 0) {
//         int driver = gfx::VGA, mode = gfx::VGAHi;
//         gfx::initGraph(driver, mode, "");
//     }
//     gfx::setColor(15);
//     gfx::rectangle(10, 10, 100, 50);  // corners inclusive
//
// Coordinates are 16-bit like the original's integers (larger values wrap). Pixels, lines and
// bars are clipped to the screen of the current mode; images reach all of video memory, since
// rows below the visible screen are saved and restored through them.
#pragma once

#include <cstdint>
#include <span>

#include "platform/core/pstring.h"

namespace gfx {

// Graphics results, as graphResult() reports them.
enum : int {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grFileNotFound = -3,
    grInvalidDriver = -4,
    grNoLoadMem = -5,
    grNoScanMem = -6,
    grNoFloodMem = -7,
    grFontNotFound = -8,
    grNoFontMem = -9,
    grInvalidMode = -10,
    grError = -11,
    grIOerror = -12,
    grInvalidFont = -13,
    grInvalidFontNum = -14,
    grInvalidVersion = -18,
};

// Driver numbers. User drivers get numbers from kFirstUserDriver on.
enum : int {
    Detect = 0,
    CGA = 1,
    MCGA = 2,
    EGA = 3,
    EGA64 = 4,
    EGAMono = 5,
    IBM8514 = 6,
    HercMono = 7,
    ATT400 = 8,
    VGA = 9,
    PC3270 = 10,
};
constexpr int kFirstUserDriver = 11;
constexpr int kMaxUserDrivers = 10;

// Modes of the VGA driver.
enum : int { VGALo = 0, VGAMed = 1, VGAHi = 2 };

// Line styles and widths.
enum : int { SolidLn = 0, DottedLn = 1, CenterLn = 2, DashedLn = 3, UserBitLn = 4 };
enum : int { NormWidth = 1, ThickWidth = 3 };

// Write modes of lines, and the operations of putImage.
enum : int { CopyPut = 0, XorPut = 1, OrPut = 2, AndPut = 3, NotPut = 4 };

// Fill patterns (8x8, aligned to the screen).
enum : int {
    EmptyFill = 0,  // background colour 0
    SolidFill = 1,
    LineFill = 2,
    LtSlashFill = 3,
    SlashFill = 4,
    BkSlashFill = 5,
    LtBkSlashFill = 6,
    HatchFill = 7,
    XHatchFill = 8,
    InterleaveFill = 9,
    WideDotFill = 10,
    CloseDotFill = 11,
    UserFill = 12,
};

// A user driver's detection routine: the mode to use (>= 0), or a negative value when the
// driver's adapter is absent.
using DetectFn = int (*)();

// --- Drivers and initialisation ---

// The EGA/VGA driver that is linked into the program, in the driver file format
// (see DRIVER_FORMAT.md). Pass it to registerBgiDriver.
std::span<const uint8_t> egaVgaDriver();

// Registers a driver held in memory: the linked-in EGA/VGA driver, or the image of a user driver
// installed before. Returns the driver's number, or a negative graphics result when the bytes
// are not a valid driver (grInvalidDriver, grInvalidVersion).
int registerBgiDriver(std::span<const uint8_t> driver);

// Adds a user driver by name (up to 8 characters, the driver file is NAME.BGI) with an optional
// detection routine. Returns its driver number, the existing number when the name is installed
// already (the routine is replaced), or grError when the table is full or the name is empty.
int installUserDriver(const platform::PString& name, DetectFn detect);

// The hardware detection: the adapter type and its best mode (always VGA, VGAHi here).
void detectGraph(int& driver, int& mode);

// Enters graphics. driver Detect runs the user drivers' detection routines in installation order
// (the first that gives a mode >= 0 is chosen), then the hardware detection. A driver that was
// not registered in memory is read from `path` + its file name through DOS. On success driver
// and mode hold what was chosen and graphResult() is grOk; on failure both driver and the result
// hold the error code and the screen is unchanged.
void initGraph(int& driver, int& mode, const platform::PString& path);

// Leaves graphics: the text mode that was active before initGraph comes back (cleared, as a BIOS
// mode set leaves it). Does nothing when graphics is not initialised.
void closeGraph();

// The result of the last operation that reports one; reading it resets it to grOk.
int graphResult();

// --- Queries ---
bool graphicsActive();
int getMaxX();
int getMaxY();
int getMaxColor();
int getGraphMode();

// --- Drawing state ---
void setColor(int colour);
int getColor();
void setLineStyle(int style, uint16_t pattern, int thickness);
void setWriteMode(int mode);
void setFillStyle(int pattern, int colour);
void setFillPattern(std::span<const uint8_t, 8> pattern, int colour);

// --- Drawing ---
void clearDevice();
void putPixel(int x, int y, int colour);
int getPixel(int x, int y);
void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);
void bar(int left, int top, int right, int bottom);

// --- Images ---
// Bytes an image of the rectangle needs: 4 bytes of header (width - 1 and height - 1 as 16-bit
// words), then per row the pixel data (16 colours: each plane's bytes in turn, plane 0 first,
// the leftmost pixel in bit 7; 256 colours: one byte per pixel). 0 and grError when it would
// exceed 65535 bytes, as the original's 16-bit size did.
uint16_t imageSize(int left, int top, int right, int bottom);
// Copies the rectangle into `image`; grError and nothing stored when the buffer is too small.
void getImage(int left, int top, int right, int bottom, std::span<uint8_t> image);
// Puts an image back with its top-left corner at (left, top); grError and nothing drawn when the
// buffer is shorter than its header says.
void putImage(int left, int top, std::span<const uint8_t> image, int op);

// The machine's power switch for the library's state (platform::Pc): drivers, installed names
// and settings live there. Returns the previous one.
namespace detail {
struct GraphState;
}
detail::GraphState* setState(detail::GraphState* s);

}  // namespace gfx
