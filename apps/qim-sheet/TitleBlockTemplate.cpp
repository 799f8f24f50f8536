// The drawing's model space is the block; a drawing that holds nothing there
// but one insert is the block it inserts. Inserts, and entities the reader
// does not keep, are left out.
#include "TitleBlockTemplate.h"

#include <cmath>

#include "DxfReader.h"
#include "TitleBlockTags.h"
#include "kest/Curve3d.h"
#include "kest/GraphicsText.h"
#include "kest/StringUtil.h"

namespace qimsheet {

namespace {

using kest::Vector3d;

constexpr double kPi = kest::Constants::MATH_PI;
constexpr double kMaxTextHeight = 1000.0;

// Drawing is in millimetres on paper: a block past this is no title block.
constexpr double kMaxBlockSize = 5000.0;

double Radians(double degrees) { return degrees * kPi / 180.0; }

void AddCurve(kest::IGraphicsElementShape& block, const kest::ICurve3d* curve) {
    if (curve) block.AddChild(kest::IGraphicsCurve3d::Create(curve));
}

void AddLine(kest::IGraphicsElementShape& block, const Vector3d& from, const Vector3d& to) {
    if (from == to) return;
    const kest::OwnerPtr<kest::ILine3d> line = kest::ILine3d::Create(from, to);
    AddCurve(block, line.get());
}

// DXF arcs run anticlockwise from start to end.
void AddArc(kest::IGraphicsElementShape& block, const Vector3d& centre, double radius, double start, double end) {
    if (!(radius > 0) || !std::isfinite(radius)) return;
    if (end <= start) end += 2 * kPi;
    const kest::OwnerPtr<kest::IArc3d> arc =
        kest::IArc3d::Create(centre, Vector3d::UnitX, Vector3d::UnitY, radius, start, end, true);
    AddCurve(block, arc.get());
}

// A segment with a bulge is the arc through its ends whose sweep is four times atan(bulge).
void AddSegment(kest::IGraphicsElementShape& block, const qimdxf::DxfVertex& from, const Vector3d& to) {
    const Vector3d a(from.At.X(), from.At.Y(), 0);
    const Vector3d b(to.X(), to.Y(), 0);
    if (std::fabs(from.Bulge) < 1e-9 || a == b) return AddLine(block, a, b);
    const double sweep = 4.0 * std::atan(from.Bulge);
    const Vector3d chord = b - a;
    const double length = std::sqrt(chord.Dot(chord));
    const double radius = length / (2.0 * std::sin(std::fabs(sweep) / 2.0));
    const Vector3d middle = (a + b) * 0.5;
    const Vector3d normal(-chord.Y() / length, chord.X() / length, 0);
    // The centre lies left of the chord for an anticlockwise arc under a half turn.
    const double toCentre = radius * std::cos(sweep / 2.0) * (sweep > 0 ? 1.0 : -1.0);
    const Vector3d centre = middle + normal * toCentre;
    const double start = std::atan2(a.Y() - centre.Y(), a.X() - centre.X());
    const double end = std::atan2(b.Y() - centre.Y(), b.X() - centre.X());
    if (sweep > 0) return AddArc(block, centre, radius, start, end);
    AddArc(block, centre, radius, end, start);
}

void AddPolyline(kest::IGraphicsElementShape& block, const qimdxf::DxfPolyline& polyline) {
    const auto& v = polyline.Vertices;
    for (size_t i = 0; i + 1 < v.size(); ++i) AddSegment(block, v[i], v[i + 1].At);
    if (polyline.Closed && v.size() > 2) AddSegment(block, v.back(), v.front().At);
}

kest::AnchorAlignmentType AnchorOf(const qimdxf::DxfText& text) {
    using A = kest::AnchorAlignmentType;
    // Middle (4) centres both ways; aligned (3) and fit (5) centre on the baseline's middle.
    if (text.HorizontalAlignment == 4) return A::Center;
    const int h = text.HorizontalAlignment == 2 ? 2 : (text.HorizontalAlignment == 0 ? 0 : 1);
    const int v = text.VerticalAlignment == 3 ? 2 : (text.VerticalAlignment == 2 ? 1 : 0);
    static const A s_anchors[3][3] = {{A::LeftBottom, A::LeftMiddle, A::LeftTop},
                                      {A::CenterBottom, A::Center, A::CenterTop},
                                      {A::RightBottom, A::RightMiddle, A::RightTop}};
    return s_anchors[h][v];
}

// An aligned text stands at its second point, a left baseline text at its first.
Vector3d AnchorPoint(const qimdxf::DxfText& text) {
    const bool first = text.HorizontalAlignment == 0 && text.VerticalAlignment == 0;
    const Vector3d& p = first ? text.At : text.AlignedAt;
    return {p.X(), p.Y(), 0};
}

// MTEXT's paragraph breaks and groups read as plain text.
std::wstring PlainText(const qimdxf::DxfText& text) {
    std::wstring content = kest::StringUtil::DecodeUtf8(text.Content);
    if (!text.Multiline) return content;
    std::wstring plain;
    for (size_t i = 0; i < content.size(); ++i) {
        if (content[i] == L'{' || content[i] == L'}') continue;
        if (content[i] == L'\\' && i + 1 < content.size() && (content[i + 1] == L'P' || content[i + 1] == L'p')) {
            plain += L' ';
            ++i;
            continue;
        }
        plain += content[i];
    }
    return plain;
}

bool AddText(kest::IGraphicsElementShape& block, const qimdxf::DxfText& text, const std::wstring& content,
             const kest::GraphicsNodeId& id) {
    if (!(text.Height > 0) || text.Height > kMaxTextHeight || !std::isfinite(text.Degrees)) return false;
    if (content.empty() && !id.IsValid()) return false;
    const double angle = Radians(text.Degrees);
    const std::wstring font = text.Style.empty() ? L"黑体" : kest::StringUtil::DecodeUtf8(text.Style);
    kest::OwnerPtr<kest::IGraphicsText> node =
        kest::IGraphicsText::Create(font, AnchorPoint(text), {std::cos(angle), std::sin(angle), 0}, Vector3d::UnitZ,
                                    static_cast<float>(text.Height), content, AnchorOf(text), 1.0F);
    node->SetId(id);
    block.AddChild(std::move(node));
    return true;
}

const qimdxf::DxfEntities& BlockEntities(const qimdxf::DxfDrawing& drawing) {
    const qimdxf::DxfEntities& model = drawing.Entities;
    if (model.Count() != model.Inserts.size() || model.Inserts.size() != 1) return model;
    const qimdxf::DxfBlock* block = drawing.FindBlock(model.Inserts.front().Block);
    return block ? block->Entities : model;
}

void AddEntities(kest::IGraphicsElementShape& block, const qimdxf::DxfEntities& entities, TitleBlockTemplate& result) {
    for (const qimdxf::DxfLine& line : entities.Lines)
        if (!line.Properties.PaperSpace)
            AddLine(block, {line.From.X(), line.From.Y(), 0}, {line.To.X(), line.To.Y(), 0});
    for (const qimdxf::DxfArc& arc : entities.Arcs)
        if (!arc.Properties.PaperSpace)
            AddArc(block, {arc.Centre.X(), arc.Centre.Y(), 0}, arc.Radius, Radians(arc.StartDegrees),
                   Radians(arc.EndDegrees));
    for (const qimdxf::DxfPolyline& polyline : entities.Polylines)
        if (!polyline.Properties.PaperSpace) AddPolyline(block, polyline);
    for (const qimdxf::DxfText& text : entities.Texts)
        if (!text.Properties.PaperSpace) AddText(block, text, PlainText(text), {});
    for (const qimdxf::DxfText& definition : entities.AttributeDefinitions) {
        const kest::GraphicsNodeId id = qimdraw::AttributeNodeOfTag(definition.Tag);
        const bool added = AddText(block, definition, id.IsValid() ? std::wstring() : PlainText(definition), id);
        if (added) ++(id.IsValid() ? result.Attributes : result.Unfilled);
    }
}

std::string Millimetres(double value) { return std::to_string(std::lround(value)); }

}  // namespace

bool ReadTitleBlockTemplate(const std::string& file, TitleBlockTemplate& result, std::string& error) {
    const qimdxf::DxfReadResult read = qimdxf::DxfReader::Read(file);
    if (!read.Succeeded) {
        error = read.Error;
        return false;
    }
    result = {};
    result.Block = kest::IGraphicsElementShape::Create(0);
    result.Block->SetId(qimdraw::kTemplateGroupNode);
    AddEntities(*result.Block, BlockEntities(read.Drawing), result);
    kest::Box3d extent;
    for (const kest::IGraphicsNode* node : result.Block->GetChildren()) extent.MergeBox(node->GetBox());
    if (result.Block->GetChildren().empty() || extent.IsEmpty()) {
        error = file + ": holds no lines, arcs, circles, polylines or texts to draw as a title block";
        return false;
    }
    const Vector3d size = extent.GetSize();
    if (!(size.X() <= kMaxBlockSize && size.Y() <= kMaxBlockSize)) {
        error = file + ": the title block would be " + Millimetres(size.X()) + " by " + Millimetres(size.Y()) +
                " mm, larger than any paper (its units are taken as millimetres)";
        return false;
    }
    result.Block->SetBox(extent);
    return true;
}

}  // namespace qimsheet
