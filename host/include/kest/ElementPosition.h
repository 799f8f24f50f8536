#pragma once
#include "kest/ElementId.h"
#include "kest/KestApi.h"
#include "kest/OwnerPtr.h"

namespace kest {

// Where an element is placed: the element (a plane or a host) its position refers to.
class KEST_API IElementPosition {
public:
    virtual ~IElementPosition();
    static OwnerPtr<IElementPosition> Create(const ElementId& associatedPlaneId);

    virtual ElementId GetAssociatedPlaneId() const = 0;
    virtual void SetAssociatedPlaneId(const ElementId& id) = 0;
};

}  // namespace kest
