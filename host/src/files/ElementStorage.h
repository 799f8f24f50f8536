#pragma once
// How the document file reaches an element: the hooks every element kind answers.
#include <string>
#include <utility>
#include <vector>

#include "files/HeldObject.h"
#include "files/StoredObject.h"
#include "kest/Element.h"
#include "kest/OwnerPtr.h"

namespace kest {

class IExternalDataComponent;

// The hooks through which the document file stores an element. ElementImpl
// answers them for every kind with the basic information, the host element
// id, the external data, the components and the objects kept unread. A kind with host data or
// objects of its own overrides the hook and calls the ElementImpl version:
//   SaveHostData  appends its values (name, type string, value) to `values`;
//                 a fresh element's values are the template a file is read by;
//   LoadHostData  takes them back by name (absent names keep their defaults);
//   ListObjects   appends the persisted objects it holds to `held`, one slot
//                 name each (the caller's list, reused from element to element);
//   RestoreObject takes the object read for one of its slots and binds it
//                 (SetHostElement__ and SetOwnerElement), or answers
//                 UnknownSlot for slots that are not its own;
//   RestoreHostObject the same for a host object, from its kind and values.
class IElementStorage {
public:
    static const char* ClassType();  // "kest::IElementStorage"
    virtual ~IElementStorage();

    virtual void SaveHostData(NdbObjectMemoryModelGroupNode& values) const = 0;
    virtual void LoadHostData(const NdbObjectMemoryModelGroupNode& values) = 0;
    virtual void ListObjects(HeldObjects& held) const = 0;
    virtual RestoreResult RestoreObject(const std::string& slot, OwnerPtr<NdbObject>& object) = 0;
    virtual RestoreResult RestoreHostObject(const std::string& slot, const std::string& kind,
                                            const NdbObjectMemoryModelGroupNode& values) = 0;
    virtual std::vector<StoredObject>& GetUnreadObjects() = 0;
    virtual const std::vector<StoredObject>& GetUnreadObjects() const = 0;
};

// The hooks' shared parts, for ElementImpl.
void SaveBasicHostData(const IElement& element, NdbObjectMemoryModelGroupNode& values);
void LoadBasicHostData(IElement& element, const NdbObjectMemoryModelGroupNode& values);
void ListExternalData(const IExternalDataComponent* component, HeldObjects& held);
RestoreResult RestoreExternalData(IExternalDataComponent* component, const std::string& slot,
                                  OwnerPtr<NdbObject>& object);
// The element's components (position, model shape, parameters and their
// bindings) as host objects, in slots "Component:...".
void ListComponents(const IElement& element, HeldObjects& held);
RestoreResult RestoreComponent(IElement& element, const std::string& slot, const std::string& kind,
                               const NdbObjectMemoryModelGroupNode& values);
// Components that are persisted objects, by their class schema, in slots
// "Component:<kind>"; components of other classes are not stored this way.
void ListPersistedComponents(const std::vector<std::pair<const char*, const IElementComponent*>>& components,
                             HeldObjects& held);
RestoreResult RestorePersistedComponent(IElement& element, const std::string& slot, OwnerPtr<NdbObject>& object);

}  // namespace kest
