// Entities are walked with the transform of the inserts they sit in; a
// transform that keeps circles round (turns, moves, one scale) keeps arcs
// arcs, any other bends them into short lines.
#include "DxfContent.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "DxfReader.h"
#include "kest/Curve3d.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/GraphicsStyle.h"
#include "kest/GraphicsText.h"
#include "kest/StringUtil.h"

namespace qimdxf {

namespace {

using kest::Vector3d;

constexpr double kPi = 3.14159265358979323846;
// Inserts in inserts deeper than this are taken for a loop.
constexpr int kDeepestInsert = 16;
// Hundredths of a millimetre of lines that give none.
constexpr int kDefaultWeight = 18;
// Given to the styles created here; a style found in the document keeps its own colour.
constexpr uint32_t kContentColour = 0x1A1A1A;

// x' = A x + B y + Tx, y' = C x + D y + Ty.
struct Affine {
    double A = 1, B = 0, C = 0, D = 1, Tx = 0, Ty = 0;

    // The result is flat: Z is dropped.
    Vector3d Apply(const Vector3d& p) const { return {A * p.X() + B * p.Y() + Tx, C * p.X() + D * p.Y() + Ty, 0}; }
    // The order matters: a move by -2 and then a stretch by 3 takes x = 5 to 9, the other way
    // round to 13.
    Affine Then(const Affine& next) const {  // this first, then next
        return {next.A * A + next.B * C,
                next.A * B + next.B * D,
                next.C * A + next.D * C,
                next.C * B + next.D * D,
                next.A * Tx + next.B * Ty + next.Tx,
                next.C * Tx + next.D * Ty + next.Ty};
    }
    // Negative when the transform mirrors.
    double Det() const { return A * D - B * C; }
    // Round circles stay round: no shear, one scale, no mirror.
    bool KeepsCircles() const {
        // A pure turn with one scale has A = D and B = -C. The tolerance grows with the scale, so
        // large factors do not fail by rounding. A scale of -2 both ways is a half turn and
        // passes; 2 by 3, or -2 by 2, does not.
        return std::fabs(A - D) < 1e-9 * (std::fabs(A) + std::fabs(B) + 1) &&
               std::fabs(B + C) < 1e-9 * (std::fabs(A) + std::fabs(B) + 1) && Det() > 0;
    }
    // The factor for lengths. With uneven scales it is their geometric mean, 4 for 2 by 8, which
    // is what a text's height gets.
    double Length() const { return std::sqrt(std::fabs(Det())); }
    // In radians, the direction in which the X axis ends up.
    double Turn() const { return std::atan2(C, A); }
};

Affine Move(double x, double y) { return {1, 0, 0, 1, x, y}; }
// Anticlockwise for positive degrees.
Affine Turn(double degrees) {
    const double r = degrees * kPi / 180.0;
    return {std::cos(r), -std::sin(r), std::sin(r), std::cos(r), 0, 0};
}
Affine Stretch(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

// MTEXT formatting codes left out: paragraphs as spaces, font and size switches and braces dropped.
std::string PlainText(const std::string& text) {
    // "{\H2.5;Hall}\PA" becomes "Hall A": the braces go, the height switch goes up to its
    // semicolon, and the paragraph turns into a space. A code not named below loses its two
    // characters and the text after it stays.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{' || c == '}') continue;
        // A backslash at the very end has no code after it and is kept as text.
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const char code = text[++i];
        if (code == 'P' || code == '~') {
            out += ' ';
        } else if (code == '\\' || code == '{' || code == '}') {
            out += code;
        } else if (std::string("fFHWQTACpLlOoKk").find(code) != std::string::npos) {
            // These switches stand alone; the others carry an argument up to a semicolon, and
            // without one the rest of the text is dropped.
            if (std::string("LlOoKk").find(code) != std::string::npos) continue;
            const size_t end = text.find(';', i);
            if (end == std::string::npos) break;
            i = end;
        }
    }
    return out;
}

// Horizontal 1 and 4 are centred, 2 is right and the rest left; vertical 3 is top, 2 middle and
// the rest bottom. Horizontal 4 also means middle in height unless vertical says top, so (4, 0)
// gives Center.
kest::AnchorAlignmentType Anchor(int horizontal, int vertical) {
    using A = kest::AnchorAlignmentType;
    const int h = horizontal == 1 || horizontal == 4 ? 1 : horizontal == 2 ? 2 : 0;
    if (vertical == 3) return h == 0 ? A::LeftTop : h == 1 ? A::CenterTop : A::RightTop;
    if (vertical == 2 || horizontal == 4) return h == 0 ? A::LeftMiddle : h == 1 ? A::Center : A::RightMiddle;
    return h == 0 ? A::LeftBottom : h == 1 ? A::CenterBottom : A::RightBottom;
}

// One import in two passes. Walk flattens the entities, through inserts and symbol files, into
// m_nodes in the main drawing's units; Finish measures them, picks those in the region and makes
// the graphics in model units. The split is needed because the origin is known only once
// everything has been measured.
class Importer {
public:
    Importer(kest::IDocument* document, const DxfContentSource& source) : m_document(document), m_source(source) {}

    DxfContentResult Run() {
        DxfContentResult result;
        DxfReadResult read = DxfReader::Read(m_source.File);
        if (!read.Succeeded) {
            result.Error = read.Error;
            return result;
        }
        // Points into a local of Run, so it is good only until Run returns; Finish is called
        // before that.
        m_drawing = &read.Drawing;
        // Collected first in file units; then moved and scaled as one.
        Walk(read.Drawing, read.Drawing.Entities, Affine(), 0, -1);
        // A missing or unreadable symbol fails the whole import, even when other entities were
        // collected.
        if (!m_error.empty()) {
            result.Error = m_error;
            return result;
        }
        return Finish(std::move(result));
    }

private:
    DxfContentResult Finish(DxfContentResult result) {
        // Boxes as the host measures them (arcs by where they run, texts by their glyphs).
        kest::Box3d extent;
        for (Node& node : m_nodes) {
            // Made once without moving or scaling, just to be measured. The rough box set while
            // collecting remains if nothing could be made.
            const kest::OwnerPtr<kest::IGraphicsNode> measured = node.Make(Affine());
            if (measured) node.Box = measured->GetBox();
            extent.MergeBox(node.Box);
        }
        const bool regional = !m_source.Region.IsEmpty();
        // Two ways to fail early: nothing drawable at all, or a region that the drawing does not
        // reach.
        if (extent.IsEmpty() || (regional && !Overlaps(extent, m_source.Region))) {
            result.Error = m_source.File + ": " +
                           (regional ? "holds nothing inside the region" : "holds nothing this application draws");
            return result;
        }
        const kest::Box3d frame = regional ? m_source.Region : extent;
        // The lower-left corner of the region, or of the drawing, goes to the origin first and the
        // units are scaled after. With a corner at (100, 50) and a unit length of 1000, the point
        // (102, 51) lands at (2000, 1000).
        const Affine place = Move(-frame.GetMinPoint().X(), -frame.GetMinPoint().Y())
                                 .Then(Stretch(m_source.UnitLength, m_source.UnitLength));
        result.Graphics = kest::IGraphicsElementShape::Create(0);
        for (const Node& node : m_nodes) {
            // Nodes are chosen by box and kept whole, not cut, so the graphics may reach beyond
            // the region.
            if (regional && !Overlaps(node.Box, m_source.Region)) continue;
            if (auto made = node.Make(place)) result.Graphics->AddChild(std::move(made));
        }
        // Measured on the finished nodes, so the extent is in model units and covers the parts
        // that stick out.
        for (const kest::IGraphicsNode* child : result.Graphics->GetChildren()) result.Extent.MergeBox(child->GetBox());
        result.Graphics->SetBox(result.Extent);
        result.Nodes = result.Graphics->GetChildren().size();
        // The drawing as a whole can overlap the region while no single node does, as when the
        // region lies in the empty middle of a frame.
        result.Succeeded = result.Nodes > 0;
        if (!result.Succeeded) result.Error = m_source.File + ": holds nothing inside the region";
        return result;
    }

    static bool Overlaps(const kest::Box3d& a, const kest::Box3d& b) {
        // Boxes that merely touch count as overlapping; Z plays no part.
        return a.GetMinPoint().X() <= b.GetMaxPoint().X() && b.GetMinPoint().X() <= a.GetMaxPoint().X() &&
               a.GetMinPoint().Y() <= b.GetMaxPoint().Y() && b.GetMinPoint().Y() <= a.GetMaxPoint().Y();
    }

    // A node kept in drawing units until the region is known, made again in model units.
    struct Node {
        // Tells which of the fields below apply; From is also a text's anchor point.
        enum class Kind { Line, Arc, Text } Type = Kind::Line;
        Vector3d From, To;  // a line; an arc's centre in From
        double Radius = 0, Start = 0, Sweep = 0;
        std::wstring Content;
        double Height = 0, Degrees = 0;
        kest::AnchorAlignmentType Anchor = kest::AnchorAlignmentType::LeftBottom;
        kest::ElementId Style;
        kest::Box3d Box;

        // Expects a transform that moves and scales evenly without turning: an arc's start and a
        // text's direction are used as they stand. Turns from inserts are already in Start and
        // Degrees when the node is collected.
        kest::OwnerPtr<kest::IGraphicsNode> Make(const Affine& place) const {
            kest::OwnerPtr<kest::IGraphicsNode> made;
            const double s = place.Length();
            if (Type == Kind::Line) {
                made = kest::IGraphicsCurve3d::Create(kest::ILine3d::Create(place.Apply(From), place.Apply(To)).get());
            } else if (Type == Kind::Arc) {
                // The sign of the sweep is the arc's sense, as a negative bulge runs clockwise.
                const bool anticlockwise = Sweep >= 0;
                made = kest::IGraphicsCurve3d::Create(kest::IArc3d::Create(place.Apply(From), Vector3d::UnitX,
                                                                           Vector3d::UnitY, Radius * s, Start,
                                                                           Start + Sweep, anticlockwise)
                                                          .get());
            } else {
                const double r = Degrees * kPi / 180.0;
                made =
                    kest::IGraphicsText::Create(L"", place.Apply(From), {std::cos(r), std::sin(r), 0}, Vector3d::UnitZ,
                                                static_cast<float>(Height * s), Content, Anchor, 1.0f);
            }
            if (made) made->SetGraphicsStyleId(Style);
            return made;
        }
    };

    // In hundredths of a millimetre, or negative: -1 asks the layer, -2 the insert the entity sits
    // in, anything else negative takes the default. With -1 on a layer of 35 the result is 35, on
    // an unlisted layer 18; with -2 in an insert of 50 it is 50. At the top level there is no
    // insert and -2 ends at 18.
    int WeightOf(const DxfProperties& properties, int blockWeight) const {
        int weight = properties.LineWeight;
        if (weight == -1) {
            const auto found = m_drawing->LayerLineWeights.find(properties.Layer);
            weight = found == m_drawing->LayerLineWeights.end() ? -3 : found->second;
        }
        if (weight == -2) weight = blockWeight;
        return weight >= 0 ? weight : kDefaultWeight;
    }

    // The document's style of the weight: "content 0.35".
    kest::ElementId StyleOf(int weight) {
        // One lookup per weight, however many entities share it.
        const auto found = m_styles.find(weight);
        if (found != m_styles.end()) return found->second;
        kest::IGraphicsStyleManager* styles = m_document ? kest::IGraphicsStyleManager::Get(m_document) : nullptr;
        kest::ElementId id = kest::ElementId::InvalidID;
        if (styles) {
            char name[32];
            std::snprintf(name, sizeof name, "content %.2f", weight / 100.0);
            const std::wstring wide = kest::FromUtf8(name);
            // A style left by an earlier import is used again, and its colour and width are not
            // touched.
            id = styles->GetGraphicsStyleIdByName(wide);
            if (!id.IsValid()) {
                if (kest::IGraphicsStyle* style = styles->CreateGraphicsStyle(wide, kest::UniIdentity::InvalidUid)) {
                    style->SetColor(kContentColour);
                    style->SetLineWidth(weight / 100.0);
                    id = style->GetElementId();
                }
            }
        }
        // An invalid id is remembered as well, so a style that could not be had is not asked for
        // again.
        m_styles[weight] = id;
        return id;
    }

    void AddLine(const Vector3d& from, const Vector3d& to, kest::ElementId style) {
        Node node;
        node.From = from;
        node.To = to;
        node.Style = style;
        node.Box.MergePoint(from);
        node.Box.MergePoint(to);
        m_nodes.push_back(node);
    }

    // An arc in the entity's own units, anticlockwise from `start` through `sweep` radians.
    void AddArc(const Affine& t, const Vector3d& centre, double radius, double start, double sweep,
                kest::ElementId style) {
        // Written as a negation so that a radius that is not a number is refused too.
        if (!(radius > 0) || !std::isfinite(radius) || std::fabs(sweep) < 1e-12) return;
        if (!t.KeepsCircles()) {
            // Pieces of at most 11.25°, and never fewer than 8: 200° gives 18. The points are
            // transformed one by one, so the bent shape is followed under any scale or mirror.
            const int pieces = std::max(8, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 16))));
            Vector3d last = t.Apply(centre + Vector3d(std::cos(start), std::sin(start), 0) * radius);
            for (int i = 1; i <= pieces; ++i) {
                const double a = start + sweep * i / pieces;
                const Vector3d next = t.Apply(centre + Vector3d(std::cos(a), std::sin(a), 0) * radius);
                AddLine(last, next, style);
                last = next;
            }
            return;
        }
        Node node;
        node.Type = Node::Kind::Arc;
        node.From = t.Apply(centre);
        node.Radius = radius * t.Length();
        // The start turns with the transform; the sweep stays, since KeepsCircles has ruled out a
        // mirror.
        node.Start = start + t.Turn();
        node.Sweep = sweep;
        node.Style = style;
        // The whole circle's box, until Finish measures the arc itself.
        node.Box = kest::Box3d::Create(node.From - Vector3d(node.Radius, node.Radius, 0),
                                       node.From + Vector3d(node.Radius, node.Radius, 0));
        m_nodes.push_back(node);
    }

    // The host draws no ellipses: short lines, at most 2° of the parameter apart.
    void AddEllipse(const Affine& t, const DxfEllipse& ellipse, kest::ElementId style) {
        const Vector3d major = ellipse.MajorAxis;
        // The major axis turned a quarter to the left and shortened: (10, 0) with a ratio of 0.5
        // gives (0, 5).
        const Vector3d minor(-major.Y() * ellipse.Ratio, major.X() * ellipse.Ratio, 0);
        // The parameters run anticlockwise, so an end at or before the start lies a turn on: 270°
        // to 90° is a sweep of 180°, and equal ends give a full ellipse.
        double sweep = ellipse.EndParameter - ellipse.StartParameter;
        while (sweep <= 0) sweep += 2 * kPi;
        if (!std::isfinite(sweep) || sweep > 4 * kPi) return;
        // A sweep of 91° takes 46 pieces; short ones still get 4.
        const int pieces = std::max(4, static_cast<int>(std::ceil(sweep / (kPi / 90))));
        const auto at = [&](double p) { return t.Apply(ellipse.Centre + major * std::cos(p) + minor * std::sin(p)); };
        Vector3d last = at(ellipse.StartParameter);
        for (int i = 1; i <= pieces; ++i) {
            const Vector3d next = at(ellipse.StartParameter + sweep * i / pieces);
            AddLine(last, next, style);
            last = next;
        }
    }

    void AddText(const Affine& t, const DxfText& text) {
        const std::string plain = text.Multiline ? PlainText(text.Content) : text.Content;
        // Blank texts, and those whose height is zero, negative or not a number, are left out.
        if (plain.find_first_not_of(' ') == std::string::npos || !(text.Height > 0)) return;
        // A single-line text with any alignment is placed by its second point. A multiline one
        // stays at its first, and its alignment numbers just choose the anchor.
        const bool aligned = !text.Multiline && (text.HorizontalAlignment != 0 || text.VerticalAlignment != 0);
        Node node;
        node.Type = Node::Kind::Text;
        node.From = t.Apply(aligned ? text.AlignedAt : text.At);
        node.Content = kest::FromUtf8(plain);
        node.Height = text.Height * t.Length();
        node.Degrees = text.Degrees + t.Turn() * 180.0 / kPi;
        node.Anchor = Anchor(text.HorizontalAlignment, text.VerticalAlignment);
        // Texts take the style of the default weight, whatever their own properties say.
        node.Style = StyleOf(kDefaultWeight);
        // A stand-by box, as the real size needs the glyphs; Finish measures it.
        const Vector3d reach(node.Height, node.Height, 0);
        node.Box = kest::Box3d::Create(node.From - reach, node.From + reach);
        m_nodes.push_back(node);
    }

    void AddPolyline(const Affine& t, const DxfPolyline& polyline, kest::ElementId style) {
        const size_t n = polyline.Vertices.size();
        // A closed polyline has one segment more, from the last vertex back to the first, which
        // the modulo below reaches. No vertices give no segments.
        const size_t segments = polyline.Closed ? n : (n > 0 ? n - 1 : 0);
        for (size_t i = 0; i < segments; ++i) {
            const DxfVertex& a = polyline.Vertices[i];
            const Vector3d b = polyline.Vertices[(i + 1) % n].At;
            // A bulge near zero is a straight segment, and the centre's formula would divide by
            // it.
            if (std::fabs(a.Bulge) < 1e-12) {
                AddLine(t.Apply(a.At), t.Apply(b), style);
                continue;
            }
            // The bulge b is tan(θ/4), positive anticlockwise; the centre lies
            // d(1 - b²)/4b to the left of the chord's middle.
            const double bulge = a.Bulge;
            const Vector3d chord = b - a.At;
            const double length = std::sqrt(chord.X() * chord.X() + chord.Y() * chord.Y());
            // Two vertices at one place have no direction to take the left side from.
            if (length < 1e-12) continue;
            const Vector3d left(-chord.Y() / length, chord.X() / length, 0);
            // From (0, 0) to (2, 0) with a bulge of 1, the centre is (1, 0), the radius 1 and the
            // sweep 180°, starting at 180° and passing below the chord. A negative bulge puts the
            // centre on the other side and makes the sweep negative.
            const Vector3d centre = a.At + chord * 0.5 + left * (length * (1 - bulge * bulge) / (4 * bulge));
            const double radius = length * (1 + bulge * bulge) / (4 * std::fabs(bulge));
            const double start = std::atan2(a.At.Y() - centre.Y(), a.At.X() - centre.X());
            AddArc(t, centre, radius, start, 4 * std::atan(bulge), style);
        }
    }

    // Adds the entities of one drawing or block through `t`, which leads to the main drawing's
    // units; Insert calls back here for what a block holds. `blockWeight` is the weight of the
    // insert around them, -1 at the top. Paper space entities are skipped. Nodes are added kind by
    // kind, not in the file's order.
    void Walk(const DxfDrawing& drawing, const DxfEntities& entities, const Affine& t, int depth, int blockWeight) {
        for (const DxfLine& line : entities.Lines)
            if (!line.Properties.PaperSpace)
                AddLine(t.Apply(line.From), t.Apply(line.To), StyleOf(WeightOf(line.Properties, blockWeight)));
        for (const DxfArc& arc : entities.Arcs) {
            if (arc.Properties.PaperSpace) continue;
            // Arcs run anticlockwise from start to end: 350° to 10° gives -340° and then 20°.
            // Equal angles make a full circle.
            double sweep = std::fmod(arc.EndDegrees - arc.StartDegrees, 360.0);
            if (sweep <= 0) sweep += 360.0;
            AddArc(t, arc.Centre, arc.Radius, arc.StartDegrees * kPi / 180.0, sweep * kPi / 180.0,
                   StyleOf(WeightOf(arc.Properties, blockWeight)));
        }
        for (const DxfEllipse& ellipse : entities.Ellipses)
            if (!ellipse.Properties.PaperSpace)
                AddEllipse(t, ellipse, StyleOf(WeightOf(ellipse.Properties, blockWeight)));
        for (const DxfPolyline& polyline : entities.Polylines)
            if (!polyline.Properties.PaperSpace)
                AddPolyline(t, polyline, StyleOf(WeightOf(polyline.Properties, blockWeight)));
        for (const DxfText& text : entities.Texts)
            if (!text.Properties.PaperSpace) AddText(t, text);
        for (const DxfInsert& insert : entities.Inserts) {
            if (insert.Properties.PaperSpace) continue;
            Insert(drawing, insert, t, depth, WeightOf(insert.Properties, blockWeight));
            // Attributes are placed in the space that holds the insert, so they take `t` and not
            // the insert's own transform.
            for (const DxfText& attribute : insert.Attributes) AddText(t, attribute);
        }
    }

    void Insert(const DxfDrawing& drawing, const DxfInsert& insert, const Affine& t, int depth, int weight) {
        // Ends a block that contains itself, directly or through others.
        if (depth >= kDeepestInsert) return;
        const DxfBlock* block = drawing.FindBlock(insert.Block);
        const DxfDrawing* home = &drawing;
        Vector3d base = block ? block->Base : Vector3d();
        // A block the file leaves empty, or does not define, stands for a symbol of that name.
        if (!block || (block->Entities.Count() == 0 && !m_source.SymbolFolder.empty())) {
            block = nullptr;
            base = Vector3d();
            // The symbol's whole drawing takes the block's place, with its origin as the base.
            // Inserts inside it are then looked up among its own blocks, as `home` is what gets
            // walked.
            home = Symbol(insert.Block);
            if (!home) return;
        }
        // The base point goes to the origin first so that the scale and the turn act about it.
        // With base (1, 0), scale 2, a turn of 90° and the insert at (10, 10), the point (2, 0)
        // goes through (1, 0), (2, 0) and (0, 2) to (10, 12).
        const Affine own = Move(-base.X(), -base.Y())
                               .Then(Stretch(insert.Scale.X(), insert.Scale.Y()))
                               .Then(Turn(insert.Degrees))
                               .Then(Move(insert.At.X(), insert.At.Y()));
        // The insert's own transform first, then that of the inserts around it.
        const Affine placed = own.Then(t);
        Walk(*home, block ? block->Entities : home->Entities, placed, depth + 1, weight);
    }

    // "<name>.dxf" in the symbol folder or any folder under it, or empty.
    std::string SymbolFile(const std::string& name) const {
        namespace fs = std::filesystem;
        const fs::path folder(m_source.SymbolFolder);
        std::error_code error;
        // A file at the given path under the folder wins over one found by searching.
        if (fs::is_regular_file(folder / (name + ".dxf"), error)) return (folder / (name + ".dxf")).string();
        // The search compares bare file names, so any folder part of the name is dropped; the
        // first match met is taken.
        const std::string wanted = fs::path(name).filename().string() + ".dxf";
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error))
            if (it->path().filename() == wanted && it->is_regular_file(error)) return it->path().string();
        return {};
    }

    // A symbol's drawing, read once; null (with the first such error kept) when there is none.
    const DxfDrawing* Symbol(const std::string& name) {
        // Without a symbol folder, or for a name starting with an asterisk, the insert is skipped
        // and no error is kept.
        if (m_source.SymbolFolder.empty() || name.empty() || name[0] == '*') return nullptr;
        const auto found = m_symbols.find(name);
        if (found != m_symbols.end()) return found->second.get();
        const std::string path = SymbolFile(name);
        DxfReadResult read = path.empty()
                                 ? DxfReadResult{false, "no " + name + ".dxf in " + m_source.SymbolFolder, {}, {}}
                                 : DxfReader::Read(path);
        // The entry is made even when reading failed; its null keeps the file from being searched
        // for again.
        std::unique_ptr<DxfDrawing>& kept = m_symbols[name];
        if (read.Succeeded)
            kept = std::make_unique<DxfDrawing>(std::move(read.Drawing));
        else if (m_error.empty())
            m_error = m_source.File + ": the block \"" + name + "\" is neither in the file nor a symbol: " + read.Error;
        return kept.get();
    }

    kest::IDocument* m_document;
    // A reference: the source must outlive the importer.
    const DxfContentSource& m_source;
    const DxfDrawing* m_drawing = nullptr;
    std::vector<Node> m_nodes;
    std::map<int, kest::ElementId> m_styles;
    // Held by pointer so that a drawing being walked stays where it is while symbols inside it are
    // added.
    std::map<std::string, std::unique_ptr<DxfDrawing>> m_symbols;
    std::string m_error;
};

}  // namespace

// Each call has an importer of its own, so styles and symbols are remembered within one import,
// not between them.
DxfContentResult ImportDxfContent(kest::IDocument* document, const DxfContentSource& source) {
    return Importer(document, source).Run();
}

}  // namespace qimdxf
