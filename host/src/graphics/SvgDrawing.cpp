// A view's graphics as SVG: curves as paths, texts at their boxes, graphics
// styles as stroke colour and width, viewport borders and the paper border.
#include "kest/SvgDrawing.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "graphics/TextFrame.h"
#include "kest/Curve3d.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/DrawingLayout.h"
#include "kest/GraphicsStyle.h"
#include "kest/GraphicsText.h"
#include "kest/ModelView.h"
#include "kest/StringUtil.h"
#include "kest/ViewGraphics.h"
#include "kest/ViewportPlacement.h"

namespace kest {

namespace {

constexpr const char* kCjkFonts = "SimHei, Noto Sans CJK SC, WenQuanYi Zen Hei, sans-serif";
constexpr double kDefaultLineWidth = 0.25;
constexpr double kPaperLineWidth = 0.5;

// As printf's "%.6g" in the C locale, whatever the process's locale, and
// without printf's cost (most of a picture's bytes are numbers).
std::string Number(double value) {
    if (std::fabs(value) < 1e-9) value = 0.0;
    char text[64];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, written.ptr);
}

// A sheet point in picture coordinates.
std::string Point(const Vector3d& p) { return Number(p.X()) + " " + Number(-p.Y()); }

// As "#%06x".
std::string Color(uint32_t rgb) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "#000000";
    for (int i = 6; i >= 1; --i, rgb >>= 4) text[i] = kDigits[rgb & 0xFu];
    return text;
}

struct Stroke {
    uint32_t Rgb = 0;
    double Width = kDefaultLineWidth;
};

bool Overlaps(const Box3d& a, const Box3d& b) {
    return !a.IsEmpty() && !b.IsEmpty() && a.GetMinPoint().X() <= b.GetMaxPoint().X() &&
           b.GetMinPoint().X() <= a.GetMaxPoint().X() && a.GetMinPoint().Y() <= b.GetMaxPoint().Y() &&
           b.GetMinPoint().Y() <= a.GetMaxPoint().Y();
}

class Writer {
public:
    explicit Writer(IDocument* document) : m_document(document) {}
    // Model graphics shown through a viewport: placed and scaled onto the
    // sheet, what lies wholly outside its box left out. Line weights are
    // paper's, so they are not scaled.
    Writer(IDocument* document, const ViewportPlacement& placement) : m_document(document), m_place(&placement) {}

    void Shape(const IGraphicsElementShape& shape, const Stroke& inherited) {
        const Stroke stroke = StyleOf(shape, inherited);
        for (size_t i = 0; i < shape.GetChildCount(); ++i) Node(*shape.GetChild(i), stroke);
    }

    // One element's graphics in a group of its own.
    void Element(const ElementId& element, const IGraphicsElementShape& shape, const Stroke& inherited) {
        Out += "<g data-element=\"" + std::to_string(element.AsInt64()) + "\">\n";
        Shape(shape, inherited);
        Out += "</g>\n";
    }

    std::string Out;

private:
    Stroke StyleOf(const IGraphicsNode& node, const Stroke& inherited) {
        const ElementId id = node.GetGraphicsStyleId();
        if (!m_document || !id.IsValid()) return inherited;
        const std::optional<Stroke>& stroke = StyleStroke(id);
        return stroke ? *stroke : inherited;
    }

    // A document holds few styles and a picture uses them over and over:
    // each is looked up in the document once a picture, not once a node.
    const std::optional<Stroke>& StyleStroke(const ElementId& id) {
        const auto [at, added] = m_styles.try_emplace(id.AsInt64());
        if (!added) return at->second;
        if (const auto* style = ObjectCast<IGraphicsStyle>(m_document->GetElement(id)))
            at->second =
                Stroke{style->GetColor(), style->GetLineWidth() > 0 ? style->GetLineWidth() : kDefaultLineWidth};
        return at->second;
    }

    void Node(const IGraphicsNode& node, const Stroke& inherited) {
        if (const auto* shape = ObjectCast<IGraphicsElementShape>(&node)) return Shape(*shape, inherited);
        const Stroke stroke = StyleOf(node, inherited);
        if (const auto* curve = ObjectCast<IGraphicsCurve3d>(&node)) return Curve(curve->GetCurve(), stroke);
        if (const auto* rich = ObjectCast<IGraphicsRichText>(&node))
            return Text(node, rich->GetText(), rich->GetFont(), "rich", stroke);
        if (const auto* text = ObjectCast<IGraphicsText>(&node))
            return Text(node, text->GetContent(), text->GetFont(), "text", stroke);
    }

    static std::string StrokeAttributes(const Stroke& stroke) {
        return " fill=\"none\" stroke=\"" + Color(stroke.Rgb) + "\" stroke-width=\"" + Number(stroke.Width) + "\"";
    }

    void Curve(const ICurve3d& curve, const Stroke& stroke) {
        if (const auto* arc = dynamic_cast<const IArc3d*>(&curve)) return Arc(*arc, stroke);
        if (!Shown(curve.GetBox())) return;
        Out += "<path class=\"line\" d=\"M " + P(curve.GetStartPoint()) + " L " + P(curve.GetEndPoint()) + "\"" +
               StrokeAttributes(stroke) + "/>\n";
    }

    // The arc's own frame is read back from its points at 0 and a quarter turn.
    void Arc(const IArc3d& arc, const Stroke& stroke) {
        const double r = arc.GetRadius();
        if (r <= 0 || !Shown(arc.GetBox())) return;
        const Vector3d c = arc.GetCenter();
        const Vector3d xDir = (arc.PointAt(0) - c) * (1.0 / r);
        const Vector3d yDir = (arc.PointAt(Constants::MATH_PI / 2) - c) * (1.0 / r);
        const auto angleOf = [&](const Vector3d& p) { return std::atan2((p - c).Dot(yDir), (p - c).Dot(xDir)); };
        const double a0 = angleOf(arc.GetStartPoint());
        double span = std::remainder(angleOf(arc.GetEndPoint()) - a0, 2 * Constants::MATH_PI);
        if (span < 0) span += 2 * Constants::MATH_PI;
        // Anticlockwise in the arc's frame when it passes the middle of that way round.
        bool anticlockwise = arc.ContainsAngle(a0 + span / 2);
        if (!anticlockwise) span = 2 * Constants::MATH_PI - span;
        if (span < 1e-9) span = 2 * Constants::MATH_PI;
        // The picture shows the sheet as it is, so anticlockwise on the sheet
        // is anticlockwise on screen; with Y down that is the decreasing
        // angles of SVG: sweep flag 0.
        const bool frameUp = xDir.Cross(yDir).Z() >= 0;
        const int sweep = (anticlockwise == frameUp) ? 0 : 1;
        const double direction = anticlockwise ? 1.0 : -1.0;
        std::string d = "M " + P(arc.GetStartPoint());
        // A full turn is two halves: one SVG arc cannot start and end at one point.
        const int pieces = span > Constants::MATH_PI + 1e-9 ? 2 : 1;
        for (int i = 1; i <= pieces; ++i) {
            const double piece = span / pieces;
            const Vector3d end = arc.PointAt(a0 + direction * piece * i);
            d += " A " + Number(r * Scale()) + " " + Number(r * Scale()) + " 0 0 " + std::to_string(sweep) + " " +
                 P(end);
        }
        Out += "<path class=\"arc\" d=\"" + d + "\"" + StrokeAttributes(stroke) + "/>\n";
    }

    // A text in the font it was measured with, its glyph box filling its
    // measured box: the font size and baseline follow from the font's ascent
    // and descent, and a scale along the text's direction stretches the
    // font's own advances to the measured width, whatever the viewer.
    void Text(const IGraphicsNode& node, const std::wstring& content, const std::wstring& font, const char* kind,
              const Stroke& stroke) {
        TextFrame frame;
        if (!TextFrameOf(node, frame)) return;
        // The node's box is its frame's: measured once.
        const Box3d box = frame.Box();
        if (!Shown(box)) return;
        frame = Placed(frame);
        const TextMetric::Drawing drawing = TextMetric::DrawingOf(font);
        if (drawing.Family.empty()) return FixedMetricText(node, box, content, font, frame, kind, stroke);
        const double natural = TextMetric::TextWidth(content, frame.Height, 1.0, font);
        const double scale = natural > 0 ? frame.Width / natural : 1.0;
        const Vector3d baseline = frame.Origin + frame.Up * ((1.0 - drawing.AscentPerHeight) * frame.Height);
        // Text x runs along the direction, text y down against the text's up; Y turns down in the picture.
        const std::string matrix = Number(frame.Direction.X() * scale) + " " + Number(-frame.Direction.Y() * scale) +
                                   " " + Number(-frame.Up.X()) + " " + Number(frame.Up.Y()) + " " + Point(baseline);
        Out += std::string("<text class=\"") + kind + "\"" + NodeAttributes(node, box) + " transform=\"matrix(" +
               matrix + ")\" font-size=\"" + Number(drawing.FontSizePerHeight * frame.Height) + "\" font-family=\"" +
               SvgDrawing::EscapeXml(drawing.Family) + "\" xml:space=\"preserve\" fill=\"" + Color(stroke.Rgb) + "\">" +
               SvgDrawing::EscapeXml(ToUtf8(content)) + "</text>\n";
    }

    // Without a font file: at the box's lower-left corner, as high as the
    // text height, fitted to the measured width by the viewer.
    void FixedMetricText(const IGraphicsNode& node, const Box3d& nodeBox, const std::wstring& content,
                         const std::wstring& font, const TextFrame& frame, const char* kind, const Stroke& stroke) {
        bool wide = false;
        for (wchar_t ch : content + font) wide = wide || TextMetric::IsWideCharacter(ch);
        std::string family = font.empty() ? "" : SvgDrawing::EscapeXml(ToUtf8(font)) + ", ";
        family += wide ? kCjkFonts : "sans-serif";
        const Box3d box = Placed(nodeBox);
        Out += std::string("<text class=\"") + kind + "\"" + NodeAttributes(node, nodeBox) + " x=\"" +
               Number(box.GetMinPoint().X()) + "\" y=\"" + Number(-box.GetMinPoint().Y()) + "\" font-size=\"" +
               Number(frame.Height) + "\" textLength=\"" + Number(frame.Width) +
               "\" lengthAdjust=\"spacingAndGlyphs\" font-family=\"" + family + "\" fill=\"" + Color(stroke.Rgb) +
               "\">" + SvgDrawing::EscapeXml(ToUtf8(content)) + "</text>\n";
    }

    // The node's id, and its measured box (x y width height in the picture) for checks of what viewers draw.
    std::string NodeAttributes(const IGraphicsNode& node, const Box3d& nodeBox) const {
        std::string out;
        if (node.GetId().IsValid()) out += " data-node=\"" + std::to_string(node.GetId().AsInt()) + "\"";
        const Box3d box = Placed(nodeBox);
        const Vector3d& lo = box.GetMinPoint();
        const Vector3d& hi = box.GetMaxPoint();
        return out + " data-box=\"" + Number(lo.X()) + " " + Number(-hi.Y()) + " " + Number(hi.X() - lo.X()) + " " +
               Number(hi.Y() - lo.Y()) + "\"";
    }

    double Scale() const { return m_place ? m_place->Scale : 1.0; }
    std::string P(const Vector3d& p) const { return Point(m_place ? m_place->ToSheet(p) : p); }
    Box3d Placed(const Box3d& box) const { return m_place ? m_place->ToSheet(box) : box; }
    TextFrame Placed(TextFrame frame) const {
        if (!m_place) return frame;
        frame.Origin = m_place->ToSheet(frame.Origin);
        frame.Width *= m_place->Scale;
        frame.Height *= m_place->Scale;
        return frame;
    }
    bool Shown(const Box3d& box) const { return !m_place || Overlaps(m_place->ToSheet(box), m_place->Clip); }

    IDocument* m_document;
    const ViewportPlacement* m_place = nullptr;
    std::unordered_map<int64_t, std::optional<Stroke>> m_styles;
};

std::string Rect(const Box3d& box, const char* kind, const Stroke& stroke) {
    const Vector3d& lo = box.GetMinPoint();
    const Vector3d& hi = box.GetMaxPoint();
    return std::string("<rect class=\"") + kind + "\" x=\"" + Number(lo.X()) + "\" y=\"" + Number(-hi.Y()) +
           "\" width=\"" + Number(hi.X() - lo.X()) + "\" height=\"" + Number(hi.Y() - lo.Y()) +
           "\" fill=\"none\" stroke=\"" + Color(stroke.Rgb) + "\" stroke-width=\"" + Number(stroke.Width) + "\"/>\n";
}

Stroke NamedStroke(IDocument* document, const wchar_t* name) {
    IGraphicsStyleManager* styles = document ? IGraphicsStyleManager::Get(document) : nullptr;
    if (!styles) return {};
    const auto* style = ObjectCast<IGraphicsStyle>(document->GetElement(styles->GetGraphicsStyleIdByName(name)));
    if (!style) return {};
    return {style->GetColor(), style->GetLineWidth() > 0 ? style->GetLineWidth() : kDefaultLineWidth};
}

}  // namespace

std::string SvgDrawing::EscapeXml(const std::string& text) {
    // Decoded, so that what XML does not allow can be told apart: bytes that
    // are not UTF-8, control characters, NUL, surrogates, U+FFFE and U+FFFF.
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t ch : StringUtil::DecodeUtf8(text)) {
        const auto c = static_cast<uint32_t>(ch);
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c < 0xD800) ||
                             (c >= 0xE000 && c < 0xFFFE) || (c >= 0x10000 && c <= 0x10FFFF);
        const wchar_t shown = allowed ? ch : L'\xFFFD';
        switch (shown) {
            case L'&': out += L"&amp;"; break;
            case L'<': out += L"&lt;"; break;
            case L'>': out += L"&gt;"; break;
            case L'"': out += L"&quot;"; break;
            case L'\'': out += L"&apos;"; break;
            default: out += shown;
        }
    }
    return ToUtf8(out);
}

namespace {

// What each viewport shows of its view, clipped to its box: one group per
// viewport, its clip path defined in it.
std::string ViewportContents(const std::vector<IDrawingViewport*>& viewports, const Stroke& plain, Box3d& extent) {
    std::string out;
    for (const IDrawingViewport* viewport : viewports) {
        ViewportPlacement placement;
        if (!PlaceViewport(*viewport, placement)) continue;
        const IElement* owner = viewport->GetOwnerElement();
        IDocument* document = owner->GetDocument();
        const auto* view = ObjectCast<IModelView>(document->GetElement(viewport->GetModelViewId()));
        Writer body(document, placement);
        VisitViewGraphics(view, [&](const IElement& element, const IGraphicsElementShape& shape, bool) {
            body.Element(element.GetElementId(), shape, plain);
        });
        if (body.Out.empty()) continue;
        const std::string id = std::to_string(owner->GetElementId().AsInt64());
        const Box3d& clip = placement.Clip;
        out += "<g class=\"viewport-content\" data-viewport=\"" + id + "\" clip-path=\"url(#viewport-clip-" + id +
               ")\">\n<clipPath id=\"viewport-clip-" + id + "\"><rect x=\"" + Number(clip.GetMinPoint().X()) +
               "\" y=\"" + Number(-clip.GetMaxPoint().Y()) + "\" width=\"" + Number(clip.GetSize().X()) +
               "\" height=\"" + Number(clip.GetSize().Y()) + "\"/></clipPath>\n" + body.Out + "</g>\n";
        extent.MergeBox(clip);
    }
    return out;
}

// `shown`: the viewports whose contents are drawn, if any.
std::string DrawViewWith(const IModelView* view, const std::vector<Box3d>& borders, const Box3d& paper,
                         const std::vector<IDrawingViewport*>* shown) {
    IDocument* document = view ? view->GetDocument() : nullptr;
    Writer body(document);
    Box3d extent;
    const Stroke plain = NamedStroke(document, L"qimDefault");
    // The extent sizes a picture without paper only: measuring every node again is not needed otherwise.
    const bool measured = paper.IsEmpty();
    VisitViewGraphics(view, [&](const IElement& element, const IGraphicsElementShape& shape, bool) {
        body.Element(element.GetElementId(), shape, plain);
        for (size_t i = 0; measured && i < shape.GetChildCount(); ++i) extent.MergeBox(shape.GetChild(i)->GetBox());
    });
    if (shown) body.Out += ViewportContents(*shown, plain, extent);
    const Stroke viewportStroke = NamedStroke(document, L"qimDrawingViewport");
    for (const Box3d& border : borders) {
        body.Out += Rect(border, "viewport", viewportStroke);
        extent.MergeBox(border);
    }
    Box3d sheet = paper;
    if (sheet.IsEmpty()) {
        if (extent.IsEmpty()) extent = Box3d::Create(Vector3d::Zero, Vector3d::Zero);
        const Vector3d margin(SvgDrawing::PaperMargin, SvgDrawing::PaperMargin, 0);
        sheet = Box3d::Create(extent.GetMinPoint() - margin, extent.GetMaxPoint() + margin);
    }
    const Vector3d size = sheet.GetMaxPoint() - sheet.GetMinPoint();
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(size.X()) + "mm\" height=\"" +
           Number(size.Y()) + "mm\" viewBox=\"" + Number(sheet.GetMinPoint().X()) + " " +
           Number(-sheet.GetMaxPoint().Y()) + " " + Number(size.X()) + " " + Number(size.Y()) + "\">\n";
    if (view) out += "<title>" + SvgDrawing::EscapeXml(ToUtf8(view->GetName())) + "</title>\n";
    out += Rect(sheet, "paper", {0, kPaperLineWidth});
    out += body.Out;
    out += "</svg>\n";
    return out;
}

}  // namespace

std::string SvgDrawing::DrawView(const IModelView* view, const std::vector<Box3d>& borders, const Box3d& paper) {
    return DrawViewWith(view, borders, paper, nullptr);
}

std::string SvgDrawing::DrawSheet(const IDrawingLayout* sheet) {
    if (!sheet || !sheet->GetModelView()) return {};
    const std::vector<IDrawingViewport*> viewports = sheet->GetViewports();
    std::vector<Box3d> borders;
    for (const IDrawingViewport* viewport : viewports) {
        double width = 0, height = 0;
        viewport->GetWidthAndHeight(width, height);
        const Vector3d lo = viewport->GetLeftDownPoint();
        borders.push_back(Box3d::Create(lo, lo + Vector3d(width, height, 0)));
    }
    double width = 0, height = 0;
    sheet->GetPaperSize(width, height);
    const Box3d paper = width > 0 && height > 0 ? Box3d::Create(Vector3d::Zero, {width, height, 0}) : Box3d();
    return DrawViewWith(sheet->GetModelView(), borders, paper, &viewports);
}

}  // namespace kest
