#include "QimDrawingLayoutComponent.h"

#include <mutex>

#include "QimDebugWarn.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutUtils.h"
#include "QimViewportTitle.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementParameters.h"
#include "kest/GenericElement.h"
#include "kest/ParameterDefinition.h"

namespace qim {

// ---- title parameters and name validation ---------------------------------

QIM_PERSISTED_CLASS_DEFINE(qim, ViewportTitleParametersCustomizer, "C77C20C0 - B18D - 4E32 - 90A4 - 6FCAEB3FC0E8",
                           QIM_VIEWPORT_TITLE_PARAMETERS_CUSTOMIZER_PROPERTIES,
                           QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IElementParametersCustomizer, kest::IElementComponent, kest::IDbObject))
QIM_PERSISTED_CLASS_DEFINE(qim, ViewPortValidatorCustomizedOverride, "AE7F2C35 - 912A - 41FA - 84F6 - 61C67D71E53F",
                           QIM_PERSISTED_NO_PROPERTIES, QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IParameterOverride, kest::IDbObject))
QIM_PERSISTED_CLASS_DEFINE(qim, ViewPortTitleNameValidator, "81FA107F - DD88 - 4AF8 - AF57 - DA3984D37B8D",
                           QIM_PERSISTED_NO_PROPERTIES, QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IParameterValidator, kest::IDbObject))

namespace {

// The document's id of the definition; -1 without document.
int ParameterId(kest::IDocument* document, const kest::IParameterDefinition* definition) {
    kest::IParameterDefinitionLibrary* library = kest::IParameterDefinitionLibrary::Get(document);
    return library ? library->GetParameterDefinitionIdByUid(definition->GetUid()) : -1;
}

// The five title parameters, in the order they are reported.
using DefinitionFunction = const kest::IParameterDefinition* (*)();
constexpr DefinitionFunction kTitleParameters[] = {
    &GetParamDef_ViewportTitleNameBuiltInParameter,          &GetParamDef_ViewportTitleRatioBuiltInParameter,
    &GetParamDef_ViewportTitleNameTextStyleBuiltInParameter, &GetParamDef_ViewportTitleRatioTextStyleBuiltInParameter,
    &GetParamDef_ViewportTitlePositionTypeBuiltInParameter,
};

kest::OwnerPtr<kest::IParameter> NewTitleParameter(kest::IDocument* document, kest::ParameterStorageType storage,
                                                   const kest::IParameterDefinition* definition,
                                                   kest::ParameterProcessType process) {
    return kest::IParameter::CreateParameter(document, storage, kest::ParameterAttributes(true, false, true),
                                             definition->GetUid(), process);
}

// Places the title under its viewport for the new position type. The offset
// is stored by the rule a move uses, so that the next recomputation of the
// box from the offset leaves the box where it was placed.
bool ReplaceTitle(ViewportTitle& title, int positionType) {
    const kest::Box3d old = title.GetBoundingBox();
    const double width = old.GetMaxPoint().X() - old.GetMinPoint().X();
    title.SetPositionType(static_cast<ViewportTitlePositionType>(positionType));
    kest::IDrawingViewport* viewport = title.GetViewport();
    QIM_CHECK_RETURN(viewport, L"pTitleViewport为空", false);
    double viewportWidth = 0.0, viewportHeight = 0.0;
    viewport->GetWidthAndHeight(viewportWidth, viewportHeight);
    const kest::Vector3d p = viewport->GetLeftDownPoint();
    double x = p.X();
    if (positionType == 1) x = p.X() + 0.5 * viewportWidth - 0.5 * width;
    if (positionType == 2) x = p.X() + viewportWidth - width;
    const kest::Vector3d topLeft(x, p.Y() - title.GetTopOffset(), p.Z());
    const kest::Box3d box = DrawingLayoutUtils::CalculateBoundingBox(
        topLeft, title.GetName(), title.GetAssociatedViewRatio(), title.GetStyleType(), &title);
    title.SetBoundingBox(box);
    const kest::Vector3d min = box.GetMinPoint();
    title.SetOffsetFromViewportLeftDownPoint(
        kest::Vector3d(p.X() - min.X(), p.Y() - min.Y() - title.GetTopOffset(), p.Z() - min.Z()));
    return true;
}

}  // namespace

kest::OwnerPtr<kest::IParameter> ViewportTitleParametersCustomizer::GetNativeParameter(int id) const {
    auto* element = kest::ObjectCast<kest::IGenericElement>(NdbOwner__());
    QIM_CHECK_RETURN(element, L"pGenericElement为空", nullptr);
    auto* title = kest::ObjectCast<ViewportTitle>(element->GetExternalObject());
    QIM_CHECK_RETURN(title, L"pTitle为空", nullptr);
    kest::IDocument* document = element->GetDocument();
    using Storage = kest::ParameterStorageType;
    using Process = kest::ParameterProcessType;
    if (id == ParameterId(document, GetParamDef_ViewportTitleNameBuiltInParameter())) {
        auto p = NewTitleParameter(document, Storage::String, GetParamDef_ViewportTitleNameBuiltInParameter(),
                                   Process::GeneralParameter);
        p->SetValueAsString(title->GetName());
        return p;
    }
    if (id == ParameterId(document, GetParamDef_ViewportTitleRatioBuiltInParameter())) {
        auto p = NewTitleParameter(document, Storage::String, GetParamDef_ViewportTitleRatioBuiltInParameter(),
                                   Process::DerivedParameter);
        p->SetValueAsString(title->GetAssociatedViewRatio());
        return p;
    }
    if (id == ParameterId(document, GetParamDef_ViewportTitleNameTextStyleBuiltInParameter())) {
        auto p = NewTitleParameter(document, Storage::ElementId,
                                   GetParamDef_ViewportTitleNameTextStyleBuiltInParameter(), Process::GeneralParameter);
        p->SetValueAsElementId(title->GetNameTextStyleId());
        return p;
    }
    if (id == ParameterId(document, GetParamDef_ViewportTitleRatioTextStyleBuiltInParameter())) {
        auto p =
            NewTitleParameter(document, Storage::ElementId, GetParamDef_ViewportTitleRatioTextStyleBuiltInParameter(),
                              Process::GeneralParameter);
        p->SetValueAsElementId(title->GetRatioTextStyleId());
        return p;
    }
    if (id == ParameterId(document, GetParamDef_ViewportTitlePositionTypeBuiltInParameter())) {
        auto p = NewTitleParameter(document, Storage::Int, GetParamDef_ViewportTitlePositionTypeBuiltInParameter(),
                                   Process::GeneralParameter);
        p->SetValueAsInt(static_cast<int>(title->GetPositionType()));
        return p;
    }
    return nullptr;
}

bool ViewportTitleParametersCustomizer::SetNativeParameter(const kest::IParameter* parameter, std::wstring*) {
    if (!parameter) return false;
    auto* element = kest::ObjectCast<kest::IGenericElement>(NdbOwner__());
    QIM_CHECK_RETURN(element, L"pGenericElement为空", false);
    auto* title = kest::ObjectCast<ViewportTitle>(element->GetExternalObject());
    QIM_CHECK_RETURN(title, L"pTitle为空", false);
    kest::IDocument* document = element->GetDocument();
    const int id = parameter->GetParameterDefinitionId();
    if (id == ParameterId(document, GetParamDef_ViewportTitleNameBuiltInParameter())) {
        title->SetName(parameter->GetValueAsString());
        title->UpdateBoundingBoxTopRightPoint();
    }
    if (id == ParameterId(document, GetParamDef_ViewportTitleNameTextStyleBuiltInParameter())) {
        title->SetNameTextStyleId(parameter->GetValueAsElementId());
        title->UpdateBoundingBoxTopRightPoint();
    }
    if (id == ParameterId(document, GetParamDef_ViewportTitleRatioTextStyleBuiltInParameter())) {
        title->SetRatioTextStyleId(parameter->GetValueAsElementId());
        title->UpdateBoundingBoxTopRightPoint();
    }
    if (id == ParameterId(document, GetParamDef_ViewportTitlePositionTypeBuiltInParameter()))
        return ReplaceTitle(*title, parameter->GetValueAsInt());
    return true;
}

void ViewportTitleParametersCustomizer::ReportParameterDefinitions(std::vector<int>* ids) const {
    const kest::IElement* owner = NdbOwner__();
    kest::IDocument* document = owner ? owner->GetDocument() : nullptr;
    if (!ids || !document) return;
    for (DefinitionFunction definition : kTitleParameters) ids->push_back(ParameterId(document, definition()));
}

bool ViewportTitleParametersCustomizer::IsParameterModifiable(int id) const {
    const kest::IElement* owner = NdbOwner__();
    kest::IDocument* document = owner ? owner->GetDocument() : nullptr;
    return !document || id != ParameterId(document, GetParamDef_ViewportTitleRatioBuiltInParameter());
}

kest::UniIdentity ViewPortValidatorCustomizedOverride::GetUniIdentity() const {
    return GetParamDef_ViewportTitleNameBuiltInParameter()->GetUid();
}

const kest::IParameterValidator* ViewPortValidatorCustomizedOverride::GetValidator() const {
    return ViewPortTitleNameValidator::GetSharedInstance();
}

namespace {
// Trivially destructible, so that the module's unload, not the order of
// static destruction, ends the instance.
ViewPortTitleNameValidator* g_sharedValidator = nullptr;
std::once_flag g_sharedValidatorOnce;
}  // namespace

const ViewPortTitleNameValidator* ViewPortTitleNameValidator::GetSharedInstance() {
    std::call_once(g_sharedValidatorOnce, [] { g_sharedValidator = new ViewPortTitleNameValidator(); });
    return g_sharedValidator;
}

void ViewPortTitleNameValidator::DestroySharedInstance() {
    delete g_sharedValidator;
    g_sharedValidator = nullptr;
}

kest::OwnerPtr<kest::IParameterValidator> ViewPortTitleNameValidator::Clone() const {
    return kest::OwnerPtr<kest::IParameterValidator>(new ViewPortTitleNameValidator());
}

bool ViewPortTitleNameValidator::Validate(const kest::IParameter* parameter, std::wstring* message) const {
    QIM_CHECK_RETURN(parameter && message, L"传入参数存在空值", false);
    const kest::Guid& name = GetParamDef_ViewportTitleNameBuiltInParameter()->GetUid().GetGuid();
    if (parameter->GetParameterDefinitionUid().GetGuid() != name) return true;
    return !parameter->GetValueAsString().empty();
}

bool InstallViewportTitleParameters(kest::IElement* element) {
    kest::IElementParameters* parameters = element ? element->GetElementParameters() : nullptr;
    QIM_CHECK_RETURN(parameters, L"pGenericElementParams无效", false);
    parameters->SetElementParametersCustomizer(
        kest::OwnerPtr<kest::IElementParametersCustomizer>(new ViewportTitleParametersCustomizer()));
    const bool added = parameters->AddIndividualParameterOverride(
        kest::OwnerPtr<kest::IParameterOverride>(new ViewPortValidatorCustomizedOverride()));
    QIM_CHECK_RETURN(added, L"failed to add individual parameter override？", false);
    return true;
}

// ---- end of title parameters and name validation ----------------------------

}  // namespace qim
