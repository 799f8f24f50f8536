// The file as dxflib lays it out: header, tables, blocks, entities, objects.
// dxflib writes only to a named file, so it writes to an anonymous memory
// file whose bytes are then written out as any picture is.
#include "DxfSheetFile.h"

#include <dxflib/dl_dxf.h>
#include <dxflib/dl_writer_ascii.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

namespace qimdxf {

namespace {

using kest::Vector3d;
using qimdraw::SheetLayer;

constexpr const char* kBlockName = "title-block";
constexpr const char* kStandardStyle = "Standard";
constexpr int kWhite = 7;  // ACI 7 draws black on white paper, white on a dark screen
constexpr int kFitAlignment = 5;
constexpr double kSameX = 0.01;  // mm: rules this close are one

const SheetLayer kLayers[] = {SheetLayer::Frame,  SheetLayer::TitleBlock, SheetLayer::Viewports,
                              SheetLayer::Titles, SheetLayer::Text,       SheetLayer::Content};

// The line weights DXF allows, in hundredths of a millimetre.
int LineWeight(double millimetres) {
    static const std::array<int, 24> s_weights = {0,  5,  9,  13, 15, 18,  20,  25,  30,  35,  40,  50,
                                                  53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};
    const double wanted = millimetres * 100.0;
    int best = s_weights[0];
    for (const int weight : s_weights)
        if (std::fabs(weight - wanted) < std::fabs(best - wanted)) best = weight;
    return best;
}

DL_Attributes AttributesOf(SheetLayer layer, const qimdraw::Pen& pen) {
    const int trueColor = (pen.Rgb & 0xFFFFFFU) == 0 ? -1 : static_cast<int>(pen.Rgb & 0xFFFFFFU);
    return {qimdraw::LayerName(layer), kWhite, trueColor, LineWeight(pen.Width), "CONTINUOUS"};
}

std::string StyleOf(const qimdraw::SheetText& text) { return text.Family.empty() ? kStandardStyle : text.Family; }

// A text fitted between its baseline's ends, as high as its measured box.
DL_TextData TextData(const qimdraw::SheetText& text, const Vector3d& offset, const std::string& content) {
    const Vector3d start = text.Baseline - offset;
    const Vector3d end = start + text.Direction * text.Width;
    const int alignment = text.Width > 0 ? kFitAlignment : 0;
    const double angle = std::atan2(text.Direction.Y(), text.Direction.X());
    return {start.X(),     start.Y(), 0, end.X(), end.Y(), 0, text.Height, 1.0, 0, alignment, 0, EncodeDxfText(content),
            StyleOf(text), angle};
}

class SheetFile {
public:
    SheetFile(DL_WriterA& writer, const qimdraw::SheetPage& page, const DxfSheetPainter::Content& loose,
              const DxfSheetPainter::Content& block)
        : m_w(writer), m_page(page), m_loose(loose), m_block(block) {
        SplitTitleBlock();
    }

    void Write() {
        Header();
        Tables();
        Blocks();
        Entities();
        m_dxf.writeObjects(m_w);
        m_dxf.writeObjectsEnd(m_w);
        m_w.dxfEOF();
    }

private:
    void Header() {
        m_dxf.writeHeader(m_w);
        m_w.dxfString(9, "$INSUNITS");
        m_w.dxfInt(70, 4);  // millimetres
        m_w.dxfString(9, "$MEASUREMENT");
        m_w.dxfInt(70, 1);
        const Vector3d& lo = m_page.Paper.GetMinPoint();
        const Vector3d& hi = m_page.Paper.GetMaxPoint();
        for (const auto& [name, point] :
             {std::pair{"$EXTMIN", lo}, {"$EXTMAX", hi}, {"$LIMMIN", lo}, {"$LIMMAX", hi}}) {
            m_w.dxfString(9, name);
            m_w.dxfReal(10, point.X());
            m_w.dxfReal(20, point.Y());
            if (name[1] == 'E') m_w.dxfReal(30, 0.0);
        }
        m_w.sectionEnd();
    }

    void Tables() {
        m_w.sectionTables();
        m_dxf.writeVPort(m_w);
        m_w.tableLinetypes(3);
        m_dxf.writeLinetype(m_w, DL_LinetypeData("BYBLOCK", "BYBLOCK", 0, 0, 0.0));
        m_dxf.writeLinetype(m_w, DL_LinetypeData("BYLAYER", "BYLAYER", 0, 0, 0.0));
        m_dxf.writeLinetype(m_w, DL_LinetypeData("CONTINUOUS", "Continuous", 0, 0, 0.0));
        m_w.tableEnd();
        m_w.tableLayers(static_cast<int>(std::size(kLayers)) + 1);
        m_dxf.writeLayer(m_w, DL_LayerData("0", 0), DL_Attributes("", kWhite, -3, "CONTINUOUS", 1.0));
        for (const SheetLayer layer : kLayers)
            m_dxf.writeLayer(m_w, DL_LayerData(qimdraw::LayerName(layer), 0),
                             DL_Attributes("", kWhite, -3, "CONTINUOUS", 1.0));
        m_w.tableEnd();
        Styles();
        m_dxf.writeView(m_w);
        m_dxf.writeUcs(m_w);
        m_w.tableAppid(1);
        m_dxf.writeAppid(m_w, "ACAD");
        m_w.tableEnd();
        m_dxf.writeDimStyle(m_w, 2.5, 0.625, 0.625, 0.625, 2.5);
        m_dxf.writeBlockRecord(m_w);
        if (HasBlock()) m_dxf.writeBlockRecord(m_w, kBlockName);
        m_w.tableEnd();
        m_w.sectionEnd();
    }

    // One style per font the texts are drawn in; dxflib stores the family
    // as AutoCAD does for TrueType fonts.
    void Styles() {
        std::set<std::string> families{kStandardStyle};
        for (const auto* content : {&m_loose, &m_block})
            for (const DxfSheetPainter::Label& label : content->Labels) families.insert(StyleOf(label.Text));
        m_w.tableStyle(static_cast<int>(families.size()));
        for (const std::string& family : families) {
            const std::string font = family == kStandardStyle ? "txt" : family;
            m_dxf.writeStyle(m_w, DL_StyleData(family, 0, 0.0, 1.0, 0.0, 0, 2.5, font, ""));
        }
        m_w.tableEnd();
    }

    void Blocks() {
        m_w.sectionBlocks();
        for (const char* name : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
            m_dxf.writeBlock(m_w, DL_BlockData(name, 0, 0.0, 0.0, 0.0));
            m_dxf.writeEndBlock(m_w, name);
        }
        if (HasBlock()) {
            m_dxf.writeBlock(m_w, DL_BlockData(kBlockName, m_fields.empty() ? 0 : 2, 0.0, 0.0, 0.0));
            Strokes(m_block.Strokes, m_base);
            for (const DxfSheetPainter::Label* label : m_fixedTexts)
                m_dxf.writeText(m_w, TextData(label->Text, m_base, label->Text.Content),
                                AttributesOf(label->Layer, {label->Text.Rgb, 0}));
            for (const Field& field : m_fields) AttributeDefinition(field);
            m_dxf.writeEndBlock(m_w, kBlockName);
        }
        m_w.sectionEnd();
    }

    void Entities() {
        m_w.sectionEntities();
        Strokes(m_loose.Strokes, Vector3d::Zero);
        for (const DxfSheetPainter::Label& label : m_loose.Labels)
            m_dxf.writeText(m_w, TextData(label.Text, Vector3d::Zero, label.Text.Content),
                            AttributesOf(label.Layer, {label.Text.Rgb, 0}));
        if (HasBlock()) Insert();
        m_w.sectionEnd();
    }

    void Strokes(const std::vector<DxfSheetPainter::Stroke>& strokes, const Vector3d& offset) {
        for (const DxfSheetPainter::Stroke& s : strokes) {
            const DL_Attributes attributes = AttributesOf(s.Layer, s.Pen);
            if (s.Radius > 0) {
                const Vector3d c = s.Centre - offset;
                if (s.EndDegrees - s.StartDegrees >= 360.0 - 1e-9)
                    m_dxf.writeCircle(m_w, DL_CircleData(c.X(), c.Y(), 0, s.Radius), attributes);
                else
                    m_dxf.writeArc(m_w, DL_ArcData(c.X(), c.Y(), 0, s.Radius, s.StartDegrees, s.EndDegrees),
                                   attributes);
            } else if (s.Points.size() == 2 && !s.Closed) {
                const Vector3d a = s.Points[0] - offset;
                const Vector3d b = s.Points[1] - offset;
                m_dxf.writeLine(m_w, DL_LineData(a.X(), a.Y(), 0, b.X(), b.Y(), 0), attributes);
            } else {
                const auto count = static_cast<int>(s.Points.size());
                m_dxf.writePolyline(m_w, DL_PolylineData(count, 0, 0, s.Closed ? 1 : 0), attributes);
                for (const Vector3d& p : s.Points)
                    m_dxf.writeVertex(m_w, DL_VertexData(p.X() - offset.X(), p.Y() - offset.Y(), 0, 0));
                m_dxf.writePolylineEnd(m_w);
            }
        }
    }

    // A value of the title block: the text it is filled with and the label of its row.
    struct Field {
        std::string Tag;
        const DxfSheetPainter::Label* Value;
        std::string Prompt;
    };

    bool HasBlock() const { return !m_block.Strokes.empty() || !m_block.Labels.empty(); }

    // Rows of the block by baseline, top down. The block's upright rules part
    // a row into cells that alternate label and value from the left (the
    // frame data's one pair, the office fields' two): a label stays in the
    // block, a value becomes an attribute prompted by the label of the cell
    // before it. A row no rule parts reads as one pair: its first text the
    // label, the rest values.
    void SplitTitleBlock() {
        Box3dOfBlock();
        if (SplitByTags()) return;
        std::map<long long, std::vector<const DxfSheetPainter::Label*>, std::greater<>> rows;
        for (const DxfSheetPainter::Label& label : m_block.Labels)
            rows[std::llround(label.Text.Baseline.Y() * 100.0)].push_back(&label);
        for (auto& [y, row] : rows) {
            std::sort(row.begin(), row.end(),
                      [](const auto* a, const auto* b) { return a->Text.Baseline.X() < b->Text.Baseline.X(); });
            const std::vector<double> rules = RulesAcross(row.front()->Text.Baseline.Y());
            const DxfSheetPainter::Label* label = nullptr;
            size_t labelCell = 0;
            for (size_t i = 0; i < row.size(); ++i) {
                const size_t cell = rules.empty() ? std::min<size_t>(i, 1) : CellOf(rules, row[i]->Text.Baseline.X());
                if (cell % 2 == 0) {
                    m_fixedTexts.push_back(row[i]);
                    label = row[i];
                    labelCell = cell;
                    continue;
                }
                const bool ownLabel = label && labelCell + 1 == cell;
                m_fields.push_back(
                    {"FIELD" + std::to_string(m_fields.size() + 1), row[i], ownLabel ? label->Text.Content : ""});
            }
        }
    }

    // A template's block names its attributes: those texts are the fields, the rest stays.
    bool SplitByTags() {
        const auto tagged = std::any_of(m_block.Labels.begin(), m_block.Labels.end(),
                                        [](const DxfSheetPainter::Label& label) { return !label.Text.Tag.empty(); });
        if (!tagged) return false;
        for (const DxfSheetPainter::Label& label : m_block.Labels) {
            if (label.Text.Tag.empty())
                m_fixedTexts.push_back(&label);
            else
                m_fields.push_back({EncodeDxfText(label.Text.Tag), &label, label.Text.Tag});
        }
        return true;
    }

    // The x of the block's upright lines that cross the height, left to right, each once.
    std::vector<double> RulesAcross(double y) const {
        std::vector<double> rules;
        for (const DxfSheetPainter::Stroke& s : m_block.Strokes) {
            if (s.Radius > 0 || s.Points.size() != 2) continue;
            const Vector3d& a = s.Points[0];
            const Vector3d& b = s.Points[1];
            if (std::fabs(a.X() - b.X()) > kSameX || y < std::min(a.Y(), b.Y()) || y > std::max(a.Y(), b.Y())) continue;
            rules.push_back(a.X());
        }
        std::sort(rules.begin(), rules.end());
        rules.erase(std::unique(rules.begin(), rules.end(), [](double l, double r) { return r - l < kSameX; }),
                    rules.end());
        return rules;
    }

    // The cell a text starting at x stands in: 0 for the one right of the first rule (or left of all).
    static size_t CellOf(const std::vector<double>& rules, double x) {
        const auto right = std::upper_bound(rules.begin(), rules.end(), x);
        const auto crossed = static_cast<size_t>(right - rules.begin());
        return crossed == 0 ? 0 : crossed - 1;
    }

    void Box3dOfBlock() {
        kest::Box3d extent;
        for (const DxfSheetPainter::Stroke& s : m_block.Strokes) {
            for (const Vector3d& p : s.Points) extent.MergePoint(p);
            if (s.Radius > 0) extent.MergePoint(s.Centre - Vector3d(s.Radius, s.Radius, 0));
        }
        for (const DxfSheetPainter::Label& label : m_block.Labels) extent.MergePoint(label.Text.Origin);
        m_base = extent.IsEmpty() ? Vector3d::Zero : Vector3d(extent.GetMinPoint().X(), extent.GetMinPoint().Y(), 0);
    }

    // dxflib has no ATTDEF: written from its primitives as its ATTRIB is.
    void AttributeDefinition(const Field& field) {
        const qimdraw::SheetText& text = field.Value->Text;
        const DL_TextData data = TextData(text, m_base, text.Content);
        m_w.entity("ATTDEF");
        m_w.dxfString(100, "AcDbEntity");
        m_w.entityAttributes(AttributesOf(field.Value->Layer, {text.Rgb, 0}));
        m_w.dxfString(100, "AcDbText");
        m_w.dxfReal(10, data.ipx);
        m_w.dxfReal(20, data.ipy);
        m_w.dxfReal(30, 0.0);
        m_w.dxfReal(40, data.height);
        m_w.dxfString(1, data.text);
        m_w.dxfReal(50, data.angle * 180.0 / kest::Constants::MATH_PI);
        m_w.dxfString(7, data.style);
        m_w.dxfInt(72, data.hJustification);
        m_w.dxfReal(11, data.apx);
        m_w.dxfReal(21, data.apy);
        m_w.dxfReal(31, 0.0);
        m_w.dxfString(100, "AcDbAttributeDefinition");
        m_w.dxfString(3, EncodeDxfText(field.Prompt));
        m_w.dxfString(2, field.Tag);
        m_w.dxfInt(70, 0);
        m_w.dxfInt(74, 0);
    }

    // The block inserted where it was drawn, its values as attributes after
    // it (66: attributes follow; SEQEND ends them).
    void Insert() {
        const DL_Attributes attributes = AttributesOf(SheetLayer::TitleBlock, {});
        m_dxf.writeInsert(m_w, DL_InsertData(kBlockName, m_base.X(), m_base.Y(), 0, 1, 1, 1, 0, 1, 1, 0, 0),
                          attributes);
        if (m_fields.empty()) return;
        m_w.dxfInt(66, 1);
        for (const Field& field : m_fields) {
            const qimdraw::SheetText& text = field.Value->Text;
            const DL_TextData data = TextData(text, Vector3d::Zero, text.Content);
            m_dxf.writeAttribute(m_w, DL_AttributeData(data, field.Tag),
                                 AttributesOf(field.Value->Layer, {text.Rgb, 0}));
        }
        m_w.entity("SEQEND");
        m_w.dxfString(100, "AcDbEntity");
        m_w.dxfString(8, qimdraw::LayerName(SheetLayer::TitleBlock));
    }

    DL_Dxf m_dxf;
    DL_WriterA& m_w;
    const qimdraw::SheetPage& m_page;
    const DxfSheetPainter::Content& m_loose;
    const DxfSheetPainter::Content& m_block;
    Vector3d m_base;
    std::vector<const DxfSheetPainter::Label*> m_fixedTexts;
    std::vector<Field> m_fields;
};

// The bytes of the memory file.
std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
        at += n;
    }
    return bytes;
}

}  // namespace

std::string WriteSheetFile(const qimdraw::SheetPage& page, const DxfSheetPainter::Content& loose,
                           const DxfSheetPainter::Content& titleBlock) {
    const int fd = ::memfd_create("qim-sheet-dxf", MFD_CLOEXEC);
    if (fd < 0) return {};
    bool written = false;
    {
        DL_WriterA writer(("/proc/self/fd/" + std::to_string(fd)).c_str(), DL_Codes::AC1015);
        if (!writer.openFailed()) {
            SheetFile(writer, page, loose, titleBlock).Write();
            writer.close();
            written = true;
        }
    }
    std::string bytes = written ? ReadAll(fd) : std::string();
    ::close(fd);
    return bytes;
}

}  // namespace qimdxf
