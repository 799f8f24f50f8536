#pragma once
#include "kest/ElementComponent.h"
#include "kest/ElementId.h"
#include "kest/KestApi.h"
#include "kest/OwnerPtr.h"

namespace kest {

// Where an element is placed: the element (a plane or a host) its position refers to.
class KEST_API IElementPosition : public IElementComponent {
public:
    ~IElementPosition() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;
    static OwnerPtr<IElementPosition> Create(const ElementId& associatedPlaneId);

    virtual ElementId GetAssociatedPlaneId() const = 0;
    virtual void SetAssociatedPlaneId(const ElementId& id) = 0;
};

}  // namespace kest
