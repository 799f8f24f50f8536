#pragma once
#include "kest/ElementComponent.h"
#include "kest/ElementId.h"
#include "kest/KestApi.h"
#include "kest/Math.h"
#include "kest/OwnerPtr.h"

namespace kest {

class IElement;
class IParameterDefinition;

// Where an element is placed: the element (a plane or a host) its position
// refers to, and a point on that plane with the plane's two directions and
// the point's offset from the plane.
class KEST_API IElementPosition : public IElementComponent {
public:
    ~IElementPosition() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;
    // A position on the plane at its origin, directions X and Y, no offset.
    static OwnerPtr<IElementPosition> Create(const ElementId& associatedPlaneId);
    // Gives `element` a position at `point` on the plane; false without element.
    static bool CreatePoint2dOnSingleAssociatedPlanePositionBehavior(IElement* element,
                                                                     const ElementId& associatedPlaneId,
                                                                     const Vector3d& point, const Vector3d& directionX,
                                                                     const Vector3d& directionY, double offset);

    virtual ElementId GetAssociatedPlaneId() const = 0;
    virtual void SetAssociatedPlaneId(const ElementId& id) = 0;
    virtual Vector3d GetPoint() const = 0;
    virtual void SetPoint(const Vector3d& point) = 0;
    virtual Vector3d GetDirectionX() const = 0;
    virtual Vector3d GetDirectionY() const = 0;
    virtual double GetOffset() const = 0;
    // Moves the point by `displacement`; the element's model graphics, placed
    // from the point, move with it.
    virtual void Translate(const Vector3d& displacement) = 0;
};

// The host's parameters of a placed element: its associated plane and its offset from the plane's bottom.
KEST_API const IParameterDefinition* GetParamDef_AssociatedPlaneBuiltInParameter();
KEST_API const IParameterDefinition* GetParamDef_BottomOffsetBuiltInParameter();

}  // namespace kest
