#include "documents/ElementComponents.h"

#include <algorithm>

#include "foundation/HostClassType.h"
#include "kest/Document.h"
#include "kest/Element.h"
#include "kest/NdbObject.h"
#include "kest/ParameterDefinition.h"

namespace kest {

KEST_DEFINE_INTERFACE(IElementComponent, "kest::IElementComponent", INoElementIdDbObject)

KEST_DEFINE_INTERFACE(IElementBasicInformation, "kest::IElementBasicInformation", IElementComponent)
KEST_DEFINE_INTERFACE(IExternalDataComponent, "kest::IExternalDataComponent", IElementComponent)
KEST_DEFINE_INTERFACE(IElementPosition, "kest::IElementPosition", IElementComponent)
KEST_DEFINE_INTERFACE(IElementModelShape, "kest::IElementModelShape", IElementComponent)
KEST_DEFINE_INTERFACE(IElementParameters, "kest::IElementParameters", IElementComponent)
IElementParameterBindings::~IElementParameterBindings() = default;

IElementPosition* IElement::GetElementPosition() { return GetComponent<IElementPosition>(); }
const IElementPosition* IElement::GetElementPosition() const { return GetComponent<IElementPosition>(); }
bool IElement::SetElementPosition(OwnerPtr<IElementPosition> position) {
    return SetComponent<IElementPosition>(std::move(position));
}
IElementModelShape* IElement::GetElementModelShape() { return GetComponent<IElementModelShape>(); }
const IElementModelShape* IElement::GetElementModelShape() const { return GetComponent<IElementModelShape>(); }
IElementParameters* IElement::GetElementParameters() { return GetComponent<IElementParameters>(); }
const IElementParameters* IElement::GetElementParameters() const { return GetComponent<IElementParameters>(); }

IElementComponent* ComponentSlots::Find(const char* kind) const {
    for (const auto& [slotKind, component] : m_slots)
        if (slotKind == kind) return component.get();
    return nullptr;
}

// Last set, first gone; a component being destroyed is no longer found.
ComponentSlots::~ComponentSlots() {
    while (!m_slots.empty()) {
        OwnerPtr<IElementComponent> last = std::move(m_slots.back().second);
        m_slots.pop_back();
    }
}

bool ComponentSlots::Put(IElement* owner, const char* kind, OwnerPtr<IElementComponent> component) {
    if (!kind || (component && !component->QueryObject(kind))) return false;
    auto slot = std::find_if(m_slots.begin(), m_slots.end(), [&](const auto& s) { return s.first == kind; });
    if (!component) {
        if (slot == m_slots.end()) return true;
        OwnerPtr<IElementComponent> removed = std::move(slot->second);
        m_slots.erase(slot);
        return true;
    }
    if (auto* stored = ObjectCast<NdbObject>(component.get())) stored->SetHostElement__(owner);
    component->SetOwnerElement(owner);
    if (slot != m_slots.end())
        slot->second = std::move(component);
    else
        m_slots.emplace_back(kind, std::move(component));
    return true;
}

std::vector<std::pair<const char*, const IElementComponent*>> ComponentSlots::List() const {
    std::vector<std::pair<const char*, const IElementComponent*>> list;
    for (const auto& [kind, component] : m_slots) list.emplace_back(kind, component.get());
    return list;
}

OwnerPtr<IElementPosition> IElementPosition::Create(const ElementId& associatedPlaneId) {
    return OwnerPtr<IElementPosition>(new ElementPosition(associatedPlaneId));
}

void ElementModelShape::SetGraphicsElementShape(OwnerPtr<IGraphicsElementShape> shape) {
    m_shape = std::move(shape);
    Changed();
    IDocument* document = m_owner ? m_owner->GetDocument() : nullptr;
    if (!document) return;
    // New graphics: a write of the graphics data, and what reads it must follow.
    document->GetRegenerator()->ValidateDataUse(GetGraphicsElementShapeRdId(), true);
    document->GetRegenerator()->MarkRegenDataId(GetGraphicsElementShapeRdId());
}

RegenDataId ElementModelShape::GetGraphicsElementShapeRdId() const {
    static const int s_index =
        IRegeneratorDataIdCreator::CreateRegenDataId("GraphicsElementShape", "ElementModelShape");
    return {m_owner ? m_owner->GetElementId().AsInt64() : -1, s_index, -1};
}

std::vector<const IParameter*> ElementParameters::GetStoredParameters() const {
    std::vector<const IParameter*> result;
    for (const auto& p : m_stored) result.push_back(p.get());
    return result;
}

bool ElementParameters::AddParameter(OwnerPtr<IParameter> parameter) {
    if (!IParameter::IsValidParameter(parameter)) return false;
    for (auto& p : m_stored)
        if (p->GetParameterDefinitionId() == parameter->GetParameterDefinitionId()) {
            p = std::move(parameter);
            Changed();
            return true;
        }
    m_stored.push_back(std::move(parameter));
    Changed();
    return true;
}

OwnerPtr<IParameter> ElementParameters::GetParameterById(int parameterId) const {
    auto native = m_native.find(parameterId);
    if (native != m_native.end()) return native->second.Get();
    for (const auto& p : m_stored)
        if (p->GetParameterDefinitionId() == parameterId) return p->Clone();
    return nullptr;
}

OwnerPtr<IParameter> ElementParameters::GetParameterByUid(const UniIdentity& uid) const {
    return GetParameterById(IdOf(uid));
}

bool ElementParameters::SetParameter(const IParameter* parameter, bool addIfMissing) {
    if (!IParameter::IsValidParameter(parameter)) return false;
    const int id = parameter->GetParameterDefinitionId();
    auto native = m_native.find(id);
    if (native != m_native.end()) return native->second.Set(*parameter);
    for (auto& p : m_stored)
        if (p->GetParameterDefinitionId() == id) {
            p = parameter->Clone();
            Changed();
            return true;
        }
    return addIfMissing && AddParameter(parameter->Clone());
}

void ElementParameters::AddNative__(const UniIdentity& uid, NativeParameter native) {
    m_native[IdOf(uid)] = std::move(native);
}

int ElementParameters::IdOf(const UniIdentity& uid) const {
    IParameterDefinitionLibrary* library = IParameterDefinitionLibrary::Get(m_owner ? m_owner->GetDocument() : nullptr);
    return library ? library->GetParameterDefinitionIdByUid(uid) : -1;
}

}  // namespace kest
