// The lines in view, drawn into the text band: smooth (single pixel rows, the top and bottom
// lines cut) or by whole lines, with or without the colour markup.
#include "reader/viewer/article_window.h"

#include <algorithm>
#include <string>

#include "reader/screen/text_drawing.h"
#include "reader/shell/shell_state.h"

namespace nk96::viewer {

using platform::PString;
using namespace nk96::screen;

namespace {

constexpr uint16_t kPlainColour = 4;
constexpr uint16_t kTextColumn = 11;  // text column c is drawn at byte column c + 10

// Row of line d when it is drawn whole.
uint16_t LineRow(const ViewerState& v, uint16_t d) {
    return static_cast<uint16_t>(v.WindowTop - v.PixelOffset + 14 * (d - v.FirstLine));
}

// Characters first..last of a line, as far as it has them.
PString Run(const PString& line, uint16_t first, uint16_t last) {
    PString s;
    uint16_t end = std::min<uint16_t>(last, line.size());
    for (uint16_t k = first; k <= end; ++k) s += static_cast<char>(line[k]);
    return s;
}

// A view that holds no more lines than the band (an article of at most 27 lines, which can
// never scroll) is drawn whole from the top of the band in smooth mode too. Drawn as a
// scrolled view it would show a gap of one line before its last line and cut that line.
bool ShortView(const ViewerState& v) {
    return v.LastLine - v.FirstLine < v.WindowLines;
}

// The markup scan shared by the whole and the partial drawing: `draw(first column, colour,
// text)` is called for each run of line d from left to right.
template <class DrawRun>
void ScanRuns(const ViewerState& v, uint16_t d, DrawRun draw) {
    PString line = LineText(v, d);
    uint16_t colour = kPlainColour;
    uint16_t start = 1;
    if (v.MarkupCount > 0) {
        // The end marker (entry MarkupCount + 1, line LineCount + 1) stops the scan for every
        // line of the article; the bound keeps it inside the table even so.
        for (uint16_t k = 1; k <= v.MarkupCount + 1u; ++k) {
            const MarkupEntry& e = v.Markup[k];
            if (e.Line > d) break;
            // Columns outside the text area are ignored: column 0 would start its run one cell
            // left of the text area, and a column above 65 has no characters to colour.
            if (e.Line == d && e.Column >= 1 && e.Column <= kLineWidth) {
                if (e.Column > start) draw(start, colour, Run(line, start, e.Column - 1u));
                colour = e.Colour;
                start = e.Column;
            }
        }
    }
    PString rest = Run(line, start, kLineWidth);
    if (rest.size() > 0) draw(start, colour, rest);
}

}  // namespace

void ShowLineCounters(const ViewerState& v) {
    PString blocks("\xDB\xDB\xDB\xDB");
    DrawText(469, 333, 7, blocks);
    DrawText(518, 333, 7, blocks);
    DrawText(469, 333, 4, NumberText(static_cast<int16_t>(v.FirstLine), 4));
    DrawText(518, 333, 4, NumberText(static_cast<int16_t>(v.LastLine), 4));
}

void DrawColouredLine(const ViewerState& v, uint16_t d) {
    uint16_t y = LineRow(v, d);
    ScanRuns(v, d, [&](uint16_t start, uint16_t colour, const PString& text) {
        DrawTextOpaque(static_cast<uint16_t>(start + 10), y, colour, text);
    });
}

void DrawColouredLinePart(const ViewerState& v, uint16_t d, uint8_t part) {
    uint16_t y = static_cast<uint16_t>((part == 1 ? v.WindowBottom : v.WindowTop) - v.PixelOffset);
    ScanRuns(v, d, [&](uint16_t start, uint16_t colour, const PString& text) {
        DrawTextClipped(static_cast<uint16_t>(start + 10), y, part, v.PixelOffset, colour, text);
    });
}

void ClearTextArea(const ViewerState& v) {
    PString blanks(std::string(kLineWidth, ' '));
    for (uint16_t i = 0; i <= v.WindowLines; ++i)
        DrawTextOpaque(kTextColumn, static_cast<uint16_t>(v.WindowTop + 14 * i), 15, blanks);
}

void DrawArticleWindow(ViewerState& v, char step) {
    if (shell::SmoothScroll == 1) {
        if (step == '/') {
            ShowLineCounters(v);
        } else if (step == '+') {
            if (++v.PixelOffset == 15) {
                v.PixelOffset = 1;
                ++v.FirstLine;
                ++v.LastLine;
                ShowLineCounters(v);
            }
        } else if (step == '-') {
            if (--v.PixelOffset == 0) {
                v.PixelOffset = 14;
                --v.FirstLine;
                --v.LastLine;
                ShowLineCounters(v);
            }
        }
    } else {
        if (step == '+') {
            ++v.FirstLine;
            ++v.LastLine;
        } else if (step == '-') {
            --v.FirstLine;
            --v.LastLine;
        }
        ShowLineCounters(v);
    }
    if (v.FirstLine > v.LastLine) return;

    bool colour = shell::ColourMarkup == 1;
    if (shell::SmoothScroll == 1 && ShortView(v)) {
        for (uint16_t d = v.FirstLine;; ++d) {
            uint16_t y = static_cast<uint16_t>(v.WindowTop + 14 * (d - v.FirstLine));
            if (colour) {
                ScanRuns(v, d, [&](uint16_t start, uint16_t c, const PString& text) {
                    DrawTextOpaque(static_cast<uint16_t>(start + 10), y, c, text);
                });
            } else {
                DrawTextOpaque(kTextColumn, y, kPlainColour, LineText(v, d));
            }
            if (d == v.LastLine) break;
        }
        return;
    }
    // Counted with 16-bit numbers up to and including LastLine, which may be 65535.
    for (uint16_t d = v.FirstLine;; ++d) {
        if (shell::SmoothScroll == 1 && d == v.FirstLine) {
            if (colour)
                DrawColouredLinePart(v, d, 2);
            else
                DrawTextClipped(kTextColumn, static_cast<uint16_t>(v.WindowTop - v.PixelOffset), 2,
                                v.PixelOffset, kPlainColour, LineText(v, d));
        } else if (shell::SmoothScroll == 1 && d == v.LastLine) {
            if (colour)
                DrawColouredLinePart(v, d, 1);
            else
                DrawTextClipped(kTextColumn, static_cast<uint16_t>(v.WindowBottom - v.PixelOffset),
                                1, v.PixelOffset, kPlainColour, LineText(v, d));
        } else if (colour) {
            DrawColouredLine(v, d);
        } else {
            DrawTextOpaque(kTextColumn, LineRow(v, d), kPlainColour, LineText(v, d));
        }
        if (d == v.LastLine) break;
    }
}

}  // namespace nk96::viewer
