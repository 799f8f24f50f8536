// Collects a sheet's strokes and texts as the walker paints them; the title
// block's own strokes and texts are kept apart to become the block.
#include "DxfSheetPainter.h"

#include <cmath>

#include "DxfSheetFile.h"
#include "SheetWalker.h"
#include "kest/StringUtil.h"

namespace qimdxf {

namespace {

using qimdraw::SheetLayer;

double Degrees(double radians) { return radians * 180.0 / kest::Constants::MATH_PI; }

}  // namespace

void DxfSheetPainter::BeginSheet(const qimdraw::SheetPage& page) {
    m_page = page;
    m_loose = {};
    m_titleBlock = {};
    m_file.clear();
}

void DxfSheetPainter::EndSheet() { m_file = WriteSheetFile(m_page, m_loose, m_titleBlock); }

void DxfSheetPainter::BeginElement(SheetLayer layer, int64_t /*elementId*/) {
    m_inTitleBlock = layer == SheetLayer::TitleBlock;
}

void DxfSheetPainter::EndElement() { m_inTitleBlock = false; }

// The frame's border, drawn with the title block's element, stays outside the block.
DxfSheetPainter::Content& DxfSheetPainter::Target(SheetLayer layer) {
    return m_inTitleBlock && layer == SheetLayer::TitleBlock ? m_titleBlock : m_loose;
}

void DxfSheetPainter::Line(SheetLayer layer, const kest::Vector3d& from, const kest::Vector3d& to,
                           const qimdraw::Pen& pen) {
    Stroke stroke;
    stroke.Layer = layer;
    stroke.Pen = pen;
    stroke.Points = {from, to};
    Target(layer).Strokes.push_back(stroke);
}

// DXF arcs run anticlockwise from their start to their end angle.
void DxfSheetPainter::Arc(SheetLayer layer, const kest::Vector3d& centre, double radius, double startAngle,
                          double sweep, const qimdraw::Pen& pen) {
    if (!(radius > 0) || !std::isfinite(sweep)) return;
    Stroke stroke;
    stroke.Layer = layer;
    stroke.Pen = pen;
    stroke.Centre = centre;
    stroke.Radius = radius;
    const double from = sweep >= 0 ? startAngle : startAngle + sweep;
    stroke.StartDegrees = std::remainder(Degrees(from), 360.0);
    if (stroke.StartDegrees < 0) stroke.StartDegrees += 360.0;
    // A full turn is a circle: an end of 360 past the start says so.
    stroke.EndDegrees = stroke.StartDegrees + std::min(std::fabs(Degrees(sweep)), 360.0);
    Target(layer).Strokes.push_back(stroke);
}

void DxfSheetPainter::Rectangle(SheetLayer layer, const kest::Box3d& box, const qimdraw::Pen& pen) {
    const kest::Vector3d& lo = box.GetMinPoint();
    const kest::Vector3d& hi = box.GetMaxPoint();
    Stroke stroke;
    stroke.Layer = layer;
    stroke.Pen = pen;
    stroke.Points = {lo, {hi.X(), lo.Y(), 0}, hi, {lo.X(), hi.Y(), 0}};
    stroke.Closed = true;
    Target(layer).Strokes.push_back(stroke);
}

void DxfSheetPainter::Text(SheetLayer layer, const qimdraw::SheetText& text) {
    if ((text.Content.empty() && text.Tag.empty()) || !(text.Height > 0)) return;
    Target(layer).Labels.push_back({layer, text});
}

std::string DrawSheetDxf(const kest::IDrawingLayout& sheet, int index) {
    DxfSheetPainter painter;
    if (!qimdraw::WalkSheet(sheet, index, painter)) return {};
    return painter.File();
}

std::string EncodeDxfText(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (const wchar_t ch : kest::StringUtil::DecodeUtf8(utf8)) {
        auto code = static_cast<uint32_t>(ch);
        if (code >= 0x20 && code < 0x7F) {
            out += static_cast<char>(code);
            continue;
        }
        // A line end or other control character cannot stand in a group's value.
        if (code < 0x20 || code > 0xFFFF) code = 0xFFFD;
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\U+%04X", static_cast<unsigned>(code));
        out += escape;
    }
    return out;
}

}  // namespace qimdxf
