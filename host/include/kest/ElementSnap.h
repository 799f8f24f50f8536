#pragma once
#include <vector>

#include "kest/ElementComponent.h"
#include "kest/Geometry.h"
#include "kest/KestApi.h"
#include "kest/OwnerPtr.h"

namespace kest {

class IModelView;

// An element's component that offers geometry to snap to beyond the
// element's own graphics.
class KEST_API IElementSnapComponent : public IElementComponent {
public:
    ~IElementSnapComponent() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    // What a pick in the view may snap to; empty for nothing.
    virtual std::vector<OwnerPtr<IGeometry>> GetRemoteSnappableGeometry(const IModelView* modelView) = 0;
    // The host has snapped to the element's geometry.
    virtual void OnSnapped() = 0;
};

}  // namespace kest
