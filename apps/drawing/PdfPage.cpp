#include "PdfPage.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <utility>

namespace qimdraw {

namespace {

constexpr double kPointsPerMillimetre = 72.0 / 25.4;
// Texts are laid out this many times their font size and scaled down, so
// that no rounding of pango's or cairo's to whole units shows.
constexpr double kLayoutSize = 1000.0;
const char* const kFallbackFamily = "sans-serif";

void SetPen(cairo_t* cr, const Pen& pen) {
    cairo_set_source_rgb(cr, ((pen.Rgb >> 16) & 0xFF) / 255.0, ((pen.Rgb >> 8) & 0xFF) / 255.0,
                         (pen.Rgb & 0xFF) / 255.0);
    cairo_set_line_width(cr, pen.Width);
}

// A thread's fonts: a font map on a fontconfig configuration of its own,
// freed when the thread ends (pango's default map lives, and holds its
// fonts, until the process ends). A font map serves one thread only, and
// loading the configuration costs more than drawing a page. Made with the
// first text, so that a page without texts loads no fonts.
class ThreadFonts {
public:
    ThreadFonts() {
        m_config = FcInitLoadConfigAndFonts();
        m_fontMap = pango_cairo_font_map_new();
        if (m_config) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m_fontMap), m_config);
        m_context = pango_font_map_create_context(m_fontMap);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(m_context, options);
        cairo_font_options_destroy(options);
        pango_context_set_round_glyph_positions(m_context, FALSE);
    }
    ~ThreadFonts() {
        g_object_unref(m_context);
        g_object_unref(m_fontMap);
        if (m_config) FcConfigDestroy(m_config);
    }
    ThreadFonts(const ThreadFonts&) = delete;
    ThreadFonts& operator=(const ThreadFonts&) = delete;

    PangoContext* Context() const { return m_context; }

private:
    FcConfig* m_config = nullptr;
    PangoFontMap* m_fontMap = nullptr;
    PangoContext* m_context = nullptr;
};

PangoContext* FontsOfThisThread() {
    thread_local ThreadFonts s_fonts;
    return s_fonts.Context();
}

}  // namespace

PdfPage::~PdfPage() {
    if (m_recording) cairo_surface_destroy(m_recording);
}

PdfPage::PdfPage(PdfPage&& other) noexcept
    : m_name(std::move(other.m_name)),
      m_width(other.m_width),
      m_height(other.m_height),
      m_recording(std::exchange(other.m_recording, nullptr)) {}

PdfPage& PdfPage::operator=(PdfPage&& other) noexcept {
    if (this == &other) return *this;
    if (m_recording) cairo_surface_destroy(m_recording);
    m_name = std::move(other.m_name);
    m_width = other.m_width;
    m_height = other.m_height;
    m_recording = std::exchange(other.m_recording, nullptr);
    return *this;
}

PdfPageRecorder::~PdfPageRecorder() {
    if (m_cr) cairo_destroy(m_cr);
}

void PdfPageRecorder::BeginSheet(const SheetPage& page) {
    if (m_cr) cairo_destroy(m_cr);
    const kest::Vector3d size = page.Paper.GetSize();
    m_page = PdfPage();
    m_page.m_name = page.Name;
    m_page.m_width = size.X() * kPointsPerMillimetre;
    m_page.m_height = size.Y() * kPointsPerMillimetre;
    const cairo_rectangle_t extents{0, 0, m_page.m_width, m_page.m_height};
    m_page.m_recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    m_cr = cairo_create(m_page.m_recording);
    // Sheet millimetres, Y up, the paper's lower-left corner at the page's.
    cairo_scale(m_cr, kPointsPerMillimetre, -kPointsPerMillimetre);
    cairo_translate(m_cr, -page.Paper.GetMinPoint().X(), -page.Paper.GetMaxPoint().Y());
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_MITER);
}

void PdfPageRecorder::EndSheet() {
    if (!m_cr) return;
    cairo_destroy(m_cr);
    m_cr = nullptr;
}

PdfPage PdfPageRecorder::Take() {
    EndSheet();
    return std::exchange(m_page, PdfPage());
}

void PdfPageRecorder::Line(SheetLayer /*layer*/, const kest::Vector3d& from, const kest::Vector3d& to, const Pen& pen) {
    SetPen(m_cr, pen);
    cairo_new_path(m_cr);
    cairo_move_to(m_cr, from.X(), from.Y());
    cairo_line_to(m_cr, to.X(), to.Y());
    cairo_stroke(m_cr);
}

void PdfPageRecorder::Arc(SheetLayer /*layer*/, const kest::Vector3d& centre, double radius, double startAngle,
                          double sweep, const Pen& pen) {
    SetPen(m_cr, pen);
    cairo_new_path(m_cr);
    // With Y up, cairo's growing angles run anticlockwise on the sheet.
    if (sweep >= 0)
        cairo_arc(m_cr, centre.X(), centre.Y(), radius, startAngle, startAngle + sweep);
    else
        cairo_arc_negative(m_cr, centre.X(), centre.Y(), radius, startAngle, startAngle + sweep);
    cairo_stroke(m_cr);
}

void PdfPageRecorder::Rectangle(SheetLayer /*layer*/, const kest::Box3d& box, const Pen& pen) {
    SetPen(m_cr, pen);
    cairo_new_path(m_cr);
    const kest::Vector3d size = box.GetSize();
    cairo_rectangle(m_cr, box.GetMinPoint().X(), box.GetMinPoint().Y(), size.X(), size.Y());
    cairo_stroke(m_cr);
}

void PdfPageRecorder::BeginClip(const kest::Box3d& box) {
    cairo_save(m_cr);
    cairo_new_path(m_cr);
    const kest::Vector3d size = box.GetSize();
    cairo_rectangle(m_cr, box.GetMinPoint().X(), box.GetMinPoint().Y(), size.X(), size.Y());
    cairo_clip(m_cr);
}

void PdfPageRecorder::EndClip() { cairo_restore(m_cr); }

void PdfPageRecorder::Text(SheetLayer /*layer*/, const SheetText& text) {
    if (text.Content.empty() || text.FontSize <= 0) return;
    cairo_t* cr = m_cr;
    cairo_save(cr);
    PangoLayout* layout = pango_layout_new(FontsOfThisThread());
    PangoFontDescription* font =
        pango_font_description_from_string(text.Family.empty() ? kFallbackFamily : text.Family.c_str());
    pango_font_description_set_family(font, text.Family.empty() ? kFallbackFamily : text.Family.c_str());
    pango_font_description_set_absolute_size(font, kLayoutSize * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text.Content.c_str(), -1);
    // The layout's x along the text's direction, its y down against the text's up.
    cairo_matrix_t placed;
    cairo_matrix_init(&placed, text.Direction.X(), text.Direction.Y(), -text.Up.X(), -text.Up.Y(), text.Baseline.X(),
                      text.Baseline.Y());
    cairo_transform(cr, &placed);
    const double scale = text.FontSize / kLayoutSize;
    cairo_scale(cr, scale, scale);
    // Laid out unstretched: pango would undo a stretch it saw in the matrix.
    pango_cairo_update_layout(cr, layout);
    double stretch = text.Stretch;
    if (text.Family.empty()) {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        const double natural = logical.width / static_cast<double>(PANGO_SCALE) * scale;
        stretch = natural > 0 ? text.Width / natural : 1.0;
    }
    cairo_scale(cr, stretch, 1.0);
    cairo_set_source_rgb(cr, ((text.Rgb >> 16) & 0xFF) / 255.0, ((text.Rgb >> 8) & 0xFF) / 255.0,
                         (text.Rgb & 0xFF) / 255.0);
    cairo_move_to(cr, 0, -pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE));
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    cairo_restore(cr);
}

}  // namespace qimdraw
