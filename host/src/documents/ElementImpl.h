#pragma once
#include <map>
#include <string>

#include "documents/ElementComponents.h"
#include "files/ElementStorage.h"
#include "foundation/HostClassType.h"
#include "kest/DbObject.h"
#include "kest/Document.h"
#include "kest/Element.h"
#include "kest/ExternalData.h"
#include "kest/GenericElement.h"
#include "kest/NdbObject.h"

namespace kest {

class ElementBasicInformation final : public IElementBasicInformation {
public:
    explicit ElementBasicInformation(IElement& owner) : m_owner(owner) {}
    const std::wstring& GetName() const override { return m_name; }
    void SetName(const std::wstring& name) override {
        Change();
        m_name = name;
    }
    const UniIdentity& GetCategoryUid() const override { return m_category; }
    void SetCategoryUid(const UniIdentity& uid) override {
        Change();
        m_category = uid;
    }
    const UniIdentity& GetImplementationUid() const override { return m_implementation; }
    void SetImplementationUid(const UniIdentity& uid) override {
        Change();
        m_implementation = uid;
    }
    ElementId GetTypeId() const override { return m_typeId; }
    void SetTypeId(const ElementId& id) override {
        Change();
        m_typeId = id;
    }
    IElement* GetType() override;
    const IElement* GetType() const override;

private:
    void Change();
    IElement& m_owner;
    std::wstring m_name;
    UniIdentity m_category;
    UniIdentity m_implementation;
    ElementId m_typeId;
};

class ExternalDataComponent final : public IExternalDataComponent {
public:
    explicit ExternalDataComponent(IElement& owner) : m_owner(owner) {}
    bool SetExternalData(const std::wstring& key, OwnerPtr<IExternalData> data) override;
    IExternalData* GetExternalData(const std::wstring& key) override;
    const IExternalData* GetExternalData(const std::wstring& key) const override;
    bool DeleteExternalData(const std::wstring& key) override;
    std::vector<std::wstring> GetKeys() const override;

private:
    IElement& m_owner;
    std::map<std::wstring, OwnerPtr<IExternalData>> m_data;
};

// Binds a module object to the element that now owns it.
void BindToElement(IElement* element, IDbObject* object);

// What every element of the host has. `Interface` is the element kind.
template <class Interface>
class ElementImpl : public NdbObject, public Interface, public IElementStorage {
public:
    ElementImpl(IDocument* document, ElementId id) : m_document(document), m_id(id) {
        m_basicInformation = std::make_unique<ElementBasicInformation>(*this);
        m_externalData = std::make_unique<ExternalDataComponent>(*this);
        m_modelShape = std::make_unique<ElementModelShape>(*this);
        m_parameters = std::make_unique<ElementParameters>(*this);
    }

    // Both faces answer the element kind.
    const char* ObjectKind() const override { return Interface::ClassType(); }
    void* QueryObject(const char* kind) const override {
        if (kind == nullptr) return nullptr;
        if (void* self = NdbObject::QueryObject(kind)) return self;
        if (kind == IElementStorage::ClassType())
            return const_cast<void*>(static_cast<const void*>(static_cast<const IElementStorage*>(this)));
        return Interface::QueryObject(kind);
    }
    const NdbClassSchema* GetClassSchema() const override { return nullptr; }
    bool CheckClassInheritanceRelationship() const override { return true; }

    Guid GetClassGuid() const override { return GuidUtils::GetInvalid(); }
    const ISerializationBehavior* GetSerializationBehavior() const override { return nullptr; }
    const ICloneBehavior* GetCloneBehavior() const override { return nullptr; }

    ElementId GetElementId() const override { return m_id; }
    IDocument* GetDocument() const override { return m_document; }
    IElementBasicInformation* GetBasicInformation() override { return m_basicInformation.get(); }
    const IElementBasicInformation* GetBasicInformation() const override { return m_basicInformation.get(); }
    IExternalDataComponent* GetExternalDataComponent() override { return m_externalData.get(); }
    const IExternalDataComponent* GetExternalDataComponent() const override { return m_externalData.get(); }
    ElementId GetHostElementId() const override { return m_hostElementId; }
    void SetHostElementId(const ElementId& id) override {
        m_hostElementId = id;
        RecordChange();
    }
    IElementPosition* GetElementPosition() override { return m_position.get(); }
    const IElementPosition* GetElementPosition() const override { return m_position.get(); }
    void SetElementPosition(OwnerPtr<IElementPosition> position) override {
        m_position = std::move(position);
        RecordChange();
    }
    IElementModelShape* GetElementModelShape() override { return m_modelShape.get(); }
    const IElementModelShape* GetElementModelShape() const override { return m_modelShape.get(); }
    ElementParameters* GetElementParameters() override { return m_parameters.get(); }
    const ElementParameters* GetElementParameters() const override { return m_parameters.get(); }

    // Storage hooks (ElementStorage.h): basic information, host element id,
    // external data and the objects kept unread.
    void SaveHostData(NdbObjectMemoryModelGroupNode& values) const override { SaveBasicHostData(*this, values); }
    void LoadHostData(const NdbObjectMemoryModelGroupNode& values) override { LoadBasicHostData(*this, values); }
    std::vector<HeldObject> ListObjects() const override {
        std::vector<HeldObject> held;
        ListExternalData(m_externalData.get(), held);
        ListComponents(*this, held);
        return held;
    }
    RestoreResult RestoreObject(const std::string& slot, OwnerPtr<NdbObject>& object) override {
        return RestoreExternalData(m_externalData.get(), slot, object);
    }
    RestoreResult RestoreHostObject(const std::string& slot, const std::string& kind,
                                    const NdbObjectMemoryModelGroupNode& values) override {
        return RestoreComponent(*this, slot, kind, values);
    }
    std::vector<StoredObject>& GetUnreadObjects() override { return m_unreadObjects; }
    const std::vector<StoredObject>& GetUnreadObjects() const override { return m_unreadObjects; }

    void DropBasicInformation__() { m_basicInformation.reset(); }
    void DropExternalDataComponent__() { m_externalData.reset(); }

protected:
    void RecordChange() {
        if (m_document) m_document->RecordElementChange(m_id);
    }

private:
    IDocument* m_document;
    ElementId m_id;
    ElementId m_hostElementId;
    std::unique_ptr<ElementBasicInformation> m_basicInformation;
    std::unique_ptr<ExternalDataComponent> m_externalData;
    std::vector<StoredObject> m_unreadObjects;
    OwnerPtr<IElementPosition> m_position;
    std::unique_ptr<ElementModelShape> m_modelShape;
    std::unique_ptr<ElementParameters> m_parameters;
};

class GenericElement final : public ElementImpl<IGenericElement> {
public:
    using ElementImpl::ElementImpl;
    ~GenericElement() override;
    IExternalObject* GetExternalObject() override { return m_externalObject.get(); }
    const IExternalObject* GetExternalObject() const override { return m_externalObject.get(); }
    bool SetExternalObject(OwnerPtr<IExternalObject> object) override;

    // The external object is held in the slot "ExternalObject", before the external data.
    std::vector<HeldObject> ListObjects() const override;
    RestoreResult RestoreObject(const std::string& slot, OwnerPtr<NdbObject>& object) override;
    RestoreResult RestoreHostObject(const std::string& slot, const std::string& kind,
                                    const NdbObjectMemoryModelGroupNode& values) override;

private:
    OwnerPtr<IExternalObject> m_externalObject;
};

class GenericType final : public ElementImpl<IGenericType> {
public:
    using ElementImpl::ElementImpl;
};

class Instance final : public ElementImpl<IInstance> {
public:
    using ElementImpl::ElementImpl;
};

class InstanceType final : public ElementImpl<IInstanceType> {
public:
    using ElementImpl::ElementImpl;
};

}  // namespace kest
