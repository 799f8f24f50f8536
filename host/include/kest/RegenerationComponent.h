#pragma once
#include "kest/DbObject.h"
#include "kest/Regeneration.h"

namespace kest {

class IElement;

// An element's component that hands the host the element's calculators.
class KEST_API IElementRegenerationComponent : public INoElementIdDbObject {
public:
    ~IElementRegenerationComponent() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    // Keeps a weak reference to the element; the host calls it on binding and after reading.
    virtual bool SetOwnerElement(IElement* owner) = 0;
    virtual IElement* GetOwnerElement() = 0;
    virtual const IElement* GetOwnerElement() const = 0;
    // True: the host collects the component's calculators.
    virtual bool AreCalculatorsEnabled() const = 0;
    // True: a copy of the element gets a copy of the component.
    virtual bool IsCopiedWithElement() const = 0;
    // Adds new calculators, owned by the collection from then on.
    virtual void GetCalculators(ICalculatorCollection* calculators) const = 0;
};

}  // namespace kest
