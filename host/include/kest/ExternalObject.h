/*
 * Gives a generic element its behaviour through one module object that the element owns; unlike
 * IExternalData, the interface has no calls for parameters or copying.
 */
#pragma once
#include <set>

#include "kest/DbObject.h"
#include "kest/ElementId.h"

namespace kest {

class IElement;
class IElementParentReporter;

// The module's data that makes a generic element what it is.
class KEST_API IExternalObject : public IDbObject {
public:
    ~IExternalObject() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    virtual bool SetOwnerElement(IElement* owner) = 0;
    // A plain pointer back to the element: ownership runs from element to object.
    virtual IElement* GetOwnerElement() = 0;
    virtual const IElement* GetOwnerElement() const = 0;
    virtual void UpdateForWeakParentDeletion(const std::set<ElementId>& deletedElementIds) = 0;
    virtual void ReportParents(IElementParentReporter& reporter) const = 0;
    virtual bool FinishEditing() = 0;
};

}  // namespace kest
