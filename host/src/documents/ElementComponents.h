#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "kest/Document.h"
#include "kest/Element.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParameters.h"
#include "kest/ElementPosition.h"
#include "kest/ElementStatus.h"
#include "kest/GraphicsNode.h"
#include "kest/ParameterDefinition.h"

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

// Storage inside an element for one of the host components every element
// has: making and destroying an element then costs one allocation, not six.
template <class Component>
class ComponentRoom {
public:
    ComponentRoom() = default;
    ComponentRoom(const ComponentRoom&) = delete;
    ComponentRoom& operator=(const ComponentRoom&) = delete;
    // The component made in the room; the slots that hold it destroy it.
    Component* Make() { return new (m_bytes) Component(); }

private:
    alignas(Component) unsigned char m_bytes[sizeof(Component)];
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
    // A new element's own host component, made in the element's room for it,
    // in an empty slot: the host's components answer their kinds and are not
    // stored objects, so nothing is checked. It is destroyed in place when its
    // slot is emptied or refilled, as other components are deleted then.
    void PutInPlace(IElement* owner, const char* kind, IElementComponent* component);
    // Empties the slot of `kind` and answers its component, unbound. A
    // component in its element's room is not the slots' to hand over: it
    // stays, and the answer is null.
    OwnerPtr<IElementComponent> Take(const char* kind);
    std::vector<std::pair<const char*, const IElementComponent*>> List() const;

private:
    // Owned, unless the slot's bit in m_inPlace is set.
    using Slot = std::pair<const char*, IElementComponent*>;
    // The first slots are held in place: most elements have no more than
    // these, so that making one allocates nothing for its slots. Their kinds
    // are held by number, two bytes each.
    static constexpr size_t kInline = 6;
    using KindNumber = uint16_t;
    static constexpr KindNumber kNoNumber = 0xFFFF;
    // The number of an interned kind, given on first ask; kNoNumber when all are given.
    static KindNumber NumberOf(const char* kind);
    static const char* KindOf(KindNumber number);
    const char* KindAt(size_t index) const;
    IElementComponent*& ComponentAt(size_t index);
    IElementComponent* ComponentAt(size_t index) const;
    void SetAt(size_t index, const char* kind, IElementComponent* component);
    size_t IndexOf(const char* kind) const;  // m_count when there is no such slot
    void Append(const char* kind, IElementComponent* component);
    void Erase(size_t index);
    bool IsInPlace(size_t index) const { return index < kMarked && (m_inPlace >> index & 1) != 0; }
    static void Destroy(IElementComponent* component, bool inPlace);

    std::array<IElementComponent*, kInline> m_components{};
    // The slots past the inline ones, in room for a power of two of them.
    std::unique_ptr<Slot[]> m_more;
    std::array<KindNumber, kInline> m_kinds{};
    uint16_t m_count = 0;
    // Components made in the element's rooms come first, so that their slots stay below kMarked.
    static constexpr size_t kMarked = 8;
    uint8_t m_inPlace = 0;
};

class ElementPosition final : public HostComponent<IElementPosition> {
public:
    ElementPosition(const ElementId& planeId, const Vector3d& point, const Vector3d& directionX,
                    const Vector3d& directionY, double offset)
        : m_planeId(planeId), m_point(point), m_directionX(directionX), m_directionY(directionY), m_offset(offset) {}
    ElementId GetAssociatedPlaneId() const override { return m_planeId; }
    void SetAssociatedPlaneId(const ElementId& id) override { m_planeId = id; }
    Vector3d GetPoint() const override { return m_point; }
    void SetPoint(const Vector3d& point) override {
        m_point = point;
        Changed();
    }
    Vector3d GetDirectionX() const override { return m_directionX; }
    Vector3d GetDirectionY() const override { return m_directionY; }
    double GetOffset() const override { return m_offset; }
    void Translate(const Vector3d& displacement) override;

    // For a file being read.
    void SetDirections__(const Vector3d& x, const Vector3d& y) {
        m_directionX = x;
        m_directionY = y;
    }
    void SetOffset__(double offset) { m_offset = offset; }

private:
    ElementId m_planeId;
    Vector3d m_point;
    Vector3d m_directionX;
    Vector3d m_directionY;
    double m_offset;
};

class ElementModelShape final : public HostComponent<IElementModelShape> {
public:
    const IGraphicsElementShape* GetGraphicsElementShape() const override { return m_shape.get(); }
    void SetGraphicsElementShape(OwnerPtr<IGraphicsElementShape> shape) override;
    OwnerPtr<IGraphicsElementShape> TransferGraphicsElementShape() override { return std::move(m_shape); }
    ElementShapeHandout EditGraphicsElementShape() override { return {this, m_shape.get()}; }
    void GraphicsElementShapeEdited() override;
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

// A parameter an element kind answers from the element's own state. Kinds
// keep theirs in static tables: a document holds millions of elements, which
// then hold a view of the table rather than functions of their own.
struct NativeParameter {
    const IParameterDefinition* (*Definition)();
    OwnerPtr<IParameter> (*Get)(const IElement& owner);
    bool (*Set)(IElement& owner, const IParameter& value);
};

class ElementStatus final : public HostComponent<IElementStatus> {
public:
    explicit ElementStatus(bool visible = true) : m_visible(visible) {}
    bool IsVisible() const override { return m_visible; }
    void SetIsVisible(bool visible) override {
        if (visible == m_visible) return;
        m_visible = visible;
        Changed();
    }

private:
    bool m_visible;
};

class ElementParameters final : public HostComponent<IElementParameters> {
public:
    ~ElementParameters() override;
    bool SetOwnerElement(IElement* owner) override;
    std::vector<const IParameter*> GetStoredParameters() const override;
    bool AddParameter(OwnerPtr<IParameter> parameter) override;
    OwnerPtr<IParameter> GetParameterById(int parameterId) const override;
    OwnerPtr<IParameter> GetParameterByUid(const UniIdentity& uid) const override;
    bool SetParameter(const IParameter* parameter, bool addIfMissing) override;
    std::vector<int> ReportParameterDefinitions() const override;
    bool IsParameterModifiable(int parameterId) const override;
    bool SetParameterWithMessage(const IParameter* parameter, std::wstring* message) override;
    OwnerPtr<IElementParametersCustomizer> SetElementParametersCustomizer(
        OwnerPtr<IElementParametersCustomizer> customizer) override;
    IElementParametersCustomizer* GetElementParametersCustomizer() override;
    const IElementParametersCustomizer* GetElementParametersCustomizer() const override;
    bool AddIndividualParameterOverride(OwnerPtr<IParameterOverride> parameterOverride) override;
    IParameterOverride* GetIndividualParameterOverride(const UniIdentity& uid) override;
    const IParameterOverride* GetIndividualParameterOverride(const UniIdentity& uid) const override;
    std::vector<const IParameterOverride*> GetIndividualParameterOverrides() const override;
    IElementParameterBindings* GetParameterBindings() override;
    const IElementParameterBindings* GetParameterBindings() const override;

    // The kind's table, which outlives the element.
    void SetNatives__(std::span<const NativeParameter> natives);

private:
    int IdOf(const UniIdentity& uid) const;
    // Who supplies the id, in routing order; null when none of them does.
    IElementParametersCustomizer* CustomizerOf(int parameterId) const;
    IExternalData* ExternalDataOf(int parameterId) const;
    bool SetHostParameter(const IParameter* parameter, bool addIfMissing, std::wstring* message);
    // The family field of the owner with that id, or null.
    const IParameterDefinition* FamilyFieldOf(int parameterId) const;
    OwnerPtr<IParameter> UnsetFamilyField(int parameterId) const;
    bool SetFamilyField(const IParameter& parameter, std::wstring* message);
    // Few elements have native parameters, stored ones, overrides or
    // bindings: those take little room in the elements that do not, of which a
    // document has millions.
    struct Held {
        std::vector<OwnerPtr<IParameter>> Stored;
        std::vector<OwnerPtr<IParameterOverride>> Overrides;
        OwnerPtr<ElementParameterBindings> Bindings;  // made when first asked for to write
    };
    Held& Hold();
    std::span<OwnerPtr<IParameter>> Stored() {
        return m_held ? std::span(m_held->Stored) : std::span<OwnerPtr<IParameter>>();
    }
    std::span<const OwnerPtr<IParameter>> Stored() const {
        return m_held ? std::span(m_held->Stored) : std::span<const OwnerPtr<IParameter>>();
    }
    std::span<OwnerPtr<IParameterOverride>> Overrides() {
        return m_held ? std::span(m_held->Overrides) : std::span<OwnerPtr<IParameterOverride>>();
    }
    std::span<const OwnerPtr<IParameterOverride>> Overrides() const {
        return m_held ? std::span(m_held->Overrides) : std::span<const OwnerPtr<IParameterOverride>>();
    }
    const NativeParameter* FindNative(int parameterId) const;
    std::span<const NativeParameter> m_native;
    std::unique_ptr<Held> m_held;
};

}  // namespace kest
