#pragma once
// What a sheet is drawn with, whatever the format: a page of paper, then the
// sheet's strokes and texts on named layers. Coordinates are the sheet's own,
// in millimetres with Y up; one unit on the sheet is one millimetre on paper.
#include <cstdint>
#include <string>

#include "kest/Math.h"

namespace qimdraw {

// What a stroke or text belongs to on the sheet.
enum class SheetLayer {
    Frame,       // the paper's edge and the drawing frame's border
    TitleBlock,  // the frame's title block: its lines and texts
    Viewports,   // the viewports' borders
    Titles,      // the viewports' titles
    Text,        // any other text
    Content,     // any other stroke
};

// "frame", "title-block", "viewports", "titles", "text", "content".
const char* LayerName(SheetLayer layer);

// A stroke's colour (0xRRGGBB) and width in millimetres.
struct Pen {
    uint32_t Rgb = 0;
    double Width = 0.25;
};

// One sheet of the set.
struct SheetPage {
    std::string Name;       // UTF-8
    int Index = 0;          // the sheet's place in the set, from 0
    kest::Box3d Paper;      // the paper's extent in sheet coordinates
    std::string PaperName;  // "A1", "A2+1/4", "A4 portrait", "500×300"; empty when the paper fits the content
};

// A text as the host measured it. Drawn with `Family` at `FontSize` from
// `Baseline` along `Direction`, its glyphs' up along `Up`, its advances times
// `Stretch` along the direction, it fills its measured box (`Width` along
// the direction, `Height` up from the box's lower-left corner `Origin`).
// Without a family (no font file found) the painter draws any font
// `FontSize` high from `Baseline` and fits it to `Width` itself.
struct SheetText {
    std::string Content;   // UTF-8
    std::string Family;    // the font family the host measured with, found by fontconfig
    std::string FontFile;  // that family's file when known, else empty
    double FontSize = 0;   // the font's em size, in millimetres
    kest::Vector3d Baseline;
    kest::Vector3d Direction = kest::Vector3d::UnitX;
    kest::Vector3d Up = kest::Vector3d::UnitY;
    double Stretch = 1;
    kest::Vector3d Origin;
    double Width = 0;
    double Height = 0;
    uint32_t Rgb = 0;
    std::string Tag;  // a title block's attribute: the tag its value is filled for
};

// Receives one sheet at a time: BeginSheet, then the strokes and texts, each
// element's between BeginElement and EndElement, then EndSheet.
class SheetPainter {
public:
    virtual ~SheetPainter() = default;

    virtual void BeginSheet(const SheetPage& page) = 0;
    virtual void EndSheet() = 0;
    // Around the graphics of one element of the sheet's view.
    virtual void BeginElement(SheetLayer /*layer*/, int64_t /*elementId*/) {}
    virtual void EndElement() {}

    virtual void Line(SheetLayer layer, const kest::Vector3d& from, const kest::Vector3d& to, const Pen& pen) = 0;
    // A circular arc from `startAngle` through `sweep` (radians, anticlockwise
    // on the sheet when positive; a full turn is ±2π), angles from +X.
    virtual void Arc(SheetLayer layer, const kest::Vector3d& centre, double radius, double startAngle, double sweep,
                     const Pen& pen) = 0;
    virtual void Rectangle(SheetLayer layer, const kest::Box3d& box, const Pen& pen) = 0;
    virtual void Text(SheetLayer layer, const SheetText& text) = 0;
    // Around what a viewport shows of its view: nothing is to be drawn outside
    // `box`. Strokes come already cut to it; a painter that can clip cuts the
    // texts too.
    virtual void BeginClip(const kest::Box3d& /*box*/) {}
    virtual void EndClip() {}
};

}  // namespace qimdraw
