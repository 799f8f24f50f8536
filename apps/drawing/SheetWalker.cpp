// A sheet walked as the host's SVG writer draws it: graphics styles as pens,
// texts filling their measured boxes, viewports' borders, the paper's edge.
#include "SheetWalker.h"

#include <cmath>

#include "PaperSize.h"
#include "TitleBlockTags.h"
#include "ViewportClip.h"
#include "kest/Curve3d.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/DrawingLayout.h"
#include "kest/Element.h"
#include "kest/GraphicsStyle.h"
#include "kest/GraphicsText.h"
#include "kest/ModelView.h"
#include "kest/SvgDrawing.h"
#include "kest/TextPlacement.h"
#include "kest/ViewGraphics.h"
#include "kest/ViewportPlacement.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace qimdraw {

namespace {

using kest::Vector3d;
using Categories = qim::BuiltInCategoryUniIdentities;

// In millimetres, for a style whose own width is zero or negative.
constexpr double kDefaultLineWidth = 0.25;
constexpr double kPaperLineWidth = 0.5;

// A style replaces the inherited pen whole, colour and width together. A red style of width 0
// under a parent 0.7 wide gives red at 0.25, not at 0.7. Without a style the parent's pen passes
// through unchanged.
Pen PenOf(const kest::IGraphicsStyle* style, const Pen& inherited) {
    if (!style) return inherited;
    return {style->GetColor(), style->GetLineWidth() > 0 ? style->GetLineWidth() : kDefaultLineWidth};
}

// The pen of a style found by name, as the root from which a drawing's nodes inherit. Without a
// document, a style manager or such a style it is the default Pen, black and 0.25 wide.
Pen NamedPen(kest::IDocument* document, const wchar_t* name) {
    kest::IGraphicsStyleManager* styles = document ? kest::IGraphicsStyleManager::Get(document) : nullptr;
    if (!styles) return {};
    return PenOf(kest::ObjectCast<kest::IGraphicsStyle>(document->GetElement(styles->GetGraphicsStyleIdByName(name))),
                 {});
}

// The layer follows from the element's category. One without basic information, or of another
// category, goes to Content, from where Node may still move its texts to the Text layer.
SheetLayer LayerOfElement(const kest::IElement* element) {
    const kest::IElementBasicInformation* info = element ? element->GetBasicInformation() : nullptr;
    if (!info) return SheetLayer::Content;
    const kest::UniIdentity& category = info->GetCategoryUid();
    if (category == Categories::BICU_QIM_DRWAING_LAYOUT_FRAME) return SheetLayer::TitleBlock;
    if (category == Categories::BICU_VIEWPORT_TITLE) return SheetLayer::Titles;
    return SheetLayer::Content;
}

// Goes down a tree of graphics nodes and hands its leaves to the painter: Shape resolves a group's
// pen and calls Node for its children, and Node calls Shape again or ends in Curve or Text.
// Without a placement the coordinates are already the sheet's and nothing is cut; with one, points
// are mapped and strokes clipped first.
class Walker {
public:
    Walker(kest::IDocument* document, SheetPainter& painter) : m_document(document), m_painter(painter) {}
    // Model graphics through a viewport: placed and scaled onto the sheet and
    // cut to its box; line weights are paper's and stay as they are.
    Walker(kest::IDocument* document, SheetPainter& painter, const kest::ViewportPlacement& placement)
        : m_document(document), m_painter(painter), m_place(&placement) {}

    void Shape(const kest::IGraphicsElementShape& shape, SheetLayer layer, const Pen& inherited) {
        const Pen pen = StyleOf(shape, inherited);
        for (size_t i = 0; i < shape.GetChildCount(); ++i) Node(*shape.GetChild(i), layer, pen);
    }

private:
    const kest::IGraphicsStyle* Style(const kest::IGraphicsNode& node) const {
        if (!m_document || !node.GetGraphicsStyleId().IsValid()) return nullptr;
        return kest::ObjectCast<kest::IGraphicsStyle>(m_document->GetElement(node.GetGraphicsStyleId()));
    }
    Pen StyleOf(const kest::IGraphicsNode& node, const Pen& inherited) const { return PenOf(Style(node), inherited); }

    // The frame's border is drawn in the title block's element with its own style.
    SheetLayer LayerOfNode(const kest::IGraphicsNode& node, SheetLayer layer) const {
        if (layer != SheetLayer::TitleBlock) return layer;
        const kest::IGraphicsStyle* style = Style(node);
        return style && style->GetName() == kFrameBorderStyle ? SheetLayer::Frame : layer;
    }

    void Node(const kest::IGraphicsNode& node, SheetLayer layer, const Pen& inherited) {
        const Pen pen = StyleOf(node, inherited);
        // The nested shape gets the inherited pen, as Shape looks up this node's style itself.
        if (const auto* shape = kest::ObjectCast<kest::IGraphicsElementShape>(&node))
            return Shape(*shape, layer, inherited);
        // Decided node by node, since one title block element holds both the frame's border and
        // the block's own lines.
        const SheetLayer own = LayerOfNode(node, layer);
        if (const auto* curve = kest::ObjectCast<kest::IGraphicsCurve3d>(&node))
            return Curve(curve->GetCurve(), own, pen);
        // Loose texts of the sheet go to the Text layer. Those seen through a viewport stay on
        // Content with the rest of the view, and title block and viewport title texts keep their
        // layer.
        const SheetLayer textLayer = own == SheetLayer::Content && !m_place ? SheetLayer::Text : own;
        if (const auto* rich = kest::ObjectCast<kest::IGraphicsRichText>(&node))
            return Text(node, rich->GetText(), rich->GetFont(), textLayer, pen);
        // A node of any other kind draws nothing.
        if (const auto* text = kest::ObjectCast<kest::IGraphicsText>(&node))
            return Text(node, text->GetContent(), text->GetFont(), textLayer, pen);
    }

    // Arcs keep their shape; any other curve is drawn as the straight line between its two ends.
    void Curve(const kest::ICurve3d& curve, SheetLayer layer, const Pen& pen) {
        if (const auto* arc = dynamic_cast<const kest::IArc3d*>(&curve)) return Arc(*arc, layer, pen);
        if (!m_place) return m_painter.Line(layer, curve.GetStartPoint(), curve.GetEndPoint(), pen);
        Vector3d from = m_place->ToSheet(curve.GetStartPoint());
        Vector3d to = m_place->ToSheet(curve.GetEndPoint());
        // ClipLine shortens both points in place and leaves nothing to draw when it returns false.
        if (ClipLine(m_place->Clip, from, to)) m_painter.Line(layer, from, to, pen);
    }

    // The angles go on unchanged while the centre is mapped and the radius scaled, so this relies
    // on the placement moving and scaling without turning. Clipping may split one arc into
    // several, for example where a circle bulges over two sides of the box.
    void PlacedArc(SheetLayer layer, const Vector3d& centre, double r, double start, double sweep, const Pen& pen) {
        if (!m_place) return m_painter.Arc(layer, centre, r, start, sweep, pen);
        const Vector3d c = m_place->ToSheet(centre);
        const double radius = r * m_place->Scale;
        for (const auto& [from, along] : ClipArc(m_place->Clip, c, radius, start, sweep))
            m_painter.Arc(layer, c, radius, from, along, pen);
    }

    // The arc's frame is read back from its points at 0 and a quarter turn;
    // the sweep runs the way the arc passes its middle.
    void Arc(const kest::IArc3d& arc, SheetLayer layer, const Pen& pen) {
        const double r = arc.GetRadius();
        // The frame below is found by dividing by the radius.
        if (r <= 0) return;
        constexpr double kTurn = 2 * kest::Constants::MATH_PI;
        const Vector3d c = arc.GetCenter();
        const Vector3d xDir = (arc.PointAt(0) - c) * (1.0 / r);
        const Vector3d yDir = (arc.PointAt(kest::Constants::MATH_PI / 2) - c) * (1.0 / r);
        // The angle of a point in the arc's own frame, from -π to π, not yet the angle on the
        // sheet.
        const auto frameAngle = [&](const Vector3d& p) { return std::atan2((p - c).Dot(yDir), (p - c).Dot(xDir)); };
        const double a0 = frameAngle(arc.GetStartPoint());
        // The anticlockwise way from start to end, brought into one turn. From 350° to 10° the
        // frame angles are -10° and 10°, so the span is 20°; from 0° to 270° the end reads -90°
        // and the span becomes 270°.
        double span = std::remainder(frameAngle(arc.GetEndPoint()) - a0, kTurn);
        if (span < 0) span += kTurn;
        // Start and end alone fit two arcs. If the middle of the anticlockwise one is not on this
        // arc, it runs the other way and takes the rest of the turn: 340° instead of 20°.
        const bool anticlockwise = arc.ContainsAngle(a0 + span / 2);
        if (!anticlockwise) span = kTurn - span;
        // Ends that coincide mean a full circle, not an arc of no length.
        if (span < 1e-9) span = kTurn;
        // Angles in the frame grow anticlockwise on the sheet only when the frame's normal points
        // up. For an arc seen from below the sense turns round, so the sign of the sweep has to be
        // flipped.
        const bool frameUp = xDir.Cross(yDir).Z() >= 0;
        const Vector3d start = arc.GetStartPoint() - c;
        // Measured again from the sheet's X axis, as a0 counts from the arc's own: in a frame
        // turned by 90°, a start at 0° lies at 90° on the sheet.
        const double sheetStart = std::atan2(start.Y(), start.X());
        PlacedArc(layer, c, r, sheetStart, anticlockwise == frameUp ? span : -span, pen);
    }

    void Text(const kest::IGraphicsNode& node, const std::wstring& content, const std::wstring& font, SheetLayer layer,
              const Pen& pen) {
        // Position and size come from the host's measured placement, not from the font; a node it
        // cannot place is not drawn.
        kest::TextPlacement placement;
        if (!kest::PlaceText(node, placement)) return;
        // Place maps the placement onto the sheet in place, so it has to run before the values are
        // copied into the text.
        if (m_place && !Place(placement)) return;
        SheetText text;
        text.Content = kest::ToUtf8(content);
        text.Direction = placement.Direction;
        text.Up = placement.Up;
        text.Origin = placement.Origin;
        text.Width = placement.Width;
        text.Height = placement.Height;
        text.Rgb = pen.Rgb;
        // The tag is read back from the node's id and stays empty for the block's fixed texts.
        if (layer == SheetLayer::TitleBlock) text.Tag = AttributeTagOfNode(node.GetId());
        const kest::TextMetric::Drawing drawing = kest::TextMetric::DrawingOf(font);
        text.Family = drawing.Family;
        text.FontFile = drawing.File;
        // With no font to measure by, the box's height serves as the font size and its lower-left
        // corner as the baseline; Stretch stays 1 and the painter fits the width.
        if (drawing.Family.empty()) {
            text.FontSize = placement.Height;
            text.Baseline = placement.Origin;
            return m_painter.Text(layer, text);
        }
        // The width the font gives by itself at this height. A text measured 30 wide whose natural
        // width is 25 is stretched by 1.2; a natural width of zero would divide by zero and leaves
        // it at 1. Both widths are taken after the viewport's scale, so the ratio holds there too.
        const double natural = kest::TextMetric::TextWidth(content, placement.Height, 1.0, font);
        text.Stretch = natural > 0 ? placement.Width / natural : 1.0;
        text.FontSize = drawing.FontSizePerHeight * placement.Height;
        // The baseline lies above the box's bottom by what the ascent leaves of the height: with
        // an ascent of 0.8 and a height of 5, 1 mm up.
        text.Baseline = placement.Origin + placement.Up * ((1.0 - drawing.AscentPerHeight) * placement.Height);
        m_painter.Text(layer, text);
    }

    // The text on the sheet; false when the middle of its box lies outside the viewport.
    bool Place(kest::TextPlacement& placement) const {
        placement.Origin = m_place->ToSheet(placement.Origin);
        placement.Width *= m_place->Scale;
        placement.Height *= m_place->Scale;
        // A text is kept or dropped whole by this one point. One across the edge that is kept
        // still reaches outside, which is left to the painter's clip.
        const Vector3d middle =
            placement.Origin + placement.Direction * (placement.Width / 2) + placement.Up * (placement.Height / 2);
        const kest::Box3d& clip = m_place->Clip;
        return middle.X() >= clip.GetMinPoint().X() && middle.X() <= clip.GetMaxPoint().X() &&
               middle.Y() >= clip.GetMinPoint().Y() && middle.Y() <= clip.GetMaxPoint().Y();
    }

    // May be null; styles are then not looked up and nodes keep the inherited pen.
    kest::IDocument* m_document;
    SheetPainter& m_painter;
    // Not owned: the placement must outlive the walker. Null when the sheet's own graphics are
    // walked.
    const kest::ViewportPlacement* m_place = nullptr;
};

// What each viewport shows of its view, on the content layer, inside its box.
void WalkViewportContents(const kest::IDrawingLayout& sheet, kest::IDocument* document, SheetPainter& painter) {
    const Pen plain = NamedPen(document, L"qimDefault");
    for (const kest::IDrawingViewport* viewport : sheet.GetViewports()) {
        kest::ViewportPlacement placement;
        // A viewport that cannot be placed shows nothing here, though WalkSheet still draws its
        // border.
        if (!kest::PlaceViewport(*viewport, placement)) continue;
        const auto* view = kest::ObjectCast<kest::IModelView>(document->GetElement(viewport->GetModelViewId()));
        Walker walker(document, painter, placement);
        // The clip is opened at the first element visited, so a viewport with nothing to show
        // leaves no empty clip in the output.
        bool clipped = false;
        kest::VisitViewGraphics(view,
                                [&](const kest::IElement& element, const kest::IGraphicsElementShape& shape, bool) {
                                    if (!clipped) painter.BeginClip(placement.Clip);
                                    clipped = true;
                                    painter.BeginElement(SheetLayer::Content, element.GetElementId().AsInt64());
                                    walker.Shape(shape, SheetLayer::Content, plain);
                                    painter.EndElement();
                                });
        // Closed once, after the last element, as the clip encloses the elements and not the
        // reverse.
        if (clipped) painter.EndClip();
    }
}

}  // namespace

const char* LayerName(SheetLayer layer) {
    switch (layer) {
        case SheetLayer::Frame: return "frame";
        case SheetLayer::TitleBlock: return "title-block";
        case SheetLayer::Viewports: return "viewports";
        case SheetLayer::Titles: return "titles";
        case SheetLayer::Text: return "text";
        case SheetLayer::Content: return "content";
    }
    // Reached only by a value outside the enumeration.
    return "content";
}

kest::Box3d PaperOf(const kest::IDrawingLayout& sheet) {
    double width = 0, height = 0;
    sheet.GetPaperSize(width, height);
    // A sheet with a paper size has its paper's lower-left corner at the origin, whatever is drawn
    // on it.
    if (width > 0 && height > 0) return kest::Box3d::Create(Vector3d::Zero, {width, height, 0});
    // Without a size the paper is fitted round the graphics and the viewports' boxes.
    kest::Box3d extent;
    kest::VisitViewGraphics(sheet.GetModelView(),
                            [&](const kest::IElement&, const kest::IGraphicsElementShape& shape, bool) {
                                for (size_t i = 0; i < shape.GetChildCount(); ++i)
                                    extent.MergeBox(shape.GetChild(i)->GetBox());
                            });
    for (const kest::IDrawingViewport* viewport : sheet.GetViewports()) {
        double w = 0, h = 0;
        viewport->GetWidthAndHeight(w, h);
        const Vector3d lo = viewport->GetLeftDownPoint();
        extent.MergeBox(kest::Box3d::Create(lo, lo + Vector3d(w, h, 0)));
    }
    // An empty sheet still gets paper: a point at the origin, which the margin widens to a square
    // of twice the margin.
    if (extent.IsEmpty()) extent = kest::Box3d::Create(Vector3d::Zero, Vector3d::Zero);
    const Vector3d margin(kest::SvgDrawing::PaperMargin, kest::SvgDrawing::PaperMargin, 0);
    return kest::Box3d::Create(extent.GetMinPoint() - margin, extent.GetMaxPoint() + margin);
}

// The order of the calls is the order of drawing: paper edge, the sheet's own graphics, what the
// viewports show, and last the viewport borders, which thus lie over the contents they enclose.
bool WalkSheet(const kest::IDrawingLayout& sheet, int index, SheetPainter& painter) {
    const kest::IModelView* view = sheet.GetModelView();
    // Checked before BeginSheet, so the painter gets no page that it would have to drop again.
    if (!view) return false;
    kest::IDocument* document = view->GetDocument();
    SheetPage page;
    page.Name = kest::ToUtf8(sheet.GetName());
    page.Index = index;
    page.Paper = PaperOf(sheet);
    double width = 0, height = 0;
    sheet.GetPaperSize(width, height);
    // The name stays empty when the paper is fitted to the content, the same test as in PaperOf.
    if (width > 0 && height > 0) page.PaperName = PaperName(width, height);
    painter.BeginSheet(page);
    painter.Rectangle(SheetLayer::Frame, page.Paper, {0, kPaperLineWidth});
    Walker walker(document, painter);
    const Pen plain = NamedPen(document, L"qimDefault");
    kest::VisitViewGraphics(view, [&](const kest::IElement& element, const kest::IGraphicsElementShape& shape, bool) {
        const SheetLayer layer = LayerOfElement(&element);
        painter.BeginElement(layer, element.GetElementId().AsInt64());
        walker.Shape(shape, layer, plain);
        painter.EndElement();
    });
    // The viewports' views are looked up in the document.
    if (document) WalkViewportContents(sheet, document, painter);
    const Pen viewportPen = NamedPen(document, L"qimDrawingViewport");
    for (const kest::IDrawingViewport* viewport : sheet.GetViewports()) {
        double w = 0, h = 0;
        viewport->GetWidthAndHeight(w, h);
        const Vector3d lo = viewport->GetLeftDownPoint();
        painter.Rectangle(SheetLayer::Viewports, kest::Box3d::Create(lo, lo + Vector3d(w, h, 0)), viewportPen);
    }
    painter.EndSheet();
    return true;
}

}  // namespace qimdraw
