/*
 * Gives a viewport title its editable parameters, its recomputation and its graphics in the sheet
 * view. The customizer turns parameter reads and edits into calls on the ViewportTitle held by the
 * owning generic element, and a validator guards the name. For regeneration, four calculators form
 * a chain: a text style edit marks the title's style data, that data feeds the bounding box, and
 * the box feeds the graphics. The view-specific component builds the same graphics on demand for
 * the sheet view. Nearly all paths start at the owning element and stop with a warning when a link
 * to the title, viewport or sheet is absent.
 */
#include "QimDrawingLayoutComponent.h"

#include <mutex>

#include "QimDebugWarn.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutUtils.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParameters.h"
#include "kest/GenericElement.h"
#include "kest/GraphicsNode.h"
#include "kest/ModelView.h"
#include "kest/ParameterDefinition.h"
#include "qim/CalculatorBase.h"
#include "qim/TextStyle.h"

namespace qim {

// ---- title parameters and name validation ---------------------------------

QIM_PERSISTED_CLASS_DEFINE(qim, ViewportTitleParametersCustomizer, "C77C20C0 - B18D - 4E32 - 90A4 - 6FCAEB3FC0E8",
                           QIM_VIEWPORT_TITLE_PARAMETERS_CUSTOMIZER_PROPERTIES,
                           QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IElementParametersCustomizer, kest::IElementComponent,
                                    kest::INoElementIdDbObject, kest::IDbObject))
QIM_PERSISTED_CLASS_DEFINE(qim, ViewPortValidatorCustomizedOverride, "AE7F2C35 - 912A - 41FA - 84F6 - 61C67D71E53F",
                           QIM_PERSISTED_NO_PROPERTIES, QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IParameterOverride, kest::IDbObject))
QIM_PERSISTED_CLASS_DEFINE(qim, ViewPortTitleNameValidator, "81FA107F - DD88 - 4AF8 - AF57 - DA3984D37B8D",
                           QIM_PERSISTED_NO_PROPERTIES, QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IParameterValidator, kest::IDbObject))

namespace {

// The document's id of the definition; -1 without document.
int ParameterId(kest::IDocument* document, const kest::IParameterDefinition* definition) {
    // Parameter ids belong to a document, so they are looked up from the definition's uid at each
    // use and must not be cached across documents.
    kest::IParameterDefinitionLibrary* library = kest::IParameterDefinitionLibrary::Get(document);
    return library ? library->GetParameterDefinitionIdByUid(definition->GetUid()) : -1;
}

// The five title parameters, in the order they are reported.
using DefinitionFunction = const kest::IParameterDefinition* (*)();
// This table only drives the reporting. A further parameter also needs its own branch in
// GetNativeParameter, and one in SetNativeParameter if it can be edited.
constexpr DefinitionFunction kTitleParameters[] = {
    &GetParamDef_ViewportTitleNameBuiltInParameter,          &GetParamDef_ViewportTitleRatioBuiltInParameter,
    &GetParamDef_ViewportTitleNameTextStyleBuiltInParameter, &GetParamDef_ViewportTitleRatioTextStyleBuiltInParameter,
    &GetParamDef_ViewportTitlePositionTypeBuiltInParameter,
};

// The title parameters share one set of attributes and differ in storage, definition and process
// type. The caller still has to put the value in.
kest::OwnerPtr<kest::IParameter> NewTitleParameter(kest::IDocument* document, kest::ParameterStorageType storage,
                                                   const kest::IParameterDefinition* definition,
                                                   kest::ParameterProcessType process) {
    return kest::IParameter::CreateParameter(document, storage, kest::ParameterAttributes(true, false, true),
                                             definition->GetUid(), process);
}

// Places the title under its viewport for the new position type, with the
// offset a move stores, so that the next recomputation of the box from the
// offset leaves the box where it was placed.
bool ReplaceTitle(ViewportTitle& title, int positionType) {
    // The old box is read first because its width decides where a centred or right-aligned title
    // starts.
    const kest::Box3d old = title.GetBoundingBox();
    const double width = old.GetMaxPoint().X() - old.GetMinPoint().X();
    title.SetPositionType(static_cast<ViewportTitlePositionType>(positionType));
    kest::IDrawingViewport* viewport = title.GetViewport();
    QIM_CHECK_RETURN(viewport, L"pTitleViewport为空", false);
    double viewportWidth = 0.0, viewportHeight = 0.0;
    viewport->GetWidthAndHeight(viewportWidth, viewportHeight);
    const kest::Vector3d p = viewport->GetLeftDownPoint();
    double x = p.X();
    // With the viewport's left edge at 100, its width 200 and a title width of 60, Left gives x =
    // 100, Center gives 100 + 100 - 30 = 170 and Right gives 100 + 200 - 60 = 240. A value other
    // than 1 or 2 is placed as Left.
    if (positionType == 1) x = p.X() + 0.5 * viewportWidth - 0.5 * width;
    if (positionType == 2) x = p.X() + viewportWidth - width;
    // The title hangs below the viewport: with its lower edge at y = 50 and a TopOffset of 1, the
    // top of the box lies at y = 49.
    const kest::Vector3d topLeft(x, p.Y() - title.GetTopOffset(), p.Z());
    const kest::Box3d box = DrawingLayoutUtils::CalculateBoundingBox(
        topLeft, title.GetName(), title.GetAssociatedViewRatio(), title.GetStyleType(), &title);
    // The box must be set before the offset is stored, because KeepBoxAtItsOffset derives the
    // offset from the current box. Without that second call the next run of
    // ViewportPositionChangedCalculator would start from the old offset and move the title back.
    title.SetBoundingBox(box);
    title.KeepBoxAtItsOffset(p);
    return true;
}

}  // namespace

// Builds a new parameter object on each call and fills it from the title's present state, so a
// later change of the title does not reach a parameter already handed out. An id that is not one
// of the title's gives null without a warning, while a missing element or title warns.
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
        // The ratio is the one derived parameter: its text is worked out from the associated view
        // when asked for, and the title has no field to store it in.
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
        // The position travels as its enum number: 0 for left, 1 for centre, 2 for right.
        // ReplaceTitle compares against the same numbers, so the enum values must not be
        // renumbered.
        p->SetValueAsInt(static_cast<int>(title->GetPositionType()));
        return p;
    }
    return nullptr;
}

// Writes the value into the title and brings the box into line within the same call. An id that
// matches no branch, the ratio's among them, changes nothing and still returns true; the message
// argument is not filled.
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
        // The name is not among the inputs ViewportPositionChangedCalculator reports, so changing
        // it does not by itself cause the box to be recomputed. This call adapts the box to the
        // new text.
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
    // A new position moves the whole box and not just its top right point, so it goes through
    // ReplaceTitle, whose false for a missing viewport becomes the result here.
    if (id == ParameterId(document, GetParamDef_ViewportTitlePositionTypeBuiltInParameter()))
        return ReplaceTitle(*title, parameter->GetValueAsInt());
    return true;
}

// Appends to the list and leaves what is already in it. With a null list, no owner or an owner
// without document, nothing is added and no warning is shown.
void ViewportTitleParametersCustomizer::ReportParameterDefinitions(std::vector<int>* ids) const {
    const kest::IElement* owner = NdbOwner__();
    kest::IDocument* document = owner ? owner->GetDocument() : nullptr;
    if (!ids || !document) return;
    for (DefinitionFunction definition : kTitleParameters) ids->push_back(ParameterId(document, definition()));
}

// Only the ratio is locked, since it follows from the view. Without a document the ids cannot be
// compared, and the answer is then true for any id.
bool ViewportTitleParametersCustomizer::IsParameterModifiable(int id) const {
    const kest::IElement* owner = NdbOwner__();
    kest::IDocument* document = owner ? owner->GetDocument() : nullptr;
    return !document || id != ParameterId(document, GetParamDef_ViewportTitleRatioBuiltInParameter());
}

// Ties the override to the name parameter by uid, which needs no document; the other title
// parameters are not matched by it.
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

// The instance is built on the first request, and call_once keeps simultaneous first requests from
// building two. Callers get a plain pointer and must not delete it, as ownership stays with this
// module.
const ViewPortTitleNameValidator* ViewPortTitleNameValidator::GetSharedInstance() {
    std::call_once(g_sharedValidatorOnce, [] { g_sharedValidator = new ViewPortTitleNameValidator(); });
    return g_sharedValidator;
}

// The once flag stays spent after this, so a later GetSharedInstance returns null instead of
// building a new validator. Call it only when no parameter override can ask for the validator any
// more. A second call does no harm, because deleting null has no effect.
void ViewPortTitleNameValidator::DestroySharedInstance() {
    delete g_sharedValidator;
    g_sharedValidator = nullptr;
}

// Returns a separate object and not the shared one: the owner pointer would otherwise delete the
// shared instance. The validator has no properties, so there is nothing to copy.
kest::OwnerPtr<kest::IParameterValidator> ViewPortTitleNameValidator::Clone() const {
    return kest::OwnerPtr<kest::IParameterValidator>(new ViewPortTitleNameValidator());
}

// Parameters other than the name pass unchecked. For the name only the empty string is refused; a
// name of a single space is accepted, as nothing is trimmed. Both pointers are required, and a
// null one counts as invalid.
bool ViewPortTitleNameValidator::Validate(const kest::IParameter* parameter, std::wstring* message) const {
    QIM_CHECK_RETURN(parameter && message, L"传入参数存在空值", false);
    const kest::Guid& name = GetParamDef_ViewportTitleNameBuiltInParameter()->GetUid().GetGuid();
    if (parameter->GetParameterDefinitionUid().GetGuid() != name) return true;
    return !parameter->GetValueAsString().empty();
}

// Hands a new customizer and a new name override over to the element's parameters. The customizer
// is set first, so when the override is refused the function returns false with the customizer
// already in place.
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

// ---- regeneration and view-specific shape ----------------------------------

namespace qim {

// ---- calculators ----------------------------------------------------------------

namespace {

// A calculator carries the id of the data it computes, and the object id inside it names the
// element that owns that data. This is how a calculator finds its title without holding a pointer
// to it.
kest::IGenericElement* TargetGenericElement(const kest::ICalculator& calculator) {
    kest::IDocument* document = calculator.GetDocument();
    kest::IElement* element =
        document ? document->GetElement(kest::ElementId(calculator.GetRegenDataId().ObjectId)) : nullptr;
    return kest::ObjectCast<kest::IGenericElement>(element);
}

// The title the calculator's output belongs to, straight through the cast.
ViewportTitle* FindTitle(const kest::ICalculator& calculator) {
    kest::IGenericElement* element = TargetGenericElement(calculator);
    QIM_CHECK_RETURN(element, L"pGenericElement为空", nullptr);
    auto* title = kest::ObjectCast<ViewportTitle>(element->GetExternalObject());
    QIM_CHECK_RETURN(title, L"pTitle为空", nullptr);
    return title;
}

// The same, telling a missing external object apart from one of another kind.
ViewportTitle* FindTitleOfExternalObject(const kest::ICalculator& calculator) {
    kest::IGenericElement* element = TargetGenericElement(calculator);
    QIM_CHECK_RETURN(element, L"pGenericElement为空", nullptr);
    kest::IExternalObject* external = element->GetExternalObject();
    QIM_CHECK_RETURN(external, L"pExternalObject为空", nullptr);
    auto* title = kest::ObjectCast<ViewportTitle>(external);
    QIM_CHECK_RETURN(title, L"pTitle为空", nullptr);
    return title;
}

// The sheet view's scale and direction data.
bool ReportSheetView(const ViewportTitle& title, std::vector<kest::RegenDataId>& ids) {
    // Both ids are added only after layout and view have been found, so a failure leaves the list
    // untouched.
    kest::IDrawingLayout* layout = title.GetDrawingLayout();
    QIM_CHECK_RETURN(layout, L"pDrawingLayout为空", false);
    kest::IModelView* view = layout->GetModelView();
    QIM_CHECK_RETURN(view, L"pModelView为空", false);
    ids.push_back(view->GetViewScaleRdId());
    ids.push_back(view->GetViewDirectionRdId());
    return true;
}

// Common base of the title calculators. The regeneration data id passed at construction is the
// calculator's output, and the target element is looked up from it anew on each call.
class TitleCalculator : public QimCalculatorBase {
public:
    using QimCalculatorBase::QimCalculatorBase;
    kest::IElement* GetTargetElement() const override {
        kest::IDocument* document = GetDocument();
        return document ? document->GetElement(kest::ElementId(GetRegenDataId().ObjectId)) : nullptr;
    }
};

}  // namespace

// Rebuilds the title's graphics as the element's model shape.
class ViewportTitleGrepCalculator final : public TitleCalculator {
public:
    using TitleCalculator::TitleCalculator;
    std::wstring GetCalculatorName() const override { return L"ViewportTitleGrepCalculator"; }

    // The graphics depend on the box and on the sheet view's scale and direction. The sheet is
    // checked before the box id is added, so either all three inputs are reported or none. The box
    // id is also the output of ViewportPositionChangedCalculator, which links the two.
    void ReportInputDataIds(std::vector<kest::RegenDataId>& ids) const override {
        const ViewportTitle* title = FindTitle(*this);
        if (!title) return;
        kest::IDrawingLayout* layout = title->GetDrawingLayout();
        QIM_CHECK_RETURN(layout, L"pDrawingLayout为空", );
        QIM_CHECK_RETURN(layout->GetModelView(), L"pModelView为空", );
        ids.push_back(title->GetBoundingBoxRdId());
        ReportSheetView(*title, ids);
    }

    void Execute() override {
        ViewportTitle* title = FindTitle(*this);
        if (!title) return;
        kest::OwnerPtr<kest::IGraphicsElementShape> graphics = title->CreateTitleGrep();
        // The graphics are built before the model shape is looked up. If there is no model shape,
        // the new graphics are dropped with their owner pointer; otherwise ownership moves into
        // the shape and replaces what was set before.
        kest::IElementModelShape* modelShape = title->GetOwnerElement()->GetElementModelShape();
        QIM_CHECK_RETURN(modelShape, L"pGenericElementModelShape为空", );
        modelShape->SetGraphicsElementShape(std::move(graphics));
    }
};

// Recomputes the title's box from its viewport and its stored offset.
class ViewportPositionChangedCalculator final : public TitleCalculator {
public:
    using TitleCalculator::TitleCalculator;
    std::wstring GetCalculatorName() const override { return L"ViewportPositionChangedCalculator"; }

    // Lists what decides the size and place of the box: sheet view, viewport position, the title
    // type's measures and the two text styles. An input used in Execute but left out here would
    // let the box go stale.
    void ReportInputDataIds(std::vector<kest::RegenDataId>& ids) const override {
        const ViewportTitle* title = FindTitle(*this);
        if (!title) return;
        kest::IDrawingViewport* viewport = title->GetViewport();
        QIM_CHECK_RETURN(viewport, L"pViewport为空", );
        kest::IDrawingLayout* layout = title->GetDrawingLayout();
        QIM_CHECK_RETURN(layout, L"pDrawingLayout为空", );
        QIM_CHECK_RETURN(layout->GetModelView(), L"pModelView为空", );
        if (!ReportSheetView(*title, ids)) return;
        ids.push_back(viewport->GetPositionRdId());
        // The type's measures can be observed only on a ViewportTitleType. With another
        // implementation of the type interface, or none, these five inputs are left out and the
        // rest are still reported.
        if (const auto* type = kest::ObjectCast<ViewportTitleType>(title->GetTitleType())) {
            ids.push_back(type->GetStyleTypeRdId());
            ids.push_back(type->GetIndexCharSizeRdId());
            ids.push_back(type->GetDistanceBetweenNameLineRdId());
            ids.push_back(type->GetDistanceBetweenLineLineRdId());
            ids.push_back(type->GetDistanceBetweenNameRatioRdId());
        }
        // These two are outputs of the text style calculators, so an edit inside a style reaches
        // the box through them, even though the id the title holds stays the same.
        ids.push_back(title->GetNameTextStyleIdRdId());
        ids.push_back(title->GetRatioTextStyleIdRdId());
    }

    void Execute() override {
        ViewportTitle* title = FindTitle(*this);
        if (!title) return;
        kest::IDrawingViewport* viewport = title->GetViewport();
        QIM_CHECK_RETURN(viewport, L"pViewport为空", );
        // The stored offset is subtracted and leads to the lower left of a box of default height;
        // adding that height gives the top left corner. For a viewport corner at (100, 50), an
        // offset of (-70, 11) and a default height of 10, x is 100 + 70 = 170 and y is 50 - 11 +
        // 10 = 49.
        kest::Vector3d topLeft = viewport->GetLeftDownPoint() - title->GetOffsetFromViewportLeftDownPoint();
        topLeft.SetY(topLeft.Y() + title->GetDefaultBoundingBoxHeight());
        title->SetBoundingBox(DrawingLayoutUtils::CalculateBoundingBox(
            topLeft, title->GetName(), title->GetAssociatedViewRatio(), title->GetStyleType(), title));
    }
};

// The name and the ratio text style of a title, for the calculator below.
struct NameTextStyle {
    static constexpr const wchar_t* kCalculatorName = L"ViewportTitleNameTextStyleChangedCalculator";
    static kest::ElementId StyleId(const ViewportTitle& title) { return title.GetNameTextStyleId(); }
    static void MarkStyleData(ViewportTitle& title) { title.MarkNameTextStyleIdRdId(); }
};
struct RatioTextStyle {
    static constexpr const wchar_t* kCalculatorName = L"ViewportTitleRatioTextStyleChangedCalculator";
    static kest::ElementId StyleId(const ViewportTitle& title) { return title.GetRatioTextStyleId(); }
    static void MarkStyleData(ViewportTitle& title) { title.MarkRatioTextStyleIdRdId(); }
};

// Forwards an edit of one of the title's text styles to the title's own text-style data.
template <class Style>
class TextStyleChangedCalculator final : public TitleCalculator {
public:
    using TitleCalculator::TitleCalculator;
    std::wstring GetCalculatorName() const override { return Style::kCalculatorName; }

    // A title without a chosen style has nothing to watch, so an invalid id ends quietly. An id
    // that is set but leads to no style is reported with a warning.
    void ReportInputDataIds(std::vector<kest::RegenDataId>& ids) const override {
        const ViewportTitle* title = FindTitleOfExternalObject(*this);
        if (!title) return;
        const kest::ElementId styleId = Style::StyleId(*title);
        if (styleId == kest::ElementId::InvalidID) return;
        const TextStyle* style = TextStyle::Get(title->GetDocument(), styleId);
        QIM_CHECK_RETURN(style, L"pStyle为空", );
        ids.push_back(style->GetStyleChangeRdId());
    }

    // Computes no value. Marking the title's style data as changed is enough to make what depends
    // on it, the box and then the graphics, follow the edited style.
    void Execute() override {
        ViewportTitle* title = FindTitleOfExternalObject(*this);
        if (title) Style::MarkStyleData(*title);
    }
};

using ViewportTitleNameTextStyleChangedCalculator = TextStyleChangedCalculator<NameTextStyle>;
using ViewportTitleRatioTextStyleChangedCalculator = TextStyleChangedCalculator<RatioTextStyle>;

// ---- regeneration component -------------------------------------------------------

QIM_PERSISTED_CLASS_DEFINE(qim, ViewportTitleRegenerationComponent, "D8C91C79 - 9D06 - 49AA - A9EE - ED0EFD6728A6",
                           QIM_TITLE_COMPONENT_PROPERTIES, QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IElementRegenerationComponent, kest::IElementComponent,
                                    kest::INoElementIdDbObject, kest::IDbObject))

ViewportTitleRegenerationComponent::ViewportTitleRegenerationComponent() { InitializeObject(); }
ViewportTitleRegenerationComponent::ViewportTitleRegenerationComponent(kest::IElement* owner) {
    InitializeObject();
    SetOwnerElement(owner);
}
ViewportTitleRegenerationComponent::~ViewportTitleRegenerationComponent() = default;

bool ViewportTitleRegenerationComponent::AreCalculatorsEnabled() const { return true; }
bool ViewportTitleRegenerationComponent::IsCopiedWithElement() const { return true; }

// Each calculator is created with the id of the data it computes, and ownership goes to the
// collection. Element, document and title are checked before the null test of the collection, so
// their warnings appear even when there is nothing to fill.
void ViewportTitleRegenerationComponent::GetCalculators(kest::ICalculatorCollection* calculators) const {
    auto* element = kest::ObjectCast<kest::IGenericElement>(GetOwnerElement());
    QIM_CHECK_RETURN(element, L"pGenericElement为空", );
    kest::IDocument* document = element->GetDocument();
    QIM_CHECK_RETURN(document, L"pDoc为空", );
    auto* title = kest::ObjectCast<ViewportTitle>(element->GetExternalObject());
    QIM_CHECK_RETURN(title, L"pTitle为空", );
    if (!calculators) return;
    const kest::IElementModelShape* modelShape = element->GetElementModelShape();
    // Without a model shape the graphics calculator is still added, with a default-constructed id
    // as its output.
    const kest::RegenDataId graphicsId = modelShape ? modelShape->GetGraphicsElementShapeRdId() : kest::RegenDataId();
    calculators->AddCalculator(kest::OwnerPtr<kest::ICalculator>(new ViewportTitleGrepCalculator(document, graphicsId)),
                               false);
    calculators->AddCalculator(
        kest::OwnerPtr<kest::ICalculator>(new ViewportPositionChangedCalculator(document, title->GetBoundingBoxRdId())),
        false);
    // The style id data serves as output here and as input of the box calculator above. An edit of
    // a text style therefore runs from the style to this data, then to the box and on to the
    // graphics.
    calculators->AddCalculator(kest::OwnerPtr<kest::ICalculator>(new ViewportTitleNameTextStyleChangedCalculator(
                                   document, title->GetNameTextStyleIdRdId())),
                               false);
    calculators->AddCalculator(kest::OwnerPtr<kest::ICalculator>(new ViewportTitleRatioTextStyleChangedCalculator(
                                   document, title->GetRatioTextStyleIdRdId())),
                               false);
}

// ---- view-specific shape component --------------------------------------------------

QIM_PERSISTED_CLASS_DEFINE(qim, ViewportTitleViewSpecificShapeComponent, "39C8A1E8 - 8114 - 458A - 9796 - 255F82C761C8",
                           QIM_TITLE_COMPONENT_PROPERTIES, QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IElementViewSpecificShapeComponent, kest::IElementComponent,
                                    kest::INoElementIdDbObject, kest::IDbObject))

ViewportTitleViewSpecificShapeComponent::ViewportTitleViewSpecificShapeComponent() { InitializeObject(); }
ViewportTitleViewSpecificShapeComponent::~ViewportTitleViewSpecificShapeComponent() = default;

namespace {

// Gives a separate warning for a missing owner, an owner that is not a generic element and an
// external object that is not a title, so the message tells which link failed.
ViewportTitle* OwnerTitle(kest::IElement* owner) {
    QIM_CHECK_RETURN(owner, L"pOwnerElement为空", nullptr);
    auto* element = kest::ObjectCast<kest::IGenericElement>(owner);
    QIM_CHECK_RETURN(element, L"pGenericElement为空", nullptr);
    auto* title = kest::ObjectCast<ViewportTitle>(element->GetExternalObject());
    QIM_CHECK_RETURN(title, L"pTitle为空", nullptr);
    return title;
}

// The title's sheet view; a title whose viewport or sheet is gone has none.
kest::IModelView* SheetViewOf(const ViewportTitle& title) {
    kest::IDrawingLayout* layout = title.GetDrawingLayout();
    QIM_CHECK_RETURN(layout, L"pDrawingLayout为空", nullptr);
    QIM_CHECK_RETURN(layout->GetModelView(), L"invalid ModelView", nullptr);
    return layout->GetModelView();
}

}  // namespace

// Views are compared by element id, so the title shows in its own sheet view and in no other, not
// even another sheet's. If the title or its sheet view cannot be found, the title is hidden.
bool ViewportTitleViewSpecificShapeComponent::IsVisibleInModelView(const kest::IModelView* modelView) const {
    QIM_CHECK_RETURN(modelView, L"pModelView为空", false);
    const ViewportTitle* title = OwnerTitle(m_owner.Get());
    if (!title) return false;
    const kest::IModelView* sheetView = SheetViewOf(*title);
    if (!sheetView) return false;
    return modelView->GetElementId() == sheetView->GetElementId();
}

kest::OwnerPtr<kest::IGraphicsElementShape> ViewportTitleViewSpecificShapeComponent::CreateViewSpecificElementShape(
    const kest::IModelView* modelView) const {
    QIM_CHECK_RETURN(modelView, L"pModelView为空", nullptr);
    ViewportTitle* title = OwnerTitle(m_owner.Get());
    if (!title) return nullptr;
    kest::IDrawingLayout* layout = title->GetDrawingLayout();
    QIM_CHECK_RETURN(layout, L"pDrawingLayout为空", nullptr);
    const kest::IModelView* sheetView = layout->GetModelView();
    QIM_CHECK_RETURN(sheetView, L"invalid ModelView", nullptr);
    // This test is wider than the one for visibility: it compares view types and not element ids,
    // so another view of the same type also gets a shape. Keeping the title to its own sheet is
    // left to IsVisibleInModelView.
    if (modelView->GetViewType() != sheetView->GetViewType()) return nullptr;
    return title->CreateTitleGrep();
}

bool ViewportTitleViewSpecificShapeComponent::IsPickedByViewSpecificShape() const { return false; }
// There is nothing to discard, because CreateViewSpecificElementShape builds its result anew each
// time and keeps no copy.
void ViewportTitleViewSpecificShapeComponent::OnViewSpecificShapeInvalidated() {}

// The view of the title's sheet, found quietly: what is missing here is for
// the visibility test to report.
kest::ElementId ViewportTitleViewSpecificShapeComponent::GetOnlyModelViewId() const {
    // Walks from title to viewport element, viewport, layout element, layout and sheet view,
    // passing a null along from the first link that fails. The single return at the end then turns
    // it into InvalidID. The links are element ids resolved through the title's document, hence
    // the early exit without one.
    const auto* element = kest::ObjectCast<kest::IGenericElement>(m_owner.Get());
    const auto* title = element ? kest::ObjectCast<ViewportTitle>(element->GetExternalObject()) : nullptr;
    kest::IDocument* document = title ? title->GetDocument() : nullptr;
    if (!document) return kest::ElementId::InvalidID;
    const auto* viewportElement =
        kest::ObjectCast<kest::IGenericElement>(document->GetElement(title->GetViewportElementId()));
    const auto* viewport =
        viewportElement ? kest::ObjectCast<kest::IDrawingViewport>(viewportElement->GetExternalObject()) : nullptr;
    const auto* layoutElement =
        viewport ? kest::ObjectCast<kest::IGenericElement>(document->GetElement(viewport->GetDrawingLayoutId()))
                 : nullptr;
    const auto* layout =
        layoutElement ? kest::ObjectCast<kest::IDrawingLayout>(layoutElement->GetExternalObject()) : nullptr;
    const kest::IModelView* sheetView = layout ? layout->GetModelView() : nullptr;
    return sheetView ? sheetView->GetElementId() : kest::ElementId::InvalidID;
}

}  // namespace qim
