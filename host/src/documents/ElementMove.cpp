// The host's move of an element through its transformation component.
#include "foundation/HostClassType.h"
#include "kest/Element.h"
#include "kest/ElementTransformation.h"

namespace kest {

IElementMoveContext::~IElementMoveContext() = default;

KEST_DEFINE_INTERFACE(IElementTransformationComponent, "kest::IElementTransformationComponent", IElementComponent)

namespace {

class ElementMoveContext final : public IElementMoveContext {
public:
    ElementMoveContext(const IElement* element, const Vector3d& displacement)
        : m_element(element), m_displacement(displacement) {}
    const IElement* GetMovedElement() const override { return m_element; }
    Vector3d GetDisplacement() const override { return m_displacement; }

private:
    const IElement* m_element;
    Vector3d m_displacement;
};

}  // namespace

// Asks the element's transformation component to do the move and passes on its answer. A null
// element, or one without that component, gives false and nothing is moved.
bool MoveElement(IElement* element, const Vector3d& displacement) {
    if (!element) return false;
    auto* transformation = element->GetComponent<IElementTransformationComponent>();
    if (!transformation) return false;
    // The context is a temporary that lives until Translate returns, so a component may read it
    // during the call but must not keep its address.
    return transformation->Translate(ElementMoveContext(element, displacement));
}

}  // namespace kest
