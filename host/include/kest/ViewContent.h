#pragma once
#include <vector>

#include "kest/ExternalObject.h"
#include "kest/Math.h"
#include "kest/OwnerPtr.h"

namespace kest {

class IDocument;
class IGraphicsElementShape;
class IModelView;

// A drawing in model space that one model view shows: the external object of
// a generic element whose model shape holds the drawing's curves and texts,
// in model millimetres. Only its view draws it; deleting the view deletes it.
class KEST_API IViewContent : public IExternalObject {
public:
    ~IViewContent() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    // A new content element of the view holding `graphics`; null without a
    // document, a model view of that id or graphics.
    static IViewContent* Create(IDocument* document, const ElementId& modelViewId,
                                OwnerPtr<IGraphicsElementShape> graphics);
    // The contents the view shows, in creation order.
    static std::vector<IViewContent*> OfView(IDocument* document, const ElementId& modelViewId);

    virtual ElementId GetModelViewId() const = 0;
    // The box of what the content holds; empty when it holds nothing.
    virtual Box3d GetExtent() const = 0;
    // Replaces what the content holds; the viewports showing it are redrawn.
    virtual void SetGraphics(OwnerPtr<IGraphicsElementShape> graphics) = 0;
    // Moves the drawing in model space; the viewports showing it are redrawn.
    virtual void Translate(const Vector3d& offset) = 0;
};

}  // namespace kest
