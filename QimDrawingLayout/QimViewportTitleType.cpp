/*
 * Creates generic type elements that carry the settings for viewport titles as external data,
 * finds those settings again by element id, and offers the title style as an integer parameter.
 * Create links a new data object to its element and then hands over ownership, so the element's
 * external data keeps it alive while callers hold plain pointers. Name, category and host are not
 * stored here but asked of the owner element. The parameter methods share one lookup of the
 * style's id, made afresh on each call because the id belongs to the document's own library.
 */
#include "QimViewportTitleType.h"

#include <optional>

#include "QimDebugWarn.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "kest/Document.h"
#include "kest/ElementParentReporter.h"
#include "kest/GenericElement.h"
#include "kest/Parameter.h"
#include "kest/ParameterDefinition.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace qim {

namespace {
// Create stores under this key and GetTitleType reads with it. Changing it would make data already
// stored under the old key impossible to find.
const std::wstring kExternalDataKey = L"QvEntityExternalDataId";
}

// ---- interface ------------------------------------------------------------

const char* IViewportTitleType::ClassType() {
    // Looked up on the first call and kept, so later calls return the same pointer.
    static const char* const s_kind = kest::UniqueString::Find("IViewportTitleType", true)->c_str();
    return s_kind;
}

void* IViewportTitleType::QueryObject(const char* kind) const {
    return KEST_QUERY_SELF_THEN(IViewportTitleType, ITypeEntity, kind);
}

IViewportTitleType::~IViewportTitleType() = default;

// The static functions of the interface forward to ViewportTitleType, so callers can create and
// find title types without using the concrete class.
IViewportTitleType* IViewportTitleType::Create(kest::IDocument* document, const std::wstring& name) {
    return ViewportTitleType::Create(document, name);
}

const IViewportTitleType* IViewportTitleType::GetTitleType(kest::IDocument* document, const kest::ElementId& typeId) {
    return ViewportTitleType::GetTitleType(document, typeId);
}

kest::UniIdentity IViewportTitleType::GetImplementationUid() { return ViewportTitleType::GetImplementationUid(); }

// ---- persisted class --------------------------------------------------------

QIM_PERSISTED_CLASS_DEFINE(qim, ViewportTitleType, "52A1BA16 - 08AC - 4BC1 - 95BF - 7D8363D5B6D1",
                           QIM_VIEWPORT_TITLE_TYPE_PROPERTIES, QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(IViewportTitleType, ITypeEntity, IEntity),
                           QIM_FACE(kest::IExternalData, kest::IDbObject))

ViewportTitleType::ViewportTitleType() { InitializeObject(); }

ViewportTitleType::~ViewportTitleType() = default;

kest::UniIdentity ViewportTitleType::GetImplementationUid() {
    // Built once and then copied out to each caller. Create stamps it on the type element as its
    // implementation uid.
    static const kest::UniIdentity s_uid = kest::UniIdentity::Create(
        kest::GuidUtils::FromString("{E4521CA9-63FF-4061-838A-8E105E065909}"), "ViewportTitleType");
    return s_uid;
}

// Makes the type element first, then the data, and joins the two at the end. The returned pointer
// doesn't own the data, so the caller must not delete it.
IViewportTitleType* ViewportTitleType::Create(kest::IDocument* document, const std::wstring& name) {
    QIM_CHECK_RETURN(document, L"输入文档为空", nullptr);
    kest::IGenericType* typeElement = kest::IGenericType::Create(document, name);
    if (!typeElement) return nullptr;

    // Until the hand-over at the end, this pointer owns the data and destroys it on any early
    // return.
    kest::OwnerPtr<ViewportTitleType> data(new ViewportTitleType());
    QIM_CHECK_RETURN(data, L"创建ViewportTitleType失败", nullptr);

    kest::IElementBasicInformation* basicInfo = typeElement->GetBasicInformation();
    QIM_CHECK_RETURN(basicInfo, L"pTypeBasicInfo无效", nullptr);
    basicInfo->SetName(name);
    basicInfo->SetCategoryUid(BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE_TYPE);
    basicInfo->SetImplementationUid(GetImplementationUid());

    // Name, category, host and parent reports all depend on the owner element, so the link is made
    // before the data is stored and becomes reachable.
    data->SetOwnerElement(typeElement);
    kest::IExternalDataComponent* externalData = typeElement->GetExternalDataComponent();
    QIM_CHECK_RETURN(externalData, L"不是一个pTypeExternalDataComponent", nullptr);

    // Taken before the move below, after which data is empty and could no longer supply the return
    // value.
    ViewportTitleType* result = data.get();
    externalData->SetExternalData(kExternalDataKey, kest::TransferOwnership<kest::IExternalData>(std::move(data)));
    return result;
}

// The way back from an element id to what Create stored. The result is read-only and remains owned
// by the type element's external data.
const IViewportTitleType* ViewportTitleType::GetTitleType(kest::IDocument* document, const kest::ElementId& typeId) {
    const kest::IElement* element = document ? document->GetElement(typeId) : nullptr;
    const auto* genericType = kest::ObjectCast<kest::IGenericType>(element);
    QIM_CHECK_RETURN(genericType, L"不是一个GenericType", nullptr);
    const kest::IExternalDataComponent* externalData = genericType->GetExternalDataComponent();
    QIM_CHECK_RETURN(externalData, L"不是一个pTypeExternalDataComponent", nullptr);
    return kest::ObjectCast<IViewportTitleType>(externalData->GetExternalData(kExternalDataKey));
}

// ---- entity face ------------------------------------------------------------

kest::ElementId ViewportTitleType::GetElementId() { return GetOwnerElementId(); }

const kest::UniIdentity& ViewportTitleType::GetCategoryUid() const {
    const kest::IElementBasicInformation* info = pOwnerElement ? pOwnerElement->GetBasicInformation() : nullptr;
    // Returns a reference, so the fallback has to be an object that outlives the call; the shared
    // invalid uid serves for data without an owner.
    return info ? info->GetCategoryUid() : kest::UniIdentity::InvalidUid;
}

const std::wstring& ViewportTitleType::GetName() const {
    // Static because the method returns a reference; a local string would be gone by the time the
    // caller reads it.
    static const std::wstring s_empty;
    const kest::IElementBasicInformation* info = pOwnerElement ? pOwnerElement->GetBasicInformation() : nullptr;
    return info ? info->GetName() : s_empty;
}

// Gives at most one id: a host id of 42 yields {42}, while a negative id or a missing owner yields
// an empty list.
std::vector<kest::ElementId> ViewportTitleType::GetHostElementIds() {
    if (!pOwnerElement) return {};
    const kest::ElementId hostId = pOwnerElement->GetHostElementId();
    if (hostId.AsInt64() < 0) return {};
    return {hostId};
}

// ---- external-data face -------------------------------------------------------

void ViewportTitleType::UpdateForWeakParentDeletion(const std::set<kest::ElementId>&) {}

// The strong parent is the very type element that holds this data. The empty last argument of the
// check stands for a plain return from a void method.
void ViewportTitleType::ReportParents(kest::IElementParentReporter& reporter) const {
    QIM_CHECK_RETURN(pOwnerElement, L"pOwnerElement为空", );
    reporter.ReportStrong(pOwnerElement->GetElementId());
}

void ViewportTitleType::GetCalculators(kest::ICalculatorCollection*) const {}

// ---- the style parameter ------------------------------------------------------

namespace {
// The document's id of the title-style definition; none without a document
// (data not held by a type element) or without the definition.
std::optional<int> StyleParameterId(kest::IDocument* document) {
    kest::IParameterDefinitionLibrary* library = kest::IParameterDefinitionLibrary::Get(document);
    const kest::IParameterDefinition* definition = GetParamDef_ViewportTitleStyleBuiltInParameter();
    if (!library || !definition) return std::nullopt;
    // The definition's uid is translated into the id used by this document's library, so an id
    // obtained for one document must not be used with another.
    return library->GetParameterDefinitionIdByUid(definition->GetUid());
}
}  // namespace

void ViewportTitleType::ReportParameterDefinitions(std::vector<int>* parameterIds) const {
    const std::optional<int> styleId = StyleParameterId(GetDocument());
    // Appends to the list and keeps entries already there. A null list or an unknown style id
    // leaves nothing to do.
    if (parameterIds && styleId) parameterIds->push_back(*styleId);
}

// Builds a new parameter object on each call and fills it with the current style. Changing that
// object has no effect on the type until it is passed to SetNativeParameter.
kest::OwnerPtr<kest::IParameter> ViewportTitleType::GetNativeParameter(int parameterId) const {
    const std::optional<int> styleId = StyleParameterId(GetDocument());
    // An id other than the style's gets an invalid parameter object, not null; callers test it
    // with IsValidParameter.
    if (!styleId || parameterId != *styleId) return kest::IParameter::CreateInvalidParameter();
    kest::OwnerPtr<kest::IParameter> parameter = kest::IParameter::CreateParameter(
        GetDocument(), kest::ParameterStorageType::Int, kest::ParameterAttributes(true, false, true),
        GetParamDef_ViewportTitleStyleBuiltInParameter()->GetUid(), kest::ParameterProcessType::GeneralParameter);
    if (!kest::IParameter::IsValidParameter(parameter)) return parameter;
    // Comes before the direct read of the style on the next line; keep this order.
    ValidateRegenDataStyleTypeUse();
    // The style travels as its enum number, so Style3 is given out as 2, and SetNativeParameter
    // turns 2 back into Style3.
    parameter->SetValueAsInt(static_cast<int>(GetStyleType__()));
    return parameter;
}

bool ViewportTitleType::SetNativeParameter(const kest::IParameter* parameter, std::wstring*) {
    const std::optional<int> styleId = StyleParameterId(GetDocument());
    // The tests run left to right, so neither the parameter nor the optional id is dereferenced
    // before it is known to exist. On refusal the style stays as it was and the error message
    // isn't filled in.
    if (!parameter || !styleId || parameter->GetParameterDefinitionId() != *styleId) return false;
    // Any integer is stored: the style has no range check.
    SetStyleType(static_cast<ViewportTitleStyle>(parameter->GetValueAsInt()));
    return true;
}

// Says yes for any id, even one this type doesn't handle; SetNativeParameter is where other ids
// are turned away.
bool ViewportTitleType::IsParameterModifiable(int) const { return true; }

void ViewportTitleType::Report(const kest::ICopyContext&, kest::ICopyStrategyReporter&) const {}

void ViewportTitleType::UpdateAfterCopy(const kest::ICopyContext&) {}

void ViewportTitleType::UpdateForWeakParentCopied(const kest::IDocument*, const kest::IElement*,
                                                  const kest::IElement*) const {}

bool ViewportTitleType::ShouldBeCopiedTogether(const kest::ICopyContext&) const { return true; }

bool ViewportTitleType::IsStrongParentsNeedCopied() const { return false; }

// Copying is never refused, so the reason string is left untouched.
bool ViewportTitleType::CanBeCopied(std::wstring*) const { return true; }

// Succeeds without a change: the data holds a style, a character size and distances, but no
// position or direction to transform.
bool ViewportTitleType::Transform(const kest::Matrix4d&) { return true; }

}  // namespace qim
