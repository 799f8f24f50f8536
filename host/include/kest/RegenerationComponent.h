#pragma once
#include "kest/ElementComponent.h"
#include "kest/Regeneration.h"

namespace kest {

class IElement;

// An element's component that hands the host the element's calculators.
class KEST_API IElementRegenerationComponent : public IElementComponent {
public:
    ~IElementRegenerationComponent() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    // True: the host collects the component's calculators.
    virtual bool AreCalculatorsEnabled() const = 0;
    // True: a copy of the element gets a copy of the component.
    virtual bool IsCopiedWithElement() const = 0;
    // Adds new calculators, owned by the collection from then on.
    virtual void GetCalculators(ICalculatorCollection* calculators) const = 0;
};

}  // namespace kest
