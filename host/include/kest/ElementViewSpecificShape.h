#pragma once
#include "kest/ElementComponent.h"
#include "kest/ElementId.h"
#include "kest/KestApi.h"
#include "kest/OwnerPtr.h"

namespace kest {

class IGraphicsElementShape;
class IModelView;

// An element's component that decides, per model view, whether the element
// is drawn there and with which graphics instead of its model shape.
class KEST_API IElementViewSpecificShapeComponent : public IElementComponent {
public:
    ~IElementViewSpecificShapeComponent() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    virtual bool IsVisibleInModelView(const IModelView* modelView) const = 0;
    // The graphics the view shows for the element; null when it has none there.
    virtual OwnerPtr<IGraphicsElementShape> CreateViewSpecificElementShape(const IModelView* modelView) const = 0;
    // True: picking in a view uses the view-specific shape, not the model shape.
    virtual bool IsPickedByViewSpecificShape() const = 0;
    // The view's graphics are about to be drawn again.
    virtual void OnViewSpecificShapeInvalidated() = 0;
    // The one model view the element can be visible in, so that no other view
    // needs to ask; the invalid id (the default) when it may be any. Asked
    // again only when the element changes: the answer may rest on the
    // element's own data and on links that do not change once made (the
    // sheet of a viewport, the view of a sheet), not on anything else.
    virtual ElementId GetOnlyModelViewId() const;
};

}  // namespace kest
