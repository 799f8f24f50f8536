// Where a viewport puts its view's model space on the sheet.
#include "kest/ViewportPlacement.h"

#include "kest/Document.h"
#include "kest/DrawingLayout.h"
#include "kest/ModelView.h"
#include "kest/ViewContent.h"

namespace kest {

// Works out which part of a view's model space a viewport shows and where it lands on the sheet.
// ShownExtent prefers the view's own extent and otherwise merges the boxes of its contents;
// PlaceViewport combines that box with the viewport's corner and size and the view's scale.
Box3d ShownExtent(const IModelView& view) {
    const Box3d crop = view.GetModelExtent();
    if (!crop.IsEmpty()) return crop;
    Box3d extent;
    for (const IViewContent* content : IViewContent::OfView(view.GetDocument(), view.GetElementId()))
        extent.MergeBox(content->GetExtent());
    return extent;
}

Box3d ViewportPlacement::ToSheet(const Box3d& model) const {
    if (model.IsEmpty()) return model;
    return Box3d::Create(ToSheet(model.GetMinPoint()), ToSheet(model.GetMaxPoint()));
}

bool PlaceViewport(const IDrawingViewport& viewport, ViewportPlacement& placement) {
    const IElement* owner = viewport.GetOwnerElement();
    IDocument* document = owner ? owner->GetDocument() : nullptr;
    const auto* view = document ? ObjectCast<IModelView>(document->GetElement(viewport.GetModelViewId())) : nullptr;
    // The negated comparison refuses a NaN scale along with zero and negative ones; width and
    // height are tested the same way.
    if (!view || !(view->GetViewScale() > 0)) return false;
    const Box3d shown = ShownExtent(*view);
    double width = 0, height = 0;
    viewport.GetWidthAndHeight(width, height);
    if (shown.IsEmpty() || !(width > 0) || !(height > 0)) return false;
    const Vector3d lo = viewport.GetLeftDownPoint();
    // Nothing fails from here on, so a false return leaves the caller's placement untouched.
    placement.Clip = Box3d::Create(lo, lo + Vector3d(width, height, 0));
    // The shown box's lower left corner is paired with the viewport's, with z set to 0.
    placement.ModelOrigin = Vector3d(shown.GetMinPoint().X(), shown.GetMinPoint().Y(), 0);
    placement.SheetOrigin = lo;
    placement.Scale = view->GetViewScale();
    return true;
}

}  // namespace kest
