#pragma once
// A DXF drawing, or a region of it, as model graphics of the host: what a
// view's content holds. Lines, polylines (their bulges as arcs), arcs,
// circles, texts and the blocks of inserts, placed as their inserts say.
#include <string>

#include "kest/GraphicsNode.h"
#include "kest/Math.h"
#include "kest/OwnerPtr.h"

namespace kest {
class IDocument;
}

namespace qimdxf {

struct DxfContentSource {
    std::string File;
    // Model millimetres per drawing unit: 1 for millimetres, 1000 for metres.
    double UnitLength = 1.0;
    // The part of the drawing to take, in drawing units; empty for all of it.
    kest::Box3d Region;
    // Where a block the file does not define is looked for, as "<folder>/<block>.dxf"; empty for nowhere.
    std::string SymbolFolder;
};

struct DxfContentResult {
    bool Succeeded = false;
    std::string Error;  // names the file and what is wrong
    // In model millimetres, the region's (else the drawing's) lower-left corner at the origin.
    kest::OwnerPtr<kest::IGraphicsElementShape> Graphics;
    kest::Box3d Extent;  // of the graphics
    size_t Nodes = 0;
};

// The drawing's line weights become graphics styles of the document
// ("content 0.35"), made the first time they are needed.
DxfContentResult ImportDxfContent(kest::IDocument* document, const DxfContentSource& source);

}  // namespace qimdxf
