/*
 * Hands out a text node's frame as a placement, without the width factor.
 */
#include "kest/TextPlacement.h"

#include "graphics/TextFrame.h"

namespace kest {

bool PlaceText(const IGraphicsNode& node, TextPlacement& placement) {
    TextFrame frame;
    // Any other node leaves the caller's placement untouched.
    if (!TextFrameOf(node, frame)) return false;
    placement = {frame.Origin, frame.Direction, frame.Up, frame.Width, frame.Height};
    return true;
}

}  // namespace kest
