#pragma once
#include "kest/ElementComponent.h"
#include "kest/KestApi.h"
#include "kest/OwnerPtr.h"

namespace kest {

// Whether an element is shown. Every element starts with one, visible; the
// document file stores it when the element is hidden.
class KEST_API IElementStatus : public IElementComponent {
public:
    ~IElementStatus() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;
    static OwnerPtr<IElementStatus> Create(bool visible);

    virtual bool IsVisible() const = 0;
    virtual void SetIsVisible(bool visible) = 0;

    // What a view draws: an element without status component is shown.
    static bool IsElementShown(const IElement* element);
};

}  // namespace kest
