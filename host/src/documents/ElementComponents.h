#pragma once
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "kest/Document.h"
#include "kest/Element.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParameters.h"
#include "kest/ElementPosition.h"
#include "kest/GraphicsNode.h"

namespace kest {

// The owner link and kind every host component has.
template <class Interface>
class HostComponent : public Interface {
public:
    const char* ObjectKind() const override { return Interface::ClassType(); }
    bool SetOwnerElement(IElement* owner) override {
        m_owner = owner;
        return true;
    }
    IElement* GetOwnerElement() override { return m_owner; }
    const IElement* GetOwnerElement() const override { return m_owner; }
    // Not persisted objects: the document file stores host components by their values.
    Guid GetClassGuid() const override { return GuidUtils::GetInvalid(); }
    const ISerializationBehavior* GetSerializationBehavior() const override { return nullptr; }
    const ICloneBehavior* GetCloneBehavior() const override { return nullptr; }

protected:
    void Changed() const {
        IDocument* document = m_owner ? m_owner->GetDocument() : nullptr;
        if (document) document->RecordElementChange(m_owner->GetElementId());
    }
    IElement* m_owner = nullptr;
};

// An element's components by kind, in the order they were first set.
class ComponentSlots {
public:
    ComponentSlots() = default;
    ComponentSlots(const ComponentSlots&) = delete;
    ComponentSlots& operator=(const ComponentSlots&) = delete;
    ~ComponentSlots();
    IElementComponent* Find(const char* kind) const;
    // Binds the component to `owner` and puts it in the slot of `kind`; null
    // empties the slot. False when the component does not answer `kind`.
    bool Put(IElement* owner, const char* kind, OwnerPtr<IElementComponent> component);
    std::vector<std::pair<const char*, const IElementComponent*>> List() const;

private:
    std::vector<std::pair<const char*, OwnerPtr<IElementComponent>>> m_slots;
};

class ElementPosition final : public HostComponent<IElementPosition> {
public:
    explicit ElementPosition(const ElementId& planeId) : m_planeId(planeId) {}
    ElementId GetAssociatedPlaneId() const override { return m_planeId; }
    void SetAssociatedPlaneId(const ElementId& id) override { m_planeId = id; }

private:
    ElementId m_planeId;
};

class ElementModelShape final : public HostComponent<IElementModelShape> {
public:
    const IGraphicsElementShape* GetGraphicsElementShape() const override { return m_shape.get(); }
    void SetGraphicsElementShape(OwnerPtr<IGraphicsElementShape> shape) override;
    OwnerPtr<IGraphicsElementShape> TransferGraphicsElementShape() override { return std::move(m_shape); }
    RegenDataId GetGraphicsElementShapeRdId() const override;

private:
    OwnerPtr<IGraphicsElementShape> m_shape;
};

class ElementParameterBindings final : public IElementParameterBindings {
public:
    const std::vector<Entry>& GetEntries() const override { return m_entries; }
    void AddEntry(const Entry& entry) override { m_entries.push_back(entry); }

private:
    std::vector<Entry> m_entries;
};

// A parameter the element answers from its own state.
struct NativeParameter {
    std::function<OwnerPtr<IParameter>()> Get;
    std::function<bool(const IParameter&)> Set;
};

class ElementParameters final : public HostComponent<IElementParameters> {
public:
    std::vector<const IParameter*> GetStoredParameters() const override;
    bool AddParameter(OwnerPtr<IParameter> parameter) override;
    OwnerPtr<IParameter> GetParameterById(int parameterId) const override;
    OwnerPtr<IParameter> GetParameterByUid(const UniIdentity& uid) const override;
    bool SetParameter(const IParameter* parameter, bool addIfMissing) override;
    IElementParameterBindings* GetParameterBindings() override { return &m_bindings; }
    const IElementParameterBindings* GetParameterBindings() const override { return &m_bindings; }

    void AddNative__(const UniIdentity& uid, NativeParameter native);

private:
    int IdOf(const UniIdentity& uid) const;
    std::vector<OwnerPtr<IParameter>> m_stored;
    std::map<int, NativeParameter> m_native;
    ElementParameterBindings m_bindings;
};

}  // namespace kest
