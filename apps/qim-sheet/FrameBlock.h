#pragma once
// Frames of sheets as the application draws and finds them.
#include <string>

namespace kest {
class Box3d;
class Vector3d;
class ElementId;
class IDocument;
class IGraphicsElementShape;
class IInstance;
}  // namespace kest

namespace qimsheet {

// Draws the frame's title block (sheet name, number, code, the paper when the
// sheet has one, scale and the office fields) and, on paper, the frame's
// border into the instance's model shape, which the sheet's view shows; false
// for an instance without frame data or position.
bool DrawTitleBlock(kest::IInstance* instance);

// Draws the frame's title block from an office's template (as
// ReadTitleBlockTemplate gives it), its attributes filled with the frame's
// values, its extent's lower-right corner at the frame's position; the block
// is kept in the frame's graphics, so that later drawings and other
// programs need no file. Null goes back to the application's own block.
bool SetTitleBlockTemplate(kest::IInstance* instance, const kest::IGraphicsElementShape* block);
// Whether the frame's block is drawn from a template.
bool HasTitleBlockTemplate(const kest::IInstance* instance);

// The title block's extent on the sheet (without the frame's border), as
// drawn; false for an instance without frame data or position.
bool TitleBlockBox(const kest::IInstance* instance, kest::Box3d& box);

// The extent of a block with its lower-right corner there, on paper or not,
// with the office fields' cells or without.
kest::Box3d TitleBlockBoxAt(const kest::Vector3d& corner, bool onPaper, bool withFields);

// The frame of the sheet element, or null.
kest::IInstance* FindFrame(kest::IDocument* document, const kest::ElementId& sheetId);

// The frame's number parameter, read and written through the instance's parameters.
std::wstring FrameNumber(const kest::IInstance* instance);
bool SetFrameNumber(kest::IInstance* instance, const std::wstring& number);

}  // namespace qimsheet
