#pragma once
#include "kest/DbObject.h"
#include "kest/KestApi.h"

namespace kest {

class IElement;

// A part of an element held in one of its component slots, keyed by the
// interface kind the component answers (the interface's ClassType()). A
// database object without element id of its own, so that a module's
// persisted class can be a component.
class KEST_API IElementComponent : public INoElementIdDbObject {
public:
    ~IElementComponent() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    // The element calls this when it takes the component (null when it lets go).
    virtual bool SetOwnerElement(IElement* owner) = 0;
    virtual IElement* GetOwnerElement() = 0;
    virtual const IElement* GetOwnerElement() const = 0;
};

}  // namespace kest
