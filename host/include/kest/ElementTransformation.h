#pragma once
#include "kest/ElementComponent.h"
#include "kest/KestApi.h"
#include "kest/Math.h"

namespace kest {

class IElement;

// What a move of an element is: the element and the displacement.
class KEST_API IElementMoveContext {
public:
    virtual ~IElementMoveContext();
    virtual const IElement* GetMovedElement() const = 0;
    // In sheet or model coordinates, the same as the element's own.
    virtual Vector3d GetDisplacement() const = 0;
};

// An element's component through which the host moves the element.
class KEST_API IElementTransformationComponent : public IElementComponent {
public:
    ~IElementTransformationComponent() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    // Moves the element's data by the context's displacement; false when nothing moved.
    virtual bool Translate(const IElementMoveContext& context) = 0;
    virtual bool CanBeRotated() const = 0;
    virtual bool CanBeMirrored() const = 0;
    virtual bool CanBeCopied() const = 0;
    // True: Translate does the whole move; the host moves nothing of the element itself.
    virtual bool IsMovedByTranslate() const = 0;
    // True: moving the element moves other elements with it.
    virtual bool MovesDependentElements() const = 0;
    virtual bool CanBeScaled() const = 0;
};

// The host's move of an element: builds the move context and hands it to the
// element's transformation component. False without an element or
// component, or when the component moved nothing.
KEST_API bool MoveElement(IElement* element, const Vector3d& displacement);

}  // namespace kest
