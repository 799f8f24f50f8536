/*
 * Presents a viewport's title visibility, code, view name and view scale as parameters of the
 * element that carries the viewport. Visibility and code are properties of the customizer itself,
 * while name and scale belong to the model view the viewport shows, so a scale set here lands in
 * that view. Reading and writing both go from the owner element to its document and viewport, then
 * match the incoming id against ids looked up in that document. Setting the visibility also passes
 * it on to the viewport's title elements.
 */
#include "QimViewPortParametersCustomizer.h"

#include "QimDebugWarn.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimViewportTitle.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementParameters.h"
#include "kest/ElementStatus.h"
#include "kest/GenericElement.h"
#include "kest/ModelView.h"
#include "kest/ParameterDefinition.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace qim {

QIM_PERSISTED_CLASS_DEFINE(qim, ViewPortParametersCustomizer, "A77C20C0 - B18D - 4E32 - 90A4 - 6FCAEB3FC0E8",
                           QIM_VIEWPORT_PARAMETERS_CUSTOMIZER_PROPERTIES,
                           QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IElementParametersCustomizer, kest::IElementComponent,
                                    kest::INoElementIdDbObject, kest::IDbObject))

namespace {

int ParameterId(kest::IDocument* document, const kest::IParameterDefinition* definition) {
    // The id comes from the document's own library, so it is looked up by Uid at each use rather
    // than kept. Without a library the result is -1.
    kest::IParameterDefinitionLibrary* library = kest::IParameterDefinitionLibrary::Get(document);
    return library ? library->GetParameterDefinitionIdByUid(definition->GetUid()) : -1;
}

kest::OwnerPtr<kest::IParameter> NewParameter(kest::IDocument* document, kest::ParameterStorageType storage,
                                              const kest::IParameterDefinition* definition,
                                              kest::ParameterProcessType process) {
    // The Uid ties the parameter to its definition. The value is still unset, and the caller has
    // to fill it in before handing the parameter out.
    return kest::IParameter::CreateParameter(document, storage, kest::ParameterAttributes(false, false, true),
                                             definition->GetUid(), process);
}

// The viewport the owner element carries, or null after a warning.
kest::IDrawingViewport* ViewportOf(kest::IElement* owner) {
    auto* element = kest::ObjectCast<kest::IGenericElement>(owner);
    QIM_CHECK_RETURN(element, L"pGenericElement为空", nullptr);
    auto* viewport = kest::ObjectCast<kest::IDrawingViewport>(element->GetExternalObject());
    QIM_CHECK_RETURN(viewport, L"pViewPort为空", nullptr);
    return viewport;
}

// The parameter behaviour of the viewport's model view, or null after a warning.
kest::IElementParameters* ModelViewParameters(kest::IDocument* document, const kest::IDrawingViewport& viewport) {
    // The viewport refers to its view by id, so the lookup can fail; that ends in a warning and
    // null.
    kest::IElement* view = document->GetElement(viewport.GetModelViewId());
    QIM_CHECK_RETURN(view, L"pModelView为空", nullptr);
    kest::IElementParameters* parameters = view->GetElementParameters();
    QIM_CHECK_RETURN(parameters, L"pModelViewParameters为空", nullptr);
    return parameters;
}

kest::OwnerPtr<kest::IParameter> ViewNameParameter(kest::IDocument* document, const kest::IDrawingViewport& viewport) {
    kest::IElement* view = document->GetElement(viewport.GetModelViewId());
    QIM_CHECK_RETURN(view, L"pModelView为空", nullptr);
    const kest::IElementBasicInformation* information = view->GetBasicInformation();
    QIM_CHECK_RETURN(information, L"pModelViewBasicInfo为空", nullptr);
    // Derived, because the name belongs to the model view. IsParameterModifiable refuses changes
    // to this id for the same reason.
    auto p = NewParameter(document, kest::ParameterStorageType::String, GetParamDef_ViewportViewNameBuiltInParameter(),
                          kest::ParameterProcessType::DerivedParameter);
    p->SetValueAsString(information->GetName());
    return p;
}

kest::OwnerPtr<kest::IParameter> ViewScaleParameter(kest::IDocument* document, const kest::IDrawingViewport& viewport) {
    const kest::IElementParameters* parameters = ModelViewParameters(document, viewport);
    if (!parameters) return nullptr;
    // Taken from the view's own parameters instead of being built by NewParameter, so the value
    // shown is the one the view holds.
    kest::OwnerPtr<kest::IParameter> scale =
        parameters->GetParameterByUid(kest::GetParamDef_ViewScaleBuiltInParameter()->GetUid());
    QIM_CHECK_RETURN(kest::IParameter::IsValidParameter(scale), L"paramViewScale为空", nullptr);
    return scale;
}

}  // namespace

kest::OwnerPtr<kest::IParameter> ViewPortParametersCustomizer::GetNativeParameter(int id) const {
    kest::IElement* owner = NdbOwner__();
    kest::IDocument* document = owner ? owner->GetDocument() : nullptr;
    QIM_CHECK_RETURN(document, L"pDoc为空", nullptr);
    kest::IDrawingViewport* viewport = ViewportOf(owner);
    // The viewport is resolved before the id is examined, so even visibility and code, which do
    // not need it, are unavailable on an element that carries no viewport.
    if (!viewport) return nullptr;
    using Storage = kest::ParameterStorageType;
    using Process = kest::ParameterProcessType;
    if (id == ParameterId(document, GetParamDef_ViewportTitleVisibleBuiltInParameter())) {
        auto p = NewParameter(document, Storage::Int, GetParamDef_ViewportTitleVisibleBuiltInParameter(),
                              Process::GeneralParameter);
        // A bool kept in Int storage; SetNativeParameter reads it back with GetValueAsBool.
        p->SetValueAsBool(GetTitleVisible());
        return p;
    }
    if (id == ParameterId(document, GetParamDef_ViewportCodeBuiltInParameter())) {
        auto p = NewParameter(document, Storage::String, GetParamDef_ViewportCodeBuiltInParameter(),
                              Process::GeneralParameter);
        p->SetValueAsString(GetViewPortCode());
        return p;
    }
    if (id == ParameterId(document, GetParamDef_ViewportViewNameBuiltInParameter()))
        return ViewNameParameter(document, *viewport);
    if (id == ParameterId(document, kest::GetParamDef_ViewScaleBuiltInParameter()))
        return ViewScaleParameter(document, *viewport);
    // An id that is not handled here gives null without a warning.
    return nullptr;
}

bool ViewPortParametersCustomizer::SetNativeParameter(const kest::IParameter* parameter, std::wstring*) {
    // A null parameter is refused silently, while a missing document or viewport also warns. The
    // unnamed text argument is not filled in on failure.
    if (!parameter) return false;
    kest::IElement* owner = NdbOwner__();
    kest::IDocument* document = owner ? owner->GetDocument() : nullptr;
    QIM_CHECK_RETURN(document, L"pDoc为空", false);
    kest::IDrawingViewport* viewport = ViewportOf(owner);
    if (!viewport) return false;
    const int id = parameter->GetParameterDefinitionId();
    if (id == ParameterId(document, GetParamDef_ViewportTitleVisibleBuiltInParameter())) {
        // The flag has to be stored before the update, because UpdateTitleVisibility reads it back
        // through GetTitleVisible.
        SetTitleVisible(parameter->GetValueAsBool());
        return UpdateTitleVisibility(*owner);
    }
    if (id == ParameterId(document, GetParamDef_ViewportCodeBuiltInParameter()))
        return SetViewPortCode(parameter->GetValueAsString());
    if (id == ParameterId(document, kest::GetParamDef_ViewScaleBuiltInParameter())) {
        kest::IElementParameters* parameters = ModelViewParameters(document, *viewport);
        // The parameter is passed on as it came, since the id match above has shown that it
        // belongs to the scale definition. A view without parameters makes the call fail.
        return parameters && parameters->SetParameter(parameter, false);
    }
    // Other ids, the view name among them, are accepted without storing anything.
    return true;
}

bool ViewPortParametersCustomizer::UpdateTitleVisibility(kest::IElement& owner) const {
    kest::IDocument* document = owner.GetDocument();
    QIM_CHECK_RETURN(document, L"pDoc为空", false);
    const bool visible = GetTitleVisible();
    // A title stands on its viewport: the titles are among what depends on it.
    const kest::Guid& titleCategory = BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE.GetGuid();
    for (kest::IElement* element : document->GetElementsDependingOn(owner.GetElementId())) {
        const kest::IElementBasicInformation* info = element->GetBasicInformation();
        // Dependents of a viewport may be of other kinds, so the category sorts them out before
        // the casts below.
        if (!info || info->GetCategoryUid().GetGuid() != titleCategory) continue;
        auto* generic = kest::ObjectCast<kest::IGenericElement>(element);
        const auto* title = generic ? kest::ObjectCast<ViewportTitle>(generic->GetExternalObject()) : nullptr;
        // Only titles that point back at this owner are changed; a title that names another
        // viewport keeps its state.
        if (!title || title->GetViewportElementId() != owner.GetElementId()) continue;
        auto* status = generic->GetComponent<kest::IElementStatus>();
        // Stops at the first title without a status component. Titles handled earlier in the loop
        // keep their new visibility.
        QIM_CHECK_RETURN(status, L"pGenericElementStatus为空", false);
        status->SetIsVisible(visible);
    }
    // Also reached when the viewport has no title, which counts as success.
    return true;
}

void ViewPortParametersCustomizer::ReportParameterDefinitions(std::vector<int>* ids) const {
    const kest::IElement* owner = NdbOwner__();
    kest::IDocument* document = owner ? owner->GetDocument() : nullptr;
    if (!ids || !document) return;
    // Ids are appended, so what the vector already holds is kept. The definitions are the ones
    // GetNativeParameter answers for; a new parameter has to be added in both places, and in
    // SetNativeParameter if it can be changed.
    ids->push_back(ParameterId(document, GetParamDef_ViewportCodeBuiltInParameter()));
    ids->push_back(ParameterId(document, GetParamDef_ViewportViewNameBuiltInParameter()));
    ids->push_back(ParameterId(document, kest::GetParamDef_ViewScaleBuiltInParameter()));
    ids->push_back(ParameterId(document, GetParamDef_ViewportTitleVisibleBuiltInParameter()));
}

bool ViewPortParametersCustomizer::IsParameterModifiable(int id) const {
    const kest::IElement* owner = NdbOwner__();
    kest::IDocument* document = owner ? owner->GetDocument() : nullptr;
    // The view name is the one id refused. Without a document no id can be recognised, and the
    // answer is yes.
    return !document || id != ParameterId(document, GetParamDef_ViewportViewNameBuiltInParameter());
}

}  // namespace qim
