#pragma once
#include <vector>

#include "kest/ElementComponent.h"
#include "kest/ElementId.h"
#include "kest/KestApi.h"

namespace kest {

class IModelView;

// An element's component that makes the auxiliary elements (grip handles)
// the user drags the element by in a view.
class KEST_API IElementUiManipulatorComponent : public IElementComponent {
public:
    ~IElementUiManipulatorComponent() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    // The ids of the auxiliary elements for the view; empty for none.
    virtual std::vector<ElementId> CreateAuxiliaryElements(const IModelView* modelView) = 0;
};

}  // namespace kest
