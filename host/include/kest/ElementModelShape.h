#pragma once
#include "kest/ElementComponent.h"
#include "kest/KestApi.h"
#include "kest/OwnerPtr.h"
#include "kest/Regeneration.h"

namespace kest {

class IGraphicsElementShape;

// The element's graphics in the model.
class KEST_API IElementModelShape : public IElementComponent {
public:
    ~IElementModelShape() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    // Null while the element has no graphics.
    virtual const IGraphicsElementShape* GetGraphicsElementShape() const = 0;
    // Takes ownership and replaces the previous graphics.
    virtual void SetGraphicsElementShape(OwnerPtr<IGraphicsElementShape> shape) = 0;
    // The graphics, taken out of the component for changing; hand them back with Set.
    virtual OwnerPtr<IGraphicsElementShape> TransferGraphicsElementShape() = 0;
    // The regeneration data of the graphics: {element id, index, -1}.
    virtual RegenDataId GetGraphicsElementShapeRdId() const = 0;
};

}  // namespace kest
