#pragma once
// Faces shared by the objects tests make in place of a module's: not stored,
// owned by an element, and answering the parent and editing questions of an
// external object.
#include <set>

#include "kest/DbObject.h"
#include "kest/ElementId.h"
#include "kest/ElementParentReporter.h"
#include "kest/Guid.h"

namespace kest {
class IElement;
}

namespace qimtest {

// The database face of an object no document stores.
template <class Interface>
class NotStored : public Interface {
public:
    const char* ObjectKind() const override { return Interface::ClassType(); }
    kest::Guid GetClassGuid() const override { return kest::GuidUtils::GetInvalid(); }
    const kest::ISerializationBehavior* GetSerializationBehavior() const override { return nullptr; }
    const kest::ICloneBehavior* GetCloneBehavior() const override { return nullptr; }
};

// ... with the owner link of an element's component.
template <class Interface>
class FakeComponent : public NotStored<Interface> {
public:
    bool SetOwnerElement(kest::IElement* owner) override {
        m_owner = owner;
        return true;
    }
    kest::IElement* GetOwnerElement() override { return m_owner; }
    const kest::IElement* GetOwnerElement() const override { return m_owner; }

protected:
    kest::IElement* m_owner = nullptr;
};

// ... with an external object's answers: no parents, editing always finishes.
template <class Interface>
class FakeExternalObject : public FakeComponent<Interface> {
public:
    void UpdateForWeakParentDeletion(const std::set<kest::ElementId>&) override {}
    void ReportParents(kest::IElementParentReporter&) const override {}
    bool FinishEditing() override { return true; }
};

}  // namespace qimtest
