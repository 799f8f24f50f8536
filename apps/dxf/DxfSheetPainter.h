#pragma once
// Sheets as DXF files, written with dxflib: one file per sheet, in model
// space at 1 unit = 1 mm (dxflib writes no paper-space layouts), R2000.
// Layers by kind ("frame", "title-block", "viewports", "titles", "text",
// "content"), texts as TEXT entities fitted between their baseline's ends in
// a text style named after their font, the title block as the block
// "title-block" inserted once, its values as attributes.
#include <string>
#include <vector>

#include "SheetPainter.h"

namespace kest {
class IDrawingLayout;
}

namespace qimdxf {

class DxfSheetPainter : public qimdraw::SheetPainter {
public:
    void BeginSheet(const qimdraw::SheetPage& page) override;
    void EndSheet() override;
    void BeginElement(qimdraw::SheetLayer layer, int64_t elementId) override;
    void EndElement() override;
    void Line(qimdraw::SheetLayer layer, const kest::Vector3d& from, const kest::Vector3d& to,
              const qimdraw::Pen& pen) override;
    void Arc(qimdraw::SheetLayer layer, const kest::Vector3d& centre, double radius, double startAngle, double sweep,
             const qimdraw::Pen& pen) override;
    void Rectangle(qimdraw::SheetLayer layer, const kest::Box3d& box, const qimdraw::Pen& pen) override;
    void Text(qimdraw::SheetLayer layer, const qimdraw::SheetText& text) override;

    // The DXF file of the sheet last ended; empty when dxflib could not write it.
    const std::string& File() const { return m_file; }

    // A stroke or a text as it is kept until the sheet ends: dxflib writes
    // the tables and the blocks before the entities.
    struct Stroke {
        qimdraw::SheetLayer Layer = qimdraw::SheetLayer::Content;
        qimdraw::Pen Pen;
        std::vector<kest::Vector3d> Points;  // a line's two, a closed polyline's corners
        bool Closed = false;
        kest::Vector3d Centre;  // arcs: centre, radius, anticlockwise from start to end (degrees)
        double Radius = 0;
        double StartDegrees = 0;
        double EndDegrees = 0;
    };
    struct Label {
        qimdraw::SheetLayer Layer;
        qimdraw::SheetText Text;
    };
    struct Content {
        std::vector<Stroke> Strokes;
        std::vector<Label> Labels;
    };

private:
    Content& Target(qimdraw::SheetLayer layer);

    qimdraw::SheetPage m_page;
    Content m_loose;
    Content m_titleBlock;
    bool m_inTitleBlock = false;
    std::string m_file;
};

// The sheet as a DXF file; empty for a sheet without view.
std::string DrawSheetDxf(const kest::IDrawingLayout& sheet, int index);

// The text as R2000 DXF stores it: ASCII, other characters as \U+XXXX.
std::string EncodeDxfText(const std::string& utf8);

}  // namespace qimdxf
