#pragma once
// The attribute tags a title-block template may fill, and the graphics node
// ids that mark an attribute's text in a drawn block, so that the block can
// be drawn again with new values and written out with its tags.
#include <string>

#include "kest/GraphicsNode.h"

namespace qimdraw {

// What an attribute is filled with.
enum class TitleBlockValue {
    Project,
    Stage,
    DesignedBy,
    DrawnBy,
    CheckedBy,
    ApprovedBy,
    Date,
    Revision,
    SheetName,
    SheetNumber,
    SheetCode,
    Scale,
    Paper,
};

// The node of the template's group within a frame's graphics.
constexpr kest::GraphicsNodeId kTemplateGroupNode{20000};

// The node id of an attribute's text for the tag (Chinese field names or
// ASCII aliases, case aside); invalid for a tag no value fills.
kest::GraphicsNodeId AttributeNodeOfTag(const std::string& tag);
// The tag an attribute node stands for, as written to DXF; empty for other nodes.
std::string AttributeTagOfNode(const kest::GraphicsNodeId& node);
// What fills the attribute node; false for other nodes.
bool AttributeValueOfNode(const kest::GraphicsNodeId& node, TitleBlockValue& value);

}  // namespace qimdraw
