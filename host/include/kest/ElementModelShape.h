#pragma once
#include "kest/ElementComponent.h"
#include "kest/KestApi.h"
#include "kest/OwnerPtr.h"
#include "kest/Regeneration.h"

namespace kest {

class IGraphicsElementShape;
class IElementModelShape;

// An element's graphics handed out for changing in place: the element keeps
// them all along, so every change lands in its shape. Releasing the handout
// (or destroying it) records the change, as a new shape would be. Release it
// before the element or its graphics are replaced or destroyed.
class KEST_API ElementShapeHandout {
public:
    ElementShapeHandout() = default;
    ElementShapeHandout(IElementModelShape* owner, IGraphicsElementShape* shape) : m_owner(owner), m_shape(shape) {}
    ElementShapeHandout(const ElementShapeHandout&) = delete;
    ElementShapeHandout& operator=(const ElementShapeHandout&) = delete;
    ElementShapeHandout(ElementShapeHandout&& other) noexcept;
    ElementShapeHandout& operator=(ElementShapeHandout&& other) noexcept;
    ~ElementShapeHandout() { Release(); }

    IGraphicsElementShape* get() const { return m_shape; }
    IGraphicsElementShape* operator->() const { return m_shape; }
    explicit operator bool() const { return m_shape != nullptr; }
    // Ends the change; the handout is empty afterwards.
    void Release();

private:
    IElementModelShape* m_owner = nullptr;
    IGraphicsElementShape* m_shape = nullptr;
};

// The element's graphics in the model.
class KEST_API IElementModelShape : public IElementComponent {
public:
    ~IElementModelShape() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    // Null while the element has no graphics.
    virtual const IGraphicsElementShape* GetGraphicsElementShape() const = 0;
    // Takes ownership and replaces the previous graphics.
    virtual void SetGraphicsElementShape(OwnerPtr<IGraphicsElementShape> shape) = 0;
    // The graphics, taken out of the component for changing; hand them back with Set.
    virtual OwnerPtr<IGraphicsElementShape> TransferGraphicsElementShape() = 0;
    // The graphics handed out for changing where they are; empty while there are none.
    virtual ElementShapeHandout EditGraphicsElementShape() = 0;
    // Records a change made to the graphics in place (what a handout's release calls).
    virtual void GraphicsElementShapeEdited() = 0;
    // The regeneration data of the graphics: {element id, index, -1}.
    virtual RegenDataId GetGraphicsElementShapeRdId() const = 0;
};

}  // namespace kest
