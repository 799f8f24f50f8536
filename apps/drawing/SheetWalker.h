#pragma once
// Draws a sheet through a painter, from what the host shows of it.
#include <vector>

#include "SheetPainter.h"

namespace kest {
class IDocument;
class IDrawingLayout;
}  // namespace kest

namespace qimdraw {

// The sheet's page (paper of its size, or fitting what it holds plus the
// host's margin), its paper edge, its view's graphics element by element and
// its viewports' borders. False, with nothing drawn, for a sheet without view.
bool WalkSheet(const kest::IDrawingLayout& sheet, int index, SheetPainter& painter);

// The extent of the paper the sheet is drawn on, in sheet coordinates.
kest::Box3d PaperOf(const kest::IDrawingLayout& sheet);

}  // namespace qimdraw
