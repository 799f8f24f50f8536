#pragma once
// An office's own title block, read from a DXF file: its lines, arcs,
// circles, polylines and texts, and its attribute definitions, which are
// filled with the frame's values when the block is drawn.
#include <string>

#include "kest/GraphicsNode.h"
#include "kest/OwnerPtr.h"

namespace qimsheet {

struct TitleBlockTemplate {
    // The block as graphics in the file's own coordinates (1 unit = 1 mm),
    // its box the block's extent; attribute texts carry the node ids of
    // their tags and hold no value yet.
    kest::OwnerPtr<kest::IGraphicsElementShape> Block;
    int Attributes = 0;  // attribute definitions a value fills
    int Unfilled = 0;    // attribute definitions of other tags, drawn with their default text
};

// The template in the file; false with the reason, naming the file, for a
// file that is no DXF or holds nothing to draw.
bool ReadTitleBlockTemplate(const std::string& file, TitleBlockTemplate& result, std::string& error);

}  // namespace qimsheet
