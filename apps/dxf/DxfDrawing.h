#pragma once
// What a DXF file holds that this application draws: layers, text styles,
// blocks and the entities of model and paper space, in drawing units.
#include <map>
#include <string>
#include <vector>

#include "kest/Math.h"

namespace qimdxf {

// What every entity carries: its layer, its colour (an ACI index; 256 is
// "by layer", 0 "by block") and whether it lies in paper space.
struct DxfProperties {
    std::string Layer;
    int Color = 256;
    bool PaperSpace = false;
    // In hundredths of a millimetre; -1 by layer, -2 by block, -3 the default.
    int LineWeight = -1;
};

struct DxfLine {
    DxfProperties Properties;
    kest::Vector3d From;
    kest::Vector3d To;
};

// Arcs and circles: a circle runs from 0 to 360 degrees.
struct DxfArc {
    DxfProperties Properties;
    kest::Vector3d Centre;
    double Radius = 0;
    double StartDegrees = 0;
    double EndDegrees = 360;
};

// An ellipse or elliptical arc: the major axis from the centre (its end
// point relative to it), the minor axis as a ratio of it, and the part
// between two parameters (radians, 0 to 2π for the whole ellipse).
struct DxfEllipse {
    DxfProperties Properties;
    kest::Vector3d Centre;
    kest::Vector3d MajorAxis;
    double Ratio = 1;
    double StartParameter = 0;
    double EndParameter = 6.283185307179586;
};

// A vertex and the bulge of the segment that starts at it (tan of a quarter
// of the segment's arc angle; 0 for a straight segment).
struct DxfVertex {
    kest::Vector3d At;
    double Bulge = 0;
};

struct DxfPolyline {
    DxfProperties Properties;
    std::vector<DxfVertex> Vertices;
    bool Closed = false;
};

// TEXT, MTEXT, ATTRIB and ATTDEF. Content is UTF-8 with the DXF escapes
// (\U+XXXX, %%d, %%c, %%p) decoded; an MTEXT keeps its formatting codes.
struct DxfText {
    DxfProperties Properties;
    std::string Content;
    std::string Style;
    kest::Vector3d At;         // the first alignment point
    kest::Vector3d AlignedAt;  // the second, for aligned texts
    double Height = 0;
    double Degrees = 0;
    int HorizontalAlignment = 0;  // 0 left, 1 centre, 2 right, ...
    int VerticalAlignment = 0;    // 0 baseline, 1 bottom, 2 middle, 3 top
    bool Multiline = false;
    std::string Tag;  // ATTRIB and ATTDEF: the attribute's name
};

struct DxfInsert {
    DxfProperties Properties;
    std::string Block;
    kest::Vector3d At;
    kest::Vector3d Scale{1, 1, 1};
    double Degrees = 0;
    std::vector<DxfText> Attributes;  // the ATTRIBs that follow it
};

struct DxfEntities {
    std::vector<DxfLine> Lines;
    std::vector<DxfArc> Arcs;
    std::vector<DxfEllipse> Ellipses;
    std::vector<DxfPolyline> Polylines;
    std::vector<DxfText> Texts;
    std::vector<DxfText> AttributeDefinitions;
    std::vector<DxfInsert> Inserts;

    size_t Count() const {
        return Lines.size() + Arcs.size() + Ellipses.size() + Polylines.size() + Texts.size() +
               AttributeDefinitions.size() + Inserts.size();
    }
};

struct DxfBlock {
    std::string Name;
    kest::Vector3d Base;
    DxfEntities Entities;
};

struct DxfTextStyle {
    std::string Name;
    std::string FontFile;
    double WidthFactor = 1;
};

struct DxfDrawing {
    std::string Version;  // $ACADVER, "AC1015" for R2000
    std::vector<std::string> Layers;
    std::map<std::string, int> LayerLineWeights;  // by layer name, as entities give theirs
    std::vector<DxfTextStyle> TextStyles;
    std::vector<DxfBlock> Blocks;  // the *Model_Space and *Paper_Space blocks included
    DxfEntities Entities;          // the ENTITIES section, model and paper space

    const DxfBlock* FindBlock(const std::string& name) const;
};

}  // namespace qimdxf
