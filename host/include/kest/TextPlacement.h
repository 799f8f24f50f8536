#pragma once
#include "kest/KestApi.h"
#include "kest/Math.h"

namespace kest {

class IGraphicsNode;

// Where a text node of this host lies on its plane: the lower-left corner of
// its measured box in the text's own frame, the way the text runs, its up,
// and the box's measured width and height.
struct TextPlacement {
    Vector3d Origin, Direction, Up;
    double Width = 0, Height = 0;
};

// The placement of a text or rich text node; false for any other node.
KEST_API bool PlaceText(const IGraphicsNode& node, TextPlacement& placement);

}  // namespace kest
