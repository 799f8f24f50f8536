/*
 * Draws sheets straight into one PDF held in memory, using cairo for lines and pango for texts.
 * The first BeginSheet creates the surface, the drawing context and the fonts; later sheets reuse
 * them with a new page size. Each sheet runs from BeginSheet through the drawing calls to
 * EndSheet, and Finish comes last to close the PDF and hand over its bytes. The drawing calls need
 * the context that BeginSheet makes, and they work in sheet millimetres because it sets the
 * matrix.
 */
#include "PdfPainter.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

namespace qimdraw {

namespace {

// A PDF point is 1/72 inch, so 210 mm becomes about 595.3 points.
constexpr double kPointsPerMillimetre = 72.0 / 25.4;
// Texts are laid out this many times their font size and scaled down, so
// that no rounding of pango's or cairo's to whole units shows.
constexpr double kLayoutSize = 1000.0;
const char* const kFallbackFamily = "sans-serif";

// Cairo calls this whenever it has output ready; closure is the State's Bytes.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Rgb holds red in the high byte of three: 0xFF8000 gives 1, 0.502 and 0. The width is in user
// units, which are millimetres under the sheet's matrix.
void SetPen(cairo_t* cr, const Pen& pen) {
    cairo_set_source_rgb(cr, ((pen.Rgb >> 16) & 0xFF) / 255.0, ((pen.Rgb >> 8) & 0xFF) / 255.0,
                         (pen.Rgb & 0xFF) / 255.0);
    cairo_set_line_width(cr, pen.Width);
}

}  // namespace

// The painter's own fonts: a font map on a fontconfig configuration of its
// own, freed with the painter (pango's default map lives, and holds its
// fonts, until the process ends) and used by one thread only.
struct PdfPainter::State {
    std::string Title;
    // The surface keeps this string's address while it writes, so the string must stay in place
    // until the surface is gone.
    std::string Bytes;
    cairo_surface_t* Surface = nullptr;
    cairo_t* Cr = nullptr;
    int Pages = 0;
    FcConfig* Config = nullptr;
    PangoFontMap* FontMap = nullptr;
    PangoContext* Context = nullptr;

    // With the first page: a set without pages loads no fonts.
    void LoadFonts() {
        Config = FcInitLoadConfigAndFonts();
        FontMap = pango_cairo_font_map_new();
        if (Config) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(FontMap), Config);
        Context = pango_font_map_create_context(FontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(Context, options);
        cairo_font_options_destroy(options);
        // Rounded glyph positions would make the spacing differ from the fonts' true advances.
        pango_context_set_round_glyph_positions(Context, FALSE);
    }
    // Without Finish the surface is still open here, and destroying it may write to Bytes, which
    // as a member outlives this body. After Finish both cairo pointers are null and are skipped.
    ~State() {
        if (Cr) cairo_destroy(Cr);
        if (Surface) cairo_surface_destroy(Surface);
        if (Context) g_object_unref(Context);
        if (FontMap) g_object_unref(FontMap);
        if (Config) FcConfigDestroy(Config);
    }
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
};

PdfPainter::PdfPainter(const std::string& title) : m_state(std::make_unique<State>()) { m_state->Title = title; }

PdfPainter::~PdfPainter() = default;

void PdfPainter::BeginSheet(const SheetPage& page) {
    State& s = *m_state;
    const kest::Vector3d size = page.Paper.GetSize();
    const double width = size.X() * kPointsPerMillimetre;
    const double height = size.Y() * kPointsPerMillimetre;
    if (!s.Surface) {
        s.Surface = cairo_pdf_surface_create_for_stream(&Append, &s.Bytes, width, height);
        cairo_pdf_surface_set_metadata(s.Surface, CAIRO_PDF_METADATA_TITLE, s.Title.c_str());
        cairo_pdf_surface_set_metadata(s.Surface, CAIRO_PDF_METADATA_CREATOR, "qim-sheet");
        s.Cr = cairo_create(s.Surface);
        s.LoadFonts();
    }
    // Cairo wants the size before anything is drawn on the page. The first page merely repeats the
    // size its surface was made with.
    cairo_pdf_surface_set_size(s.Surface, width, height);
    ++s.Pages;
    // Outline targets count pages from 1, hence the increment before this line.
    const std::string target = "page=" + std::to_string(s.Pages);
    cairo_pdf_surface_add_outline(s.Surface, CAIRO_PDF_OUTLINE_ROOT, page.Name.c_str(), target.c_str(),
                                  CAIRO_PDF_OUTLINE_FLAG_OPEN);
    // Sheet millimetres, Y up, the paper's lower-left corner at the page's.
    cairo_identity_matrix(s.Cr);
    // The matrix was reset above because one context serves all pages and the scales would
    // otherwise multiply. For paper from (0, 0) to (420, 297), the corner (0, 297) lands at the
    // page's top left and (0, 0) at 841.9 points down, its bottom.
    cairo_scale(s.Cr, kPointsPerMillimetre, -kPointsPerMillimetre);
    cairo_translate(s.Cr, -page.Paper.GetMinPoint().X(), -page.Paper.GetMaxPoint().Y());
    cairo_set_line_cap(s.Cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(s.Cr, CAIRO_LINE_JOIN_MITER);
}

// Emits the page and leaves the context ready for the next BeginSheet.
void PdfPainter::EndSheet() { cairo_show_page(m_state->Cr); }

void PdfPainter::Line(SheetLayer /*layer*/, const kest::Vector3d& from, const kest::Vector3d& to, const Pen& pen) {
    cairo_t* cr = m_state->Cr;
    SetPen(cr, pen);
    // Drops any path left over, so that only this line is stroked.
    cairo_new_path(cr);
    cairo_move_to(cr, from.X(), from.Y());
    cairo_line_to(cr, to.X(), to.Y());
    cairo_stroke(cr);
}

void PdfPainter::Arc(SheetLayer /*layer*/, const kest::Vector3d& centre, double radius, double startAngle, double sweep,
                     const Pen& pen) {
    cairo_t* cr = m_state->Cr;
    SetPen(cr, pen);
    cairo_new_path(cr);
    // With Y up, cairo's growing angles run anticlockwise on the sheet.
    if (sweep >= 0)
        cairo_arc(cr, centre.X(), centre.Y(), radius, startAngle, startAngle + sweep);
    else
        cairo_arc_negative(cr, centre.X(), centre.Y(), radius, startAngle, startAngle + sweep);
    cairo_stroke(cr);
}

void PdfPainter::Rectangle(SheetLayer /*layer*/, const kest::Box3d& box, const Pen& pen) {
    cairo_t* cr = m_state->Cr;
    SetPen(cr, pen);
    cairo_new_path(cr);
    const kest::Vector3d size = box.GetSize();
    cairo_rectangle(cr, box.GetMinPoint().X(), box.GetMinPoint().Y(), size.X(), size.Y());
    cairo_stroke(cr);
}

// Saves the state that EndClip restores, so the two must be paired within a sheet. A clip begun
// inside another narrows it to their common area.
void PdfPainter::BeginClip(const kest::Box3d& box) {
    cairo_t* cr = m_state->Cr;
    cairo_save(cr);
    cairo_new_path(cr);
    const kest::Vector3d size = box.GetSize();
    cairo_rectangle(cr, box.GetMinPoint().X(), box.GetMinPoint().Y(), size.X(), size.Y());
    cairo_clip(cr);
}

void PdfPainter::EndClip() { cairo_restore(m_state->Cr); }

// Places one text by its baseline point, direction and up vector. The steps build on each other:
// place, scale to the font size, lay out, stretch along the baseline, draw. The save and restore
// around them keep the sheet's matrix for the next call.
void PdfPainter::Text(SheetLayer /*layer*/, const SheetText& text) {
    if (text.Content.empty() || text.FontSize <= 0) return;
    cairo_t* cr = m_state->Cr;
    cairo_save(cr);
    PangoLayout* layout = pango_layout_new(m_state->Context);
    PangoFontDescription* font =
        pango_font_description_from_string(text.Family.empty() ? kFallbackFamily : text.Family.c_str());
    // Parsing can take trailing words such as "Bold" for a style and cut them from the family, so
    // the full name is set again.
    pango_font_description_set_family(font, text.Family.empty() ? kFallbackFamily : text.Family.c_str());
    pango_font_description_set_absolute_size(font, kLayoutSize * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.Content.c_str(), -1);
    // The layout's x along the text's direction, its y down against the text's up.
    cairo_matrix_t placed;
    // Maps (1, 0) to the direction, (0, 1) to the reverse of up, and the origin to the baseline
    // point.
    cairo_matrix_init(&placed, text.Direction.X(), text.Direction.Y(), -text.Up.X(), -text.Up.Y(), text.Baseline.X(),
                      text.Baseline.Y());
    cairo_transform(cr, &placed);
    // A font size of 3.5 gives 0.0035, which brings the 1000-unit layout back to 3.5.
    const double scale = text.FontSize / kLayoutSize;
    cairo_scale(cr, scale, scale);
    // Laid out unstretched: pango would undo a stretch it saw in the matrix.
    pango_cairo_update_layout(cr, layout);
    double stretch = text.Stretch;
    // The fallback font's widths differ from those of the font the text was measured with, so it
    // is fitted to the given width: a natural 40 against a wanted 50 stretches by 1.25. A text
    // with no natural width keeps 1.
    if (text.Family.empty()) {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        const double natural = logical.width / static_cast<double>(PANGO_SCALE) * scale;
        stretch = natural > 0 ? text.Width / natural : 1.0;
    }
    cairo_scale(cr, stretch, 1.0);
    cairo_set_source_rgb(cr, ((text.Rgb >> 16) & 0xFF) / 255.0, ((text.Rgb >> 8) & 0xFF) / 255.0,
                         (text.Rgb & 0xFF) / 255.0);
    // Pango draws from the layout's top left corner, so the start is raised by the first line's
    // baseline distance to put that baseline at y 0.
    cairo_move_to(cr, 0, -pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE));
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_restore(cr);
}

// On failure reason is filled and pdf stays as it was.
bool PdfPainter::Finish(std::string& pdf, std::string& reason) {
    State& s = *m_state;
    if (!s.Surface) {
        reason = "there is no sheet to draw";
        return false;
    }
    cairo_destroy(s.Cr);
    s.Cr = nullptr;
    // Finishing writes the rest of the PDF into Bytes, so it must come before the bytes are moved
    // out. The status is read next, while the surface still exists, and so covers errors from this
    // last write.
    cairo_surface_finish(s.Surface);
    const cairo_status_t status = cairo_surface_status(s.Surface);
    cairo_surface_destroy(s.Surface);
    s.Surface = nullptr;
    if (status != CAIRO_STATUS_SUCCESS) {
        reason = cairo_status_to_string(status);
        return false;
    }
    pdf = std::move(s.Bytes);
    return true;
}

}  // namespace qimdraw
