#pragma once
#include <functional>
#include <vector>

#include "kest/ElementId.h"
#include "kest/KestApi.h"
#include "kest/OwnerPtr.h"

namespace kest {

class IElement;
class IGraphicsElementShape;
class IModelView;

// The graphics one element shows in a view.
struct KEST_API ViewElementGraphics {
    ElementId Element;
    OwnerPtr<IGraphicsElementShape> Shape;
    // True: the element's view-specific shape, not its model shape.
    bool IsViewSpecific = false;
};

// What the view shows, element by element in creation order: the elements
// the view's own visibility test shows (IModelView::IsElementVisible, by
// view-specific shape: status, filter, view-specific shape component). An
// element with a view-specific shape component comes with its view-specific
// shape (none when the component gives none); any other element with a copy
// of its model shape, if it has one. Empty for a null view.
KEST_API std::vector<ViewElementGraphics> CollectViewGraphics(const IModelView* modelView);

// The same elements and graphics, each handed to `visit` as it is found and
// without a copy of a model shape: the shape is the element's own (or the
// view-specific shape made for the call) and lives until `visit` returns.
using ViewGraphicsVisitor =
    std::function<void(const IElement& element, const IGraphicsElementShape& shape, bool isViewSpecific)>;
KEST_API void VisitViewGraphics(const IModelView* modelView, const ViewGraphicsVisitor& visit);

}  // namespace kest
