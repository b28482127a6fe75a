// The article file: its markup header and text lines are read into the ViewerState, the text
// window is opened and labelled.
#pragma once

#include <array>
#include <cstdint>

#include "platform/core/pstring.h"
#include "platform/dos/dos_files.h"

namespace nk96::viewer {

constexpr uint16_t kMaxLines = 1000;
constexpr uint16_t kMarkupPlaces = 500;
constexpr uint8_t kLineWidth = 65;
constexpr uint16_t kLineBlockSize = 66;  // length byte and 65 characters

// One text line on the heap: a counted string of capacity 65 (raw[0] = length).
struct LineBlock {
    std::array<uint8_t, kLineBlockSize> raw;
};

struct MarkupEntry {
    uint8_t Column;  // text column where the colour run starts
    uint8_t Colour;  // colour index (mapped from the file's code)
    uint16_t Line;   // text line the entry belongs to
};

// The state of one ShowArticle call.
struct ViewerState {
    platform::PString Title;
    dos::TextFile ArticleFile;
    dos::File TruncationFile;
    int16_t LineCount = 0;
    uint16_t FirstLine = 0;
    uint16_t LastLine = 0;
    std::array<LineBlock*, kMaxLines + 1> Lines{};  // index 1..1000
    platform::PString HeightText;
    std::array<MarkupEntry, kMarkupPlaces + 1> Markup{};  // index 1..500
    uint8_t Command = 0;
    uint8_t PixelOffset = 0;
    uint8_t MarkupCount = 0;
    uint16_t WindowTop = 0;
    uint16_t WindowBottom = 0;
    uint16_t WindowLines = 0;
    // The other parameters of the ShowArticle call.
    uint16_t ArticleNumber = 0;
    uint16_t PathA = 0;
    uint16_t PathB = 0;
    uint16_t PathC = 0;
};

// Reads article ArticleNumber of the state into it, opens the window and labels it. False when
// the scratch file cannot be opened: nothing is allocated and no window is open.
bool LoadArticle(ViewerState& v);

// The grow/shrink arrows, "F", "Z" and their two frames.
void DrawStatusSymbols(const ViewerState& v);

// Parses one markup line (fields A/B/C); the colour is the file's code, not yet mapped.
MarkupEntry ParseMarkupLine(const platform::PString& line);
// The file's colour codes 1..7 to palette indices; other codes stay as they are.
uint8_t MapMarkupColour(uint8_t code);

// Line i of the article as a counted string (its stored characters).
platform::PString LineText(const ViewerState& v, uint16_t i);

// A number in decimal, right-aligned in `width` characters (never cut).
platform::PString NumberText(int32_t value, uint8_t width = 0);

}  // namespace nk96::viewer
