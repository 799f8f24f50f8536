// dxflib does the parsing; this collects what it reports into a DxfDrawing
// and refuses what dxflib would read as an empty drawing (binary DXF, other
// files, files cut short) with a reason.
#include "DxfReader.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "DxfText.h"

namespace qimdxf {

// Compares names exactly, case included, and returns the first match in file order, or null if
// there is none. The pointer leads into Blocks, so it holds only until that vector grows or the
// drawing goes away.
const DxfBlock* DxfDrawing::FindBlock(const std::string& name) const {
    for (const DxfBlock& block : Blocks)
        if (block.Name == name) return &block;
    return nullptr;
}

namespace {

namespace fs = std::filesystem;

// The entity types kept, and the words that mark sections and blocks.
const std::set<std::string>& KeptTypes() {
    // StartEntity uses this set only to decide what to count in Skipped. Adding a type here stops
    // it being counted but does not collect it; that takes a callback in Collector.
    static const std::set<std::string> s_types = {
        "LINE",   "ARC",    "CIRCLE", "ELLIPSE",  "POLYLINE", "LWPOLYLINE", "VERTEX", "SEQEND", "TEXT", "MTEXT",
        "INSERT", "ATTRIB", "ATTDEF", "VIEWPORT", "SECTION",  "ENDSEC",     "BLOCK",  "ENDBLK", "EOF"};
    return s_types;
}

// An ATTDEF as its group codes give it: dxflib passes over this entity.
struct PendingDefinition {
    // True from the ATTDEF's code 0 until FinishDefinition stores or drops it.
    bool Open = false;
    DxfText Text;
    double X = 0, Y = 0, AlignX = 0, AlignY = 0;
};

// dxflib passes each code and value pair to processCodeValuePair before acting on it, and reports
// an entity only once the next code 0 shows that it is complete. So StartEntity for the following
// entity runs before the add callback of the one just read. The handling of m_insert and of
// pending definitions depends on this order.
class Collector : public DL_CreationAdapter {
public:
    DxfDrawing Drawing;
    std::map<std::string, int> Skipped;
    int Sections = 0;
    bool SawEof = false;

    using DL_CreationAdapter::processCodeValuePair;
    void processCodeValuePair(unsigned int code, const std::string& value) override {
        if (code == 0) {
            m_sectionStarts = value == "SECTION";
            return StartEntity(value);
        }
        // A section's name is the code 2 right after "0 SECTION". The flag falls at the next pair,
        // whatever it is, so a later code 2, such as a block name or an attribute tag, leaves
        // m_section alone.
        if (code == 2 && m_sectionStarts) m_section = value;
        m_sectionStarts = false;
        // A header variable takes two pairs: code 9 gives its name, then code 1 its value. The
        // flag carries the match from the first to the second.
        if (code == 9 && value == "$ACADVER") m_nextIsVersion = true;
        if (code == 1 && m_nextIsVersion) {
            Drawing.Version = value;
            m_nextIsVersion = false;
        }
        if (m_definition.Open) DefinitionCode(code, value);
    }

    using DL_CreationAdapter::setVariableString;
    void setVariableString(const std::string& key, const std::string& value, int /*code*/) override {
        if (key == "$ACADVER") Drawing.Version = value;
    }

    void addLayer(const DL_LayerData& data) override {
        Drawing.Layers.push_back(data.name);
        // The weight comes with the common attributes, not in DL_LayerData. If a layer name
        // repeats, Layers lists it twice while the map keeps the last weight.
        Drawing.LayerLineWeights[data.name] = getAttributes().getWidth();
    }
    void addTextStyle(const DL_StyleData& data) override {
        Drawing.TextStyles.push_back({data.name, data.primaryFontFile, data.widthFactor});
    }

    void addBlock(const DL_BlockData& data) override {
        Drawing.Blocks.push_back({data.name, {data.bpx, data.bpy, data.bpz}, {}});
        // Until endBlock, Target sends entities to the block just added, which must stay the last
        // in Blocks.
        m_inBlock = true;
    }
    void endBlock() override {
        FinishDefinition();
        m_inBlock = false;
    }

    void addLine(const DL_LineData& d) override {
        Target().Lines.push_back({Properties(), {d.x1, d.y1, d.z1}, {d.x2, d.y2, d.z2}});
    }
    void addArc(const DL_ArcData& d) override {
        Target().Arcs.push_back({Properties(), {d.cx, d.cy, d.cz}, d.radius, d.angle1, d.angle2});
    }
    void addCircle(const DL_CircleData& d) override {
        Target().Arcs.push_back({Properties(), {d.cx, d.cy, d.cz}, d.radius, 0, 360});
    }
    void addEllipse(const DL_EllipseData& d) override {
        Target().Ellipses.push_back(
            {Properties(), {d.cx, d.cy, d.cz}, {d.mx, d.my, d.mz}, d.ratio, d.angle1, d.angle2});
    }
    void addPolyline(const DL_PolylineData& d) override {
        DxfEntities& target = Target();
        // Bit 1 of the flags means closed: 129 & 1 gives 1, closed; 128 & 1 gives 0, open. The
        // vertices arrive afterwards through addVertex.
        target.Polylines.push_back({Properties(), {}, (d.flags & 1) != 0});
        m_polyline = &target.Polylines.back();
    }
    void addVertex(const DL_VertexData& d) override {
        if (m_polyline) m_polyline->Vertices.push_back({{d.x, d.y, d.z}, d.bulge});
    }
    void endSequence() override { m_polyline = nullptr; }

    void addText(const DL_TextData& d) override { Target().Texts.push_back(Text(d, false)); }
    void addMText(const DL_MTextData& d) override {
        DxfText text;
        text.Properties = Properties();
        text.Content = DecodeDxfText(d.text);
        text.Style = d.style;
        text.At = {d.ipx, d.ipy, d.ipz};
        text.Height = d.height;
        // dxflib gives text angles in radians, so π/2 becomes 90 here; arc and insert angles come
        // in degrees and are copied as they are.
        text.Degrees = d.angle * 180.0 / M_PI;
        text.Multiline = true;
        // Attachment 1 to 9: top, middle, bottom rows of left, centre, right.
        if (d.attachmentPoint >= 1 && d.attachmentPoint <= 9) {
            // Attachment 6 gives 5 % 3 = 2, right, and 3 - 5 / 3 = 2, middle, by integer division.
            // A value outside 1 to 9 leaves both at 0, left and baseline.
            text.HorizontalAlignment = (d.attachmentPoint - 1) % 3;
            text.VerticalAlignment = 3 - (d.attachmentPoint - 1) / 3;
        }
        Target().Texts.push_back(text);
    }
    void addInsert(const DL_InsertData& d) override {
        DxfEntities& target = Target();
        target.Inserts.push_back({Properties(), d.name, {d.ipx, d.ipy, d.ipz}, {d.sx, d.sy, d.sz}, d.angle, {}});
        // Kept so that addAttribute can attach the ATTRIBs that follow. An attribute that arrives
        // with no insert pending is dropped.
        m_insert = &target.Inserts.back();
    }
    void addAttribute(const DL_AttributeData& d) override {
        DxfText text = Text(d, false);
        text.Tag = d.tag;
        if (m_insert) m_insert->Attributes.push_back(text);
    }

private:
    // Call this inside the callback that stores the entity, since the answer changes with addBlock
    // and endBlock.
    DxfEntities& Target() {
        return m_inBlock && !Drawing.Blocks.empty() ? Drawing.Blocks.back().Entities : Drawing.Entities;
    }

    // Reads the attributes dxflib set for the entity being reported, so it is only right during
    // that entity's callback.
    DxfProperties Properties() {
        const DL_Attributes attributes = getAttributes();
        return {attributes.getLayer(), attributes.getColor(), attributes.isInPaperSpace(), attributes.getWidth()};
    }

    DxfText Text(const DL_TextData& d, bool multiline) {
        DxfText text;
        text.Properties = Properties();
        text.Content = DecodeDxfText(d.text);
        text.Style = d.style;
        text.At = {d.ipx, d.ipy, d.ipz};
        text.AlignedAt = {d.apx, d.apy, d.apz};
        text.Height = d.height;
        text.Degrees = d.angle * 180.0 / M_PI;
        text.HorizontalAlignment = d.hJustification;
        text.VerticalAlignment = d.vJustification;
        text.Multiline = multiline;
        return text;
    }

    void StartEntity(const std::string& type) {
        // The new code 0 ends a pending ATTDEF, which must be stored before m_definition is reset
        // below for the next one.
        FinishDefinition();
        if (type == "EOF") SawEof = true;
        if (type == "SECTION") ++Sections;
        if (type == "ENDSEC") {
            m_section.clear();
            m_insert = nullptr;
        }
        // Returns before m_insert is cleared, so several ATTRIBs in a row all reach the same
        // insert.
        if (type == "SEQEND" || type == "ATTRIB") return;
        // A new entity ends the attributes of the insert before it.
        if (type != "SECTION" && type != "ENDSEC") m_insert = nullptr;
        if (type == "ATTDEF") {
            m_definition = PendingDefinition{};
            m_definition.Open = true;
            return;
        }
        // Three HATCH entities in ENTITIES, for example, make Skipped["HATCH"] 3.
        if (InEntities() && !KeptTypes().count(type)) ++Skipped[type];
    }

    // Entities are counted in the ENTITIES and BLOCKS sections only, not in tables and objects.
    bool InEntities() const { return m_section == "ENTITIES" || m_section == "BLOCKS"; }

    void DefinitionCode(unsigned code, const std::string& value) {
        DxfText& text = m_definition.Text;
        // Text that does not start with a number gives 0.
        const auto number = [&value] { return std::strtod(value.c_str(), nullptr); };
        switch (code) {
            case 1: text.Content = DecodeDxfText(value); break;
            case 2: text.Tag = value; break;
            case 7: text.Style = value; break;
            case 8: text.Properties.Layer = value; break;
            case 10: m_definition.X = number(); break;
            case 20: m_definition.Y = number(); break;
            case 11: m_definition.AlignX = number(); break;
            case 21: m_definition.AlignY = number(); break;
            case 40: text.Height = number(); break;
            case 50: text.Degrees = number(); break;
            case 62: text.Properties.Color = static_cast<int>(std::strtol(value.c_str(), nullptr, 10)); break;
            case 72: text.HorizontalAlignment = static_cast<int>(std::strtol(value.c_str(), nullptr, 10)); break;
            case 74: text.VerticalAlignment = static_cast<int>(std::strtol(value.c_str(), nullptr, 10)); break;
            default: break;
        }
    }

    void FinishDefinition() {
        if (!m_definition.Open) return;
        // Cleared first, so the call from endBlock does nothing if StartEntity has already
        // finished the definition.
        m_definition.Open = false;
        DxfText& text = m_definition.Text;
        text.At = {m_definition.X, m_definition.Y, 0};
        text.AlignedAt = {m_definition.AlignX, m_definition.AlignY, 0};
        // strtod accepts "nan" and "inf"; a definition with such a height is left out.
        if (std::isfinite(text.Height)) Target().AttributeDefinitions.push_back(text);
    }

    bool m_inBlock = false;
    bool m_sectionStarts = false;
    bool m_nextIsVersion = false;
    std::string m_section;
    // This and m_insert point at the last element of a vector in Drawing, so another push to that
    // vector may invalidate them; addPolyline and addInsert set them again after their push.
    DxfPolyline* m_polyline = nullptr;
    DxfInsert* m_insert = nullptr;
    PendingDefinition m_definition;
};

std::string Named(const std::string& path, const std::string& problem) { return path + ": " + problem; }

// The reason the file cannot be a DXF file dxflib reads, or empty.
std::string CheckFile(const std::string& path) {
    // With an error code passed in, the filesystem calls report failure through it instead of
    // throwing, so the caller gets a message.
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error) return Named(path, "cannot open: " + error.message());
    if (!fs::is_regular_file(status)) return Named(path, "is not a file");
    const uintmax_t size = fs::file_size(path, error);
    if (error) return Named(path, "cannot open: " + error.message());
    if (size == 0) return Named(path, "is empty");
    if (size > DxfReader::MaxFileBytes) return Named(path, "is larger than the longest DXF file read (256 MiB)");
    std::ifstream in(path, std::ios::binary);
    // 18 is the length of "AutoCAD Binary DXF", compared below without a terminator.
    char head[18] = {};
    in.read(head, sizeof head);
    // A file shorter than 18 bytes also fails the read, but its bytes are still compared; only a
    // read that yields nothing is an error.
    if (!in && in.gcount() == 0) return Named(path, "cannot be read");
    if (std::string(head, static_cast<size_t>(in.gcount())) == "AutoCAD Binary DXF")
        return Named(path, "is a binary DXF file; only ASCII DXF is read");
    return {};
}

}  // namespace

// On failure Error is set and Drawing is left unfilled, even if entities had been collected.
DxfReadResult DxfReader::Read(const std::string& path) {
    DxfReadResult result;
    result.Error = CheckFile(path);
    if (!result.Error.empty()) return result;
    Collector collector;
    DL_Dxf dxf;
    if (!dxf.in(path, &collector)) {
        result.Error = Named(path, "cannot be read");
        return result;
    }
    // Tested before the EOF marker because a file of another kind usually lacks both, and this
    // reason is the more accurate one.
    if (collector.Sections == 0) {
        result.Error = Named(path, "holds no DXF section; it is not a DXF file");
        return result;
    }
    if (!collector.SawEof) {
        result.Error = Named(path, "ends before its EOF marker; the file is cut short");
        return result;
    }
    // Moving is possible because parsing is over and the collector is not used again.
    result.Drawing = std::move(collector.Drawing);
    result.Skipped = std::move(collector.Skipped);
    result.Succeeded = true;
    return result;
}

}  // namespace qimdxf
