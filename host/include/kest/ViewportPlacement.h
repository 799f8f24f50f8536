#pragma once
#include "kest/KestApi.h"
#include "kest/Math.h"

namespace kest {

class IDrawingViewport;
class IModelView;

// The part of model space a view shows: its model extent (its crop box) or,
// while that is empty, the extent of its contents. Empty when both are.
KEST_API Box3d ShownExtent(const IModelView& view);

// How a viewport shows its view's model space on the sheet: the shown
// extent's lower-left corner lands on the viewport's, lengths times the
// view's scale, and nothing is drawn outside the viewport's box.
struct KEST_API ViewportPlacement {
    Box3d Clip;  // the viewport's box on the sheet
    Vector3d ModelOrigin;
    Vector3d SheetOrigin;
    double Scale = 1.0;

    Vector3d ToSheet(const Vector3d& model) const { return SheetOrigin + (model - ModelOrigin) * Scale; }
    Box3d ToSheet(const Box3d& model) const;
};

// False for a viewport whose view is missing, shows nothing or has no
// positive scale, or whose box is empty.
KEST_API bool PlaceViewport(const IDrawingViewport& viewport, ViewportPlacement& placement);

}  // namespace kest
