// Loading an article: unscramble it, read the markup header and the text lines, empty the
// scratch file, open the text window and label it.
#include "reader/viewer/article_loader.h"

#include <algorithm>
#include <new>
#include <string>

#include "platform/core/cp437.h"
#include "platform/dos/dos_system.h"
#include "platform/gfx/graph.h"
#include "reader/screen/mouse_cursor.h"
#include "reader/screen/text_drawing.h"
#include "reader/shell/data_files.h"
#include "reader/shell/screen_effects.h"
#include "reader/shell/shell_state.h"

namespace nk96::viewer {

using platform::PString;
using namespace nk96::screen;

static_assert(sizeof(LineBlock) == kLineBlockSize);

constexpr uint32_t kLowMemory = 1000;  // what reading leaves free besides the window buffers

namespace {

// A markup number: blanks, an optional sign, then decimal digits or "$" and hex digits, and
// nothing after them. Anything else, and a value beyond 32 bits, gives 0.
int32_t MarkupNumber(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    bool hex = i < s.size() && s[i] == '$';
    if (hex) ++i;
    if (i == s.size()) return 0;
    uint64_t value = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return 0;
        }
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        if (value > 0xFFFFFFFFull) return 0;
    }
    // Decimal numbers must fit a signed 32-bit value; hexadecimal ones may use all 32 bits.
    if (!hex && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
    uint32_t bits = static_cast<uint32_t>(value);
    if (negative) bits = 0u - bits;
    return static_cast<int32_t>(bits);
}

// The text before the first "/", cut to `limit` characters, and the line after that "/"; without
// a "/" the field is empty and the line stays whole.
std::string_view TakeField(std::string_view& rest, size_t limit) {
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return {};
    std::string_view field = rest.substr(0, std::min(slash, limit));
    rest.remove_prefix(slash + 1);
    return field;
}

void PutLine(LineBlock& block, const PString& text) {
    block.raw[0] = text.size();
    for (uint8_t i = 1; i <= text.size(); ++i) block.raw[i] = text[i];
}

}  // namespace

PString NumberText(int32_t value, uint8_t width) {
    std::string digits = std::to_string(value);
    if (digits.size() < width) digits.insert(0, width - digits.size(), ' ');
    return PString(digits);
}

MarkupEntry ParseMarkupLine(const PString& line) {
    std::string_view rest = line.view();
    std::string_view a = TakeField(rest, 4);
    std::string_view b = TakeField(rest, 4);
    MarkupEntry e{};
    e.Column = static_cast<uint8_t>(MarkupNumber(a));
    e.Line = static_cast<uint16_t>(MarkupNumber(b));
    e.Colour = static_cast<uint8_t>(MarkupNumber(rest));
    return e;
}

uint8_t MapMarkupColour(uint8_t code) {
    switch (code) {
        case 5:
            return 14;
        case 7:
            return 15;
        default:
            return code;  // 1..4 and 6 are their own colour indices
    }
}

PString LineText(const ViewerState& v, uint16_t i) {
    PString s;
    const LineBlock* block = v.Lines[i];
    s.setSize(block->raw[0]);
    for (uint8_t k = 1; k <= block->raw[0]; ++k) s[k] = block->raw[k];
    return s;
}

void DrawStatusSymbols(const ViewerState& v) {
    uint16_t w = v.WindowLines;
    uint16_t n = static_cast<uint16_t>(v.LineCount);
    DrawText(15, 380, (w == 27 || w == n) ? 8 : 15, PString("\x18"));
    DrawText(15, 400, (w == 1 || w == n) ? 8 : 15, PString("\x19"));
    DrawText(15, 440, shell::ColourMarkup == 1 ? 15 : 8, PString("F"));
    DrawText(30, 440, shell::SmoothScroll == 1 ? 15 : 8, PString("Z"));
    // In the colour the window opening left behind.
    gfx::rectangle(10, 370, 28, 424);
    gfx::rectangle(10, 435, 42, 459);
}

bool LoadArticle(ViewerState& v) {
    CursorOff();
    bool stop = false;
    bool headerDone = false;
    v.LineCount = 0;
    v.FirstLine = 0;
    v.LastLine = 0;
    v.MarkupCount = 0;
    if (MousePresent) CursorEnabled = 0;

    shell::DecodeDataFile(PString("data\\NK96_") + NumberText(v.ArticleNumber) + PString(".NKT"),
                          shell::DataKey);
    dos::assign(v.ArticleFile, shell::ScratchFile);
    {
        dos::IoCheckOff unchecked;
        dos::reset(v.ArticleFile);
        if (dos::ioResult() != 0) {
            CursorOn(MouseX, MouseY);
            return false;
        }
    }

    PString line;
    while (!dos::eof(v.ArticleFile) && v.LineCount < kMaxLines && !stop) {
        if (!headerDone) {
            dos::readLn(v.ArticleFile, line, 255);
            if (line.view() == "EOC") {
                headerDone = true;
            } else if (v.MarkupCount < 255) {
                // The count is a byte: markup lines after the 255th are read and ignored, so
                // the table's end marker can never land on an entry in use.
                ++v.MarkupCount;
                v.Markup[v.MarkupCount] = ParseMarkupLine(line);
            }
        } else {
            ++v.LineCount;
            LineBlock* block = new (dos::allocate(kLineBlockSize)) LineBlock{};
            v.Lines[static_cast<uint16_t>(v.LineCount)] = block;
            // The original stopped at 1000 bytes free and then ran out of memory for the text
            // window's buffers; the reading stops early enough for the window to open.
            if (dos::maxAvail() <= kLowMemory + shell::kTextWindowMemory) {
                PutLine(*block,
                        platform::cp437::P(
                            "Nicht genug Speicher für Resttext!!!Mehr Speicher besorgen...   "));
                stop = true;
            } else {
                dos::readLn(v.ArticleFile, line, kLineWidth);
                PutLine(*block, line);
                for (uint8_t k = static_cast<uint8_t>(line.size() + 1); k <= kLineWidth; ++k)
                    block->raw[k] = ' ';
                block->raw[0] = kLineWidth;
            }
        }
    }
    dos::close(v.ArticleFile);

    // The unscrambled article does not stay on the disk.
    dos::assign(v.TruncationFile, shell::ScratchFile);
    dos::rewrite(v.TruncationFile, 1);
    dos::close(v.TruncationFile);

    for (uint16_t k = 1; k <= v.MarkupCount; ++k)
        v.Markup[k].Colour = MapMarkupColour(v.Markup[k].Colour);
    v.Markup[v.MarkupCount + 1u].Line = static_cast<uint16_t>(v.LineCount + 1);

    for (int k = 0; k < 2; ++k) {
        const shell::EdgePatch& patch = shell::EdgePatches[k];
        if (patch.Image != nullptr)
            gfx::putImage(k == 0 ? 63 : 625, 478, std::span<const uint8_t>(patch.Image, patch.Size),
                          gfx::CopyPut);
    }
    shell::OpenTextWindow();

    DrawText(25, 333, 1, v.Title);
    DrawText(582, 333, 4, NumberText(v.LineCount, 4));
    DrawText(469, 333, 4, PString("     -      /"));

    v.WindowLines = 27;
    if (v.LineCount < 28) v.WindowLines = static_cast<uint16_t>(v.LineCount);
    v.WindowTop = static_cast<uint16_t>((440 - 14 * v.WindowLines) / 2 + 350);
    v.WindowBottom = static_cast<uint16_t>(v.WindowTop + 14 * v.WindowLines);

    v.HeightText = NumberText(v.WindowLines + 1);
    DrawTextOpaque(5, 390, 15, v.HeightText);
    DrawStatusSymbols(v);

    if (MousePresent) CursorEnabled = 1;
    CursorOn(MouseX, MouseY);
    v.PixelOffset = 14;
    return true;
}

}  // namespace nk96::viewer
