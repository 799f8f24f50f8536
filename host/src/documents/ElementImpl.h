/*
 * Gives each kind of host element its shared body: identity, document, component slots and storage
 * hooks, with the element kind supplied as the template argument. ElementImpl makes its five
 * standard components inside its own memory and puts them in the slots, from which lookups by kind
 * are answered. Setters on the element report a change to the document through RecordChange. For
 * storage, ListObjects collects what the element holds, and the two Restore methods pass a stored
 * slot from one helper to the next until one recognises it. GenericElement adds an owned external
 * object to this.
 */
#pragma once
#include <map>
#include <memory>
#include <string>

#include "documents/ElementComponents.h"
#include "files/ElementStorage.h"
#include "foundation/HostClassType.h"
#include "foundation/SharedIdentity.h"
#include "kest/DbObject.h"
#include "kest/Document.h"
#include "kest/Element.h"
#include "kest/ExternalData.h"
#include "kest/GenericElement.h"
#include "kest/NdbObject.h"
#include "parameters/ParameterOverrideStorage.h"

namespace kest {

// Name, category, implementation and type of an element. The two identities are held as pointers
// to shared objects instead of copies, and they start at InvalidUid, so the getters can
// dereference them without a null test.
class ElementBasicInformation final : public HostComponent<IElementBasicInformation> {
public:
    const std::wstring& GetName() const override { return m_name; }
    void SetName(const std::wstring& name) override {
        Changed();
        m_name = name;
    }
    const UniIdentity& GetCategoryUid() const override { return *m_category; }
    // Recorded after the assignment: the document files elements by category.
    void SetCategoryUid(const UniIdentity& uid) override {
        // Keeps the address of what SharedIdentity returns, not of `uid`, which may be a temporary
        // of the caller.
        m_category = &SharedIdentity(uid);
        Changed();
    }
    const UniIdentity& GetImplementationUid() const override { return *m_implementation; }
    void SetImplementationUid(const UniIdentity& uid) override {
        // Changed() runs while the old implementation is still in place, unlike in SetCategoryUid,
        // where the new value has to be there first.
        Changed();
        m_implementation = &SharedIdentity(uid);
    }
    ElementId GetTypeId() const override { return m_typeId; }
    void SetTypeId(const ElementId& id) override {
        Changed();
        m_typeId = id;
    }
    IElement* GetType() override;
    const IElement* GetType() const override;

private:
    std::wstring m_name;
    // A document's elements name a few categories and implementations.
    const UniIdentity* m_category = &UniIdentity::InvalidUid;
    const UniIdentity* m_implementation = &UniIdentity::InvalidUid;
    // The type is held by id; GetType gives it as an element pointer.
    ElementId m_typeId;
};

// Owns the external data that modules attach to an element, each under a text key.
// ForEachModuleObject walks it to report parents and to tell the data about deleted weak parents.
class ExternalDataComponent final : public HostComponent<IExternalDataComponent> {
public:
    bool SetOwnerElement(IElement* owner) override;
    // The data comes by value in an OwnerPtr, so the caller hands over its ownership with the
    // call.
    bool SetExternalData(const std::wstring& key, OwnerPtr<IExternalData> data) override;
    IExternalData* GetExternalData(const std::wstring& key) override;
    const IExternalData* GetExternalData(const std::wstring& key) const override;
    bool DeleteExternalData(const std::wstring& key) override;
    // The keys come back as a vector of their own, so a caller can walk them and look up each one.
    // ForEachModuleObject does so and skips a key whose lookup gives null.
    std::vector<std::wstring> GetKeys() const override;

private:
    // By key, ascending: the few elements with data hold one or two. Keys are
    // shared with the key set last, since elements of a kind use the same keys.
    using Slots = std::vector<std::pair<std::shared_ptr<const std::wstring>, OwnerPtr<IExternalData>>>;
    const Slots& Data() const;
    // The iterator points into the vector of slots, so it must not be kept across an insertion or
    // a removal.
    Slots::const_iterator Find(const std::wstring& key) const;
    std::unique_ptr<Slots> m_data;  // made with the first data
};

// Binds a module object to the element that now owns it.
void BindToElement(IElement* element, IDbObject* object);

// What every element of the host has. `Interface` is the element kind.
template <class Interface>
class ElementImpl : public NdbObject, public Interface, public IElementStorage {
public:
    // Each room makes its component in place, and the slot is keyed by the interface's class type.
    // The element is still under construction here: a virtual call made through `this` would not
    // reach an override in GenericElement.
    ElementImpl(IDocument* document, ElementId id) : m_document(document), m_id(id) {
        m_components.PutInPlace(this, IElementBasicInformation::ClassType(), m_basicInformation.Make());
        m_components.PutInPlace(this, IExternalDataComponent::ClassType(), m_externalData.Make());
        m_components.PutInPlace(this, IElementModelShape::ClassType(), m_modelShape.Make());
        m_components.PutInPlace(this, IElementParameters::ClassType(), m_parameters.Make());
        m_components.PutInPlace(this, IElementStatus::ClassType(), m_status.Make());
    }

    // Both faces answer the element kind.
    const char* ObjectKind() const override { return Interface::ClassType(); }
    // The element kinds first: they are what casts ask for most. Kinds are
    // compared with the interned pointers cached in this library.
    void* QueryObject(const char* kind) const override {
        if (kind == nullptr) return nullptr;
        if (void* self = Interface::QueryObject(kind)) return self;
        // The cast goes through IElementStorage first because, with several bases, that base may
        // lie at another address than the object itself. A caller turns the void pointer straight
        // back into the kind it asked for, so it must be that base's address.
        if (kind == CachedClassType<IElementStorage>())
            return const_cast<void*>(static_cast<const void*>(static_cast<const IElementStorage*>(this)));
        return NdbObject::QueryObject(kind);
    }
    // Elements offer no class schema, no valid class GUID and no serialization or clone behaviour,
    // so callers must expect null here. Their contents go through the storage hooks further down.
    const NdbClassSchema* GetClassSchema() const override { return nullptr; }
    bool CheckClassInheritanceRelationship() const override { return true; }

    Guid GetClassGuid() const override { return GuidUtils::GetInvalid(); }
    const ISerializationBehavior* GetSerializationBehavior() const override { return nullptr; }
    const ICloneBehavior* GetCloneBehavior() const override { return nullptr; }

    ElementId GetElementId() const override { return m_id; }
    IDocument* GetDocument() const override { return m_document; }
    ElementId GetHostElementId() const override { return m_hostElementId; }
    // The change is recorded even when the id is the same as before.
    void SetHostElementId(const ElementId& id) override {
        m_hostElementId = id;
        RecordChange();
    }

    using IElement::GetComponent;
    using IElement::SetComponent;
    // The overrides of GetComponent would hide the other overloads of IElement, such as the
    // template form used in ListObjects, without the using lines above.
    IElementComponent* GetComponent(const char* kind) override { return m_components.Find(kind); }
    const IElementComponent* GetComponent(const char* kind) const override { return m_components.Find(kind); }
    // A refused component leaves no change recorded. The component is moved into the call, so the
    // caller no longer owns it.
    bool SetComponent(const char* kind, OwnerPtr<IElementComponent> component) override {
        if (!m_components.Put(this, kind, std::move(component))) return false;
        RecordChange();
        return true;
    }
    // Hands the component over to the caller. If there was none of this kind, the result is empty
    // and no change is recorded.
    OwnerPtr<IElementComponent> TransferComponent(const char* kind) override {
        OwnerPtr<IElementComponent> taken = m_components.Take(kind);
        if (taken) RecordChange();
        return taken;
    }

    // Storage hooks (ElementStorage.h): basic information, host element id,
    // external data and the objects kept unread.
    void SaveHostData(NdbObjectMemoryModelGroupNode& values) const override { SaveBasicHostData(*this, values); }
    void LoadHostData(const NdbObjectMemoryModelGroupNode& values) override { LoadBasicHostData(*this, values); }
    // What is listed here must find its way back through RestoreObject or RestoreHostObject, so a
    // new sort of held object needs a line here and a step there.
    void ListObjects(HeldObjects& held) const override {
        ListExternalData(this->GetExternalDataComponent(), held);
        ListComponents(*this, held);
        ListPersistedComponents(m_components.List(), held);
        ListParameterOverrides(this->GetElementParameters(), held);
        ListElementStatus(this->template GetComponent<IElementStatus>(), held);
    }
    // UnknownSlot means "not mine, ask the next". Parameter overrides are asked first, then
    // external data, then persisted components; any other result, a failure included, ends the
    // search. The last helper's answer is returned as it is, so a slot that none of them knows
    // comes out as UnknownSlot.
    RestoreResult RestoreObject(const std::string& slot, OwnerPtr<NdbObject>& object) override {
        const RestoreResult overrides = RestoreParameterOverride(this->GetElementParameters(), slot, object);
        if (overrides != RestoreResult::UnknownSlot) return overrides;
        const RestoreResult data = RestoreExternalData(this->GetExternalDataComponent(), slot, object);
        return data == RestoreResult::UnknownSlot ? RestorePersistedComponent(*this, slot, object) : data;
    }
    // Works like RestoreObject for objects given as a kind and values: element status is asked
    // first, then the components.
    RestoreResult RestoreHostObject(const std::string& slot, const std::string& kind,
                                    const NdbObjectMemoryModelGroupNode& values) override {
        const RestoreResult status =
            RestoreElementStatus(this->template GetComponent<IElementStatus>(), slot, kind, values);
        return status == RestoreResult::UnknownSlot ? RestoreComponent(*this, slot, kind, values) : status;
    }
    // Asking through a non-const element makes the list, even if nothing is added to it. Code that
    // only reads should use the const overload, which answers a shared empty list instead.
    std::vector<StoredObject>& GetUnreadObjects() override {
        if (!m_unreadObjects) m_unreadObjects = std::make_unique<std::vector<StoredObject>>();
        return *m_unreadObjects;
    }
    const std::vector<StoredObject>& GetUnreadObjects() const override {
        static const std::vector<StoredObject> s_none;
        return m_unreadObjects ? *m_unreadObjects : s_none;
    }

protected:
    void RecordChange() {
        // An element without a document changes silently.
        if (m_document) m_document->RecordElementChange(m_id);
    }
    // The host's own parameter behaviour, for kinds that add native parameters.
    ElementParameters* HostParameters() { return dynamic_cast<ElementParameters*>(this->GetElementParameters()); }

private:
    IDocument* m_document;
    ElementId m_id;
    ElementId m_hostElementId;
    // Before the slots, which destroy what is made in them.
    ComponentRoom<ElementBasicInformation> m_basicInformation;
    ComponentRoom<ExternalDataComponent> m_externalData;
    ComponentRoom<ElementModelShape> m_modelShape;
    ComponentRoom<ElementParameters> m_parameters;
    ComponentRoom<ElementStatus> m_status;
    // Declared after the rooms because members are destroyed in reverse order: the slots go first,
    // while the memory of the rooms still exists.
    ComponentSlots m_components;
    // Made for the few elements that hold objects of classes this host does not know.
    std::unique_ptr<std::vector<StoredObject>> m_unreadObjects;
};

// The element kind that carries a module's external object. ForEachModuleObject asks for that
// object only on this kind, while it asks for external data on every element.
class GenericElement final : public ElementImpl<IGenericElement> {
public:
    using ElementImpl::ElementImpl;
    ~GenericElement() override;
    IExternalObject* GetExternalObject() override { return m_externalObject.get(); }
    const IExternalObject* GetExternalObject() const override { return m_externalObject.get(); }
    // The element takes over ownership of the object with the call.
    bool SetExternalObject(OwnerPtr<IExternalObject> object) override;

    // The external object is held in the slot "ExternalObject", before the external data.
    void ListObjects(HeldObjects& held) const override;
    // Overridden together with ListObjects, so that the extra slot is both listed and restored.
    RestoreResult RestoreObject(const std::string& slot, OwnerPtr<NdbObject>& object) override;
    RestoreResult RestoreHostObject(const std::string& slot, const std::string& kind,
                                    const NdbObjectMemoryModelGroupNode& values) override;

private:
    // Null until an object is set, so users of GetExternalObject must test for it.
    OwnerPtr<IExternalObject> m_externalObject;
};

// Adds nothing to the shared body. It has no external object, so the parents it reports come from
// its external data alone.
class GenericType final : public ElementImpl<IGenericType> {
public:
    using ElementImpl::ElementImpl;
};

class Instance final : public ElementImpl<IInstance> {
public:
    using ElementImpl::ElementImpl;
};

// A type that can also create instances of itself.
class InstanceType final : public ElementImpl<IInstanceType> {
public:
    using ElementImpl::ElementImpl;
    IInstance* CreateInstance(const std::wstring& name, InstanceCreationFlag flag, ElementCreationOptions options,
                              bool hostOption) override;
};

}  // namespace kest
