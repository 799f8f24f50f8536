/*
 * Turns title block tags into graphics node ids and back through one table. AttributeNodeOfTag
 * gives a text the id that stands for its tag's place in the table; later AttributeTagOfNode and
 * AttributeValueOfNode recover the tag and what fills it from that id alone. Nothing else is
 * stored with the text, so ids in drawn blocks depend on the table's order.
 */
#include "TitleBlockTags.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace qimdraw {

namespace {

// One accepted spelling; several entries may share a value.
struct Tag {
    const char* Name;  // UTF-8, ASCII in upper case
    TitleBlockValue Value;
};

using V = TitleBlockValue;

// Stored by place: a drawn block's node ids index this table, so entries are only ever appended.
const Tag kTags[] = {
    {"项目名称", V::Project},
    {"PROJECT", V::Project},
    {"PROJECT_NAME", V::Project},
    {"设计阶段", V::Stage},
    {"STAGE", V::Stage},
    {"PHASE", V::Stage},
    {"设计", V::DesignedBy},
    {"DESIGNED", V::DesignedBy},
    {"DESIGNED_BY", V::DesignedBy},
    {"DESIGNER", V::DesignedBy},
    {"制图", V::DrawnBy},
    {"DRAWN", V::DrawnBy},
    {"DRAWN_BY", V::DrawnBy},
    {"校对", V::CheckedBy},
    {"CHECKED", V::CheckedBy},
    {"CHECKED_BY", V::CheckedBy},
    {"审定", V::ApprovedBy},
    {"APPROVED", V::ApprovedBy},
    {"APPROVED_BY", V::ApprovedBy},
    {"日期", V::Date},
    {"DATE", V::Date},
    {"版本", V::Revision},
    {"REV", V::Revision},
    {"REVISION", V::Revision},
    {"图纸名称", V::SheetName},
    {"图名", V::SheetName},
    {"SHEET_NAME", V::SheetName},
    {"TITLE", V::SheetName},
    {"图纸编号", V::SheetNumber},
    {"图号", V::SheetNumber},
    {"SHEET_NUMBER", V::SheetNumber},
    {"SHEET_NO", V::SheetNumber},
    {"NUMBER", V::SheetNumber},
    {"图纸代号", V::SheetCode},
    {"SHEET_CODE", V::SheetCode},
    {"CODE", V::SheetCode},
    {"图纸比例", V::Scale},
    {"比例", V::Scale},
    {"SCALE", V::Scale},
    {"图纸规格", V::Paper},
    {"PAPER", V::Paper},
    {"SIZE", V::Paper},
    {"项目", V::Project},
    {"阶段", V::Stage},
    {"REVISION_NO", V::Revision},
};

// Entry 0 has this id, so "stage", found at entry 4, becomes 20005.
constexpr int kFirstAttributeNode = 20001;

// Bytes outside a to z stay as they are, which leaves the Chinese names' UTF-8 intact.
std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The table's entry of a node, or null.
const Tag* TagOfNode(const kest::GraphicsNodeId& node) {
    const int index = node.AsInt() - kFirstAttributeNode;
    // Ids outside the table are ordinary nodes; the template group's 20000 gives -1.
    if (index < 0 || index >= static_cast<int>(std::size(kTags))) return nullptr;
    return &kTags[index];
}

}  // namespace

kest::GraphicsNodeId AttributeNodeOfTag(const std::string& tag) {
    const std::string wanted = Upper(tag);
    const auto* found =
        std::find_if(std::begin(kTags), std::end(kTags), [&](const Tag& t) { return wanted == t.Name; });
    if (found == std::end(kTags)) return {};
    return kest::GraphicsNodeId(kFirstAttributeNode + static_cast<int>(found - std::begin(kTags)));
}

// Gives the table's spelling, so a tag written in lower case comes back in upper case.
std::string AttributeTagOfNode(const kest::GraphicsNodeId& node) {
    const Tag* tag = TagOfNode(node);
    return tag ? tag->Name : std::string();
}

// Leaves `value` untouched when it returns false.
bool AttributeValueOfNode(const kest::GraphicsNodeId& node, TitleBlockValue& value) {
    const Tag* tag = TagOfNode(node);
    if (!tag) return false;
    value = tag->Value;
    return true;
}

}  // namespace qimdraw
