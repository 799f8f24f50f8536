#include "documents/ElementComponents.h"

#include "kest/Document.h"
#include "kest/Element.h"
#include "kest/ParameterDefinition.h"

namespace kest {

IElementPosition::~IElementPosition() = default;
IElementModelShape::~IElementModelShape() = default;
IElementParameterBindings::~IElementParameterBindings() = default;
IElementParameters::~IElementParameters() = default;

OwnerPtr<IElementPosition> IElementPosition::Create(const ElementId& associatedPlaneId) {
    return OwnerPtr<IElementPosition>(new ElementPosition(associatedPlaneId));
}

void ElementModelShape::SetGraphicsElementShape(OwnerPtr<IGraphicsElementShape> shape) {
    m_shape = std::move(shape);
    IDocument* document = m_owner.GetDocument();
    if (!document) return;
    document->RecordElementChange(m_owner.GetElementId());
    // New graphics: a write of the graphics data, and what reads it must follow.
    document->GetRegenerator()->ValidateDataUse(GetGraphicsElementShapeRdId(), true);
    document->GetRegenerator()->MarkRegenDataId(GetGraphicsElementShapeRdId());
}

RegenDataId ElementModelShape::GetGraphicsElementShapeRdId() const {
    static const int s_index =
        IRegeneratorDataIdCreator::CreateRegenDataId("GraphicsElementShape", "ElementModelShape");
    return {m_owner.GetElementId().AsInt64(), s_index, -1};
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
    IParameterDefinitionLibrary* library = IParameterDefinitionLibrary::Get(m_owner.GetDocument());
    return library ? library->GetParameterDefinitionIdByUid(uid) : -1;
}

void ElementParameters::Changed() {
    if (IDocument* document = m_owner.GetDocument()) document->RecordElementChange(m_owner.GetElementId());
}

}  // namespace kest
