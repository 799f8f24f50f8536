#pragma once
#include "kest/GraphicsNode.h"
#include "kest/Math.h"

namespace kest {

// Where a text node lies: its box's lower-left corner in the text's own
// frame, the way it runs and its up, its measured width, its height and the
// factor its advances are stretched by.
struct TextFrame {
    Vector3d Origin, Direction, Up;
    double Width = 0, Height = 0, WidthFactor = 1;
    Box3d Box() const;
};

// The frame of one of this host's text nodes; false for any other node.
bool TextFrameOf(const IGraphicsNode& node, TextFrame& frame);

}  // namespace kest
