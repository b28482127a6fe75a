// The PDF form of a printout, drawn with cairo: A4 pages of 66 lines of 80 columns in DejaVu
// Sans Mono (a monospaced font with every character of code page 437), found through
// fontconfig. cairo embeds the font's used glyphs with their Unicode text, so the printout can
// be searched and copied from.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <memory>
#include <string>

#include "platform/core/cp437.h"
#include "platform/dos/printer.h"

namespace dos {
namespace {

constexpr double kPageWidth = 595.276;  // A4, in points
constexpr double kPageHeight = 841.89;
// Six lines an inch would be 12 points; 11 points leave room for the header and margins.
constexpr double kLinePitch = 11.0;
constexpr double kTop = 40.0;             // top of the header line
constexpr double kBodyTop = kTop + 20.0;  // top of the first printed line

// The font, looked up once: DejaVu Sans Mono, or fontconfig's nearest monospaced font.
cairo_font_face_t* printerFont() {
    static cairo_font_face_t* face = [] {
        FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans Mono"));
        cairo_font_face_t* found = nullptr;
        if (want) {
            FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>("monospace"));
            FcConfigSubstitute(nullptr, want, FcMatchPattern);
            FcDefaultSubstitute(want);
            FcResult result = FcResultNoMatch;
            if (FcPattern* match = FcFontMatch(nullptr, want, &result)) {
                found = cairo_ft_font_face_create_for_pattern(match);
                FcPatternDestroy(match);
            }
            FcPatternDestroy(want);
        }
        if (!found || cairo_font_face_status(found) != CAIRO_STATUS_SUCCESS)
            found = cairo_toy_font_face_create("monospace", CAIRO_FONT_SLANT_NORMAL,
                                               CAIRO_FONT_WEIGHT_NORMAL);
        return found;
    }();
    return face;
}

cairo_status_t writeBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::FILE*>(closure);
    return std::fwrite(data, 1, length, out) == length ? CAIRO_STATUS_SUCCESS
                                                       : CAIRO_STATUS_WRITE_ERROR;
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

}  // namespace

std::string writePdfDocument(std::FILE* out, const std::vector<PrintedJob>& jobs) {
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_pdf_surface_create_for_stream(writeBytes, out, kPageWidth, kPageHeight));
    cairo_surface_t* s = surface.get();
    cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATOR, "Quelltakt 96");
    if (!jobs.empty() && !jobs.front().title.empty())
        cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_TITLE, jobs.front().title.c_str());
    {
        std::unique_ptr<cairo_t, ContextDeleter> context(cairo_create(s));
        cairo_t* cr = context.get();
        cairo_set_font_face(cr, printerFont());
        // The font size that makes a line exactly as high as the font: box-drawing characters
        // then join from line to line, as on the screen.
        cairo_font_extents_t fe;
        cairo_set_font_size(cr, 1.0);
        cairo_font_extents(cr, &fe);
        double height = fe.ascent + fe.descent;
        cairo_set_font_size(cr, height > 0 ? kLinePitch / height : kLinePitch);
        cairo_font_extents(cr, &fe);
        cairo_text_extents_t te;
        cairo_text_extents(cr, "M", &te);
        const double column = te.x_advance;
        const double left = (kPageWidth - kPrinterColumns * column) / 2;
        const double right = left + kPrinterColumns * column;
        cairo_set_source_rgb(cr, 0, 0, 0);
        int page = 0;
        for (const PrintedJob& job : jobs) {
            if (!job.title.empty()) {
                std::string link = "page=" + std::to_string(page + 1);
                cairo_pdf_surface_add_outline(s, CAIRO_PDF_OUTLINE_ROOT, job.title.c_str(),
                                              link.c_str(), CAIRO_PDF_OUTLINE_FLAG_OPEN);
            }
            const size_t pages = job.pages.size();
            for (size_t p = 0; p < pages; ++p, ++page) {
                // The header: the title on the left, the page of the job on the right, a rule.
                cairo_move_to(cr, left, kTop + fe.ascent);
                cairo_show_text(cr, job.title.c_str());
                std::string number = std::to_string(p + 1) + "/" + std::to_string(pages);
                cairo_text_extents(cr, number.c_str(), &te);
                cairo_move_to(cr, right - te.x_advance, kTop + fe.ascent);
                cairo_show_text(cr, number.c_str());
                cairo_set_line_width(cr, 0.5);
                cairo_move_to(cr, left, kTop + kLinePitch + 3);
                cairo_line_to(cr, right, kTop + kLinePitch + 3);
                cairo_stroke(cr);
                double y = kBodyTop + fe.ascent;
                for (const std::string& line : job.pages[p]) {
                    if (!line.empty()) {
                        cairo_move_to(cr, left, y);
                        cairo_show_text(cr, platform::cp437::toUtf8(line).c_str());
                    }
                    y += kLinePitch;
                }
                cairo_show_page(cr);
            }
        }
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
            return cairo_status_to_string(cairo_status(cr));
    }
    cairo_surface_finish(s);
    cairo_status_t status = cairo_surface_status(s);
    return status == CAIRO_STATUS_SUCCESS ? std::string() : cairo_status_to_string(status);
}

}  // namespace dos
