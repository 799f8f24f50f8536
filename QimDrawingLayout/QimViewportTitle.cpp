/*
 * Implements the title of a viewport on a sheet: its creation, layout, texts and dependencies.
 * Create wraps the title in a generic element, sets its type, view and text styles, and only then
 * lets PlaceNewTitle measure and centre the box, because measuring draws on all of these. View
 * name and ratio come from the model view the viewport shows, sizes and distances from the title
 * type and the text styles, looked up again at each use. The bounding box is the shared layout
 * state from which the grip and snap points, the offset to the viewport and the drawn shape are
 * taken.
 */
#include "QimViewportTitle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "QimDebugWarn.h"
#include "QimDrawingLayoutComponent.h"
#include "QimDrawingLayoutUtils.h"
#include "QimViewPortParametersCustomizer.h"
#include "QimViewportTitleGripPointBehavior.h"
#include "QimViewportTitleType.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParameters.h"
#include "kest/ElementParentReporter.h"
#include "kest/ElementPosition.h"
#include "kest/ElementStatus.h"
#include "kest/GraphicsNode.h"
#include "kest/ModelView.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "qim/GraphicsStyleLibrary.h"
#include "qim/TextStyle.h"

namespace qim {

// Create refuses an input whose document or model view is still null. The text style ids are not
// checked there and are copied into the title as they are.
ViewportTitleInput::ViewportTitleInput()
    : Document(nullptr),
      CreationOptions(kest::ElementCreationOptions::Normal),
      ViewportId(kest::ElementId::InvalidID),
      Reserved(nullptr),
      ModelView(nullptr),
      NameTextStyleId(kest::ElementId::InvalidID),
      RatioTextStyleId(kest::ElementId::InvalidID) {}

ViewportTitleInput::~ViewportTitleInput() = default;

QIM_PERSISTED_CLASS_DEFINE(qim, ViewportTitle, "A4A93C6C - CB6A - 4914 - AD60 - 5C3ABB151778",
                           QIM_VIEWPORT_TITLE_PROPERTIES, QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IExternalObject, kest::IDbObject))

ViewportTitle::ViewportTitle() { InitializeObject(); }

ViewportTitle::~ViewportTitle() = default;

// ---- creation -------------------------------------------------------------------

namespace {

// The generic element of the viewport id when it carries a drawing viewport, else null.
kest::IGenericElement* FindViewportElement(kest::IDocument* document, const kest::ElementId& id) {
    auto* element = kest::ObjectCast<kest::IGenericElement>(document->GetElement(id));
    // An element that exists but carries something other than a viewport is treated like a missing
    // one.
    if (!element || !kest::ObjectCast<kest::IDrawingViewport>(element->GetExternalObject())) return nullptr;
    return element;
}

// The viewport's title visibility: off without its parameters customizer.
bool IsTitleVisible(const kest::IElement& viewportElement) {
    const kest::IElementParameters* parameters = viewportElement.GetElementParameters();
    const auto* customizer =
        parameters ? kest::ObjectCast<ViewPortParametersCustomizer>(parameters->GetElementParametersCustomizer())
                   : nullptr;
    return customizer && customizer->GetTitleVisible();
}

void AttachComponents(kest::IElement* element) {
    // Only the regeneration component is given the element; the other two are built without it.
    element->SetComponent<kest::IElementRegenerationComponent>(
        kest::OwnerPtr<kest::IElementRegenerationComponent>(new ViewportTitleRegenerationComponent(element)));
    element->SetComponent<kest::IElementViewSpecificShapeComponent>(
        kest::OwnerPtr<kest::IElementViewSpecificShapeComponent>(new ViewportTitleViewSpecificShapeComponent()));
    element->SetComponent<kest::IElementTransformationComponent>(
        kest::OwnerPtr<kest::IElementTransformationComponent>(new ViewportTitleTransformationComponent()));
}

}  // namespace

ViewportTitle* ViewportTitle::Create(ViewportTitleInput& input) {
    kest::IDocument* document = input.Document;
    QIM_CHECK_RETURN(document, L"输入文档为空", nullptr);
    // Checked before the element exists, so that these failures leave the document as it was.
    kest::IGenericElement* viewportElement = FindViewportElement(document, input.ViewportId);
    QIM_CHECK_RETURN(viewportElement, L"pTitleViewport为空", nullptr);
    QIM_CHECK_RETURN(input.ModelView, L"pModelView为空", nullptr);

    // The nothrow form returns null when memory runs out, which the check below turns into a
    // warning and a null result.
    kest::OwnerPtr<ViewportTitle> made(new (std::nothrow) ViewportTitle());
    QIM_CHECK_RETURN(made, L"创建opTitle失败", nullptr);
    // Ownership moves to the element below and leaves made empty, so the pointer needed for the
    // later setters is taken now.
    ViewportTitle* title = made.get();
    title->SetViewportElementId(input.ViewportId);

    // The category matters beyond this call: the sheet's visibility filter and the viewport's
    // parameters customizer both recognise titles by it.
    kest::IGenericElement* element = kest::IGenericElement::Create(
        document, kest::TransferOwnership<kest::IExternalObject>(std::move(made)), GetClassId().GetGuid(),
        BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE, input.CreationOptions, kest::GuidUtils::GetInvalid(), true);
    QIM_CHECK_RETURN(element, L"pGenericElement为空", nullptr);

    kest::IElementBasicInformation* basicInfo = element->GetBasicInformation();
    QIM_CHECK_RETURN(basicInfo, L"pGenericElementBasicInfo无效", nullptr);
    basicInfo->SetImplementationUid(GetImplementationUid());
    // GetTitleType reaches the style, sizes and distances through this type id, so it has to be
    // set before anything is measured.
    basicInfo->SetTypeId(DrawingLayoutUtils::GetViewportTitleTypeId(document));
    basicInfo->SetName(L"视口标题");

    if (!InstallViewportTitleParameters(element)) return nullptr;

    title->SetModelViewId(input.ModelView->GetElementId());
    // The text styles decide the character sizes, so they too must be in place before
    // PlaceNewTitle runs.
    title->SetNameTextStyleId(input.NameTextStyleId);
    title->SetRatioTextStyleId(input.RatioTextStyleId);
    AttachComponents(element);

    auto* status = element->GetComponent<kest::IElementStatus>();
    QIM_CHECK_RETURN(status, L"pGenericElementStatus无效", nullptr);
    // A new title takes over the viewport's current setting; one added while titles are switched
    // off starts hidden.
    status->SetIsVisible(IsTitleVisible(*viewportElement));

    if (!title->PlaceNewTitle(document)) return nullptr;
    return kest::ObjectCast<ViewportTitle>(element->GetExternalObject());
}

bool ViewportTitle::PlaceNewTitle(kest::IDocument* document) {
    SetPositionType(ViewportTitlePositionType::Center);
    // The view's name is copied into the title here and must be there before
    // SetDefaultBoundingBox, which measures the stored name. The ratio is not stored in this way:
    // it is worked out from the view's scale at each use.
    SetName(GetAssociatedViewName());
    SetStyleUpLineElementId__(IGraphicsStyleLibrary::GetStyle(document, L"qimViewportTitleUpLine"));
    SetStyleDownLineElementId__(IGraphicsStyleLibrary::GetStyle(document, L"qimViewportTitleDownLine"));
    SetDefaultBoundingBox();

    const kest::IDrawingViewport* viewport = GetViewport();
    QIM_CHECK_RETURN(viewport, L"pTitleViewport为空", false);
    // The offset is derived from the box, so it can be recorded only after the default box has
    // been set.
    KeepBoxAtItsOffset(viewport->GetLeftDownPoint());
    return true;
}

kest::UniIdentity ViewportTitle::GetImplementationUid() {
    static const kest::UniIdentity s_uid = kest::UniIdentity::Create(
        kest::GuidUtils::FromString("{400E6C91-C49B-4DB5-B876-3D2FD782AF65}"), "ViewportTitle");
    return s_uid;
}

void ViewportTitle::SetBoundingBox(const kest::Box3d& box) {
    // Store, mark and insert point belong together: after this method the insert point equals the
    // box's minimum corner. Storing a box with SetBoundingBox__ alone would leave the old insert
    // point in place.
    SetBoundingBox__(box);
    MarkBoundingBoxRdId();
    SetInsertPoint__(box.GetMinPoint());
}

// ---- title type ---------------------------------------------------------------

const IViewportTitleType* ViewportTitle::GetTitleType() const {
    // The title holds no pointer to its type. The way leads from the owner element through its
    // basic information to the type's element id, so a title not yet attached to an element has no
    // type.
    const auto* owner = kest::ObjectCast<kest::IGenericElement>(pOwnerElement);
    QIM_CHECK_RETURN(owner, L"pOwnerElement为空", nullptr);
    const kest::IElementBasicInformation* basicInfo = owner->GetBasicInformation();
    QIM_CHECK_RETURN(basicInfo, L"pOwnerElementBasicInfo为空", nullptr);
    const auto* genericType = kest::ObjectCast<kest::IGenericType>(basicInfo->GetType());
    QIM_CHECK_RETURN(genericType, L"pGenericType为空", nullptr);
    return IViewportTitleType::GetTitleType(owner->GetDocument(), genericType->GetElementId());
}

namespace {
// The type's getters are not const; reading through them runs the type's data-use validation.
ViewportTitleType* TitleTypeData(const IViewportTitleType* type) {
    // Gives null for a type of another class; the getters below then warn and fall back to a
    // default.
    return const_cast<ViewportTitleType*>(kest::ObjectCast<ViewportTitleType>(type));
}
}  // namespace

ViewportTitleStyle ViewportTitle::GetStyleType() { return ReadStyleType(); }

ViewportTitleStyle ViewportTitle::ReadStyleType() const {
    ViewportTitleType* type = TitleTypeData(GetTitleType());
    // Style1 is the fallback, so a title whose type cannot be found still has a style with a
    // height and a shape.
    QIM_CHECK_RETURN(type, L"pType为空", ViewportTitleStyle::Style1);
    return type->GetStyleType();
}

double ViewportTitle::GetIndexCharSize() const {
    ViewportTitleType* type = TitleTypeData(GetTitleType());
    // Zero lets the index size drop out of the maximum in the Style3 height.
    QIM_CHECK_RETURN(type, L"pType为空", 0.0);
    return type->GetIndexCharSize();
}

double ViewportTitle::GetDistanceBetweenNameLine() const {
    ViewportTitleType* type = TitleTypeData(GetTitleType());
    // Without a type the distance is zero, and the default height shrinks to the text size plus
    // the fixed 2.0.
    QIM_CHECK_RETURN(type, L"pType为空", 0.0);
    return type->GetDistanceBetweenNameLine();
}

double ViewportTitle::GetDistanceBetweenLineLine() const {
    ViewportTitleType* type = TitleTypeData(GetTitleType());
    QIM_CHECK_RETURN(type, L"pType为空", 0.0);
    return type->GetDistanceBetweenLineLine();
}

double ViewportTitle::GetDistanceBetweenNameRatio() const {
    ViewportTitleType* type = TitleTypeData(GetTitleType());
    QIM_CHECK_RETURN(type, L"pType为空", 0.0);
    return type->GetDistanceBetweenNameRatio();
}

// ---- text styles --------------------------------------------------------------

const TextStyle* ViewportTitle::FindTextStyle(const kest::ElementId& id) const {
    // A missing document, manager or style each gives its own warning and null. The character
    // sizes below then use fixed defaults.
    kest::IDocument* document = GetDocument();
    QIM_CHECK_RETURN(document, L"pDoc为空", nullptr);
    TextStyleManager* manager = TextStyleManager::Get(document);
    QIM_CHECK_RETURN(manager, L"pTextStyleManager为空", nullptr);
    const TextStyle* style = manager->GetTextStyle(id);
    QIM_CHECK_RETURN(style, L"pTextStyle为空", nullptr);
    return style;
}

const TextStyle* ViewportTitle::GetNameTextStyle() const { return FindTextStyle(GetNameTextStyleId()); }

const TextStyle* ViewportTitle::GetRatioTextStyle() const { return FindTextStyle(GetRatioTextStyleId()); }

double ViewportTitle::GetNameCharSize() const {
    const TextStyle* style = GetNameTextStyle();
    // The fallback of 6.0 is twice the 3.0 used for the ratio, so the name stays the larger text
    // even when both styles are missing.
    return style ? style->GetCharSize() : 6.0;
}

double ViewportTitle::GetRatioCharSize() const {
    const TextStyle* style = GetRatioTextStyle();
    return style ? style->GetCharSize() : 3.0;
}

// ---- viewport and sheet ---------------------------------------------------------

kest::IElement* ViewportTitle::FindElement(const kest::ElementId& id) const {
    kest::IDocument* document = GetDocument();
    // Silent on failure, which leaves it to the caller whether a missing element deserves a
    // warning.
    return document ? document->GetElement(id) : nullptr;
}

kest::IDrawingViewport* ViewportTitle::GetViewport() const {
    QIM_CHECK_RETURN(GetDocument(), L"pDoc为空", nullptr);
    kest::IElement* element = FindElement(GetViewportElementId());
    QIM_CHECK_RETURN(element, L"pElement为空", nullptr);
    auto* generic = kest::ObjectCast<kest::IGenericElement>(element);
    QIM_CHECK_RETURN(generic, L"pGenericElementViewport为空", nullptr);
    // An element that carries some other external object gives null without a warning, so callers
    // have to check the result.
    return kest::ObjectCast<kest::IDrawingViewport>(generic->GetExternalObject());
}

kest::IModelView* ViewportTitle::GetViewportModelView() const {
    kest::IDrawingViewport* viewport = GetViewport();
    if (!viewport) return nullptr;
    // This is the view shown inside the viewport, whereas GetDrawingLayoutModelView returns the
    // view of the sheet. A missing view is not reported here.
    return kest::ObjectCast<kest::IModelView>(FindElement(viewport->GetModelViewId()));
}

kest::IDrawingLayout* ViewportTitle::GetDrawingLayout() const {
    kest::IDrawingViewport* viewport = GetViewport();
    if (!viewport) return nullptr;
    // Sheet and viewport are both external objects of generic elements, so the sheet's id first
    // leads to its element and from there to the layout.
    auto* layoutElement = kest::ObjectCast<kest::IGenericElement>(FindElement(viewport->GetDrawingLayoutId()));
    QIM_CHECK_RETURN(layoutElement, L"pLayoutElement为空", nullptr);
    return kest::ObjectCast<kest::IDrawingLayout>(layoutElement->GetExternalObject());
}

kest::IModelView* ViewportTitle::GetDrawingLayoutModelView() const {
    kest::IDrawingLayout* layout = GetDrawingLayout();
    QIM_CHECK_RETURN(layout, L"pLayout为空", nullptr);
    return layout->GetModelView();
}

namespace {

kest::IModelView* ShownView(const ViewportTitle& title) {
    // Follows the same path as GetViewportModelView but warns at each broken link, since the name
    // and ratio texts come out empty without the view.
    QIM_CHECK_RETURN(title.GetDocument(), L"pDoc为空", nullptr);
    kest::IDrawingViewport* viewport = title.GetViewport();
    QIM_CHECK_RETURN(viewport, L"pViewport为空", nullptr);
    kest::IElement* element = title.GetDocument()->GetElement(viewport->GetModelViewId());
    QIM_CHECK_RETURN(element, L"pElement为空", nullptr);
    auto* view = kest::ObjectCast<kest::IModelView>(element);
    QIM_CHECK_RETURN(view, L"pModelView为空", nullptr);
    return view;
}

// The whole part of `value`. A value within rounding error (a few units in
// the last place) of a whole number is that number (1.0/(1.0/99) must read
// 99, not 98); a value that is no positive 32-bit integer has none.
bool WholeNumber(double value, int32_t& whole) {
    // NaN and infinity are turned away first, because converting them to an integer is undefined.
    if (!std::isfinite(value) || value < 0.0) return false;
    const double nearest = std::round(value);
    // The tolerance grows with the number. At 99 it is about 8.8e-14, so 98.99999999999999 becomes
    // 99, while 98.9 is cut to 98.
    const double roundingError = 4 * std::numeric_limits<double>::epsilon() * std::max(1.0, nearest);
    const double result = std::abs(value - nearest) <= roundingError ? nearest : std::trunc(value);
    // Compared as a double, since casting an out-of-range value is undefined. 2147483647.5 is cut
    // to the limit and passes; 2147483648 does not.
    if (result > std::numeric_limits<int32_t>::max()) return false;
    whole = static_cast<int32_t>(result);
    return true;
}

// "1:N" with N the whole part of 1/scale for scales up to 1, "N:1" with N the
// whole part of the scale above 1; empty for a scale that is not positive and
// finite or whose N is no 32-bit integer.
bool RatioText(double scale, std::wstring& text) {
    // Stops zero before the division below.
    if (!std::isfinite(scale) || scale <= 0.0) return false;
    int32_t whole = 0;
    // Only scales above 1 come here, so exactly 1 goes on to give 1:1. The fraction is dropped:
    // 2.5 reads 2:1.
    if (scale > 1.0) {
        if (!WholeNumber(scale, whole)) return false;
        text = std::to_wstring(whole) + L":1";
        return true;
    }
    // A scale of 0.01 gives 1:100, and 0.4 gives 2.5 and so 1:2. As the scale is at most 1 here, N
    // is never below 1. A scale of 1e-10 would need an N beyond 32 bits and is refused.
    if (!WholeNumber(1.0 / scale, whole)) return false;
    text = L"1:" + std::to_wstring(whole);
    return true;
}

}  // namespace

std::wstring ViewportTitle::GetAssociatedViewName() const {
    const kest::IModelView* view = ShownView(*this);
    return view ? view->GetName() : std::wstring();
}

std::wstring ViewportTitle::GetAssociatedViewRatio() const {
    const kest::IModelView* view = ShownView(*this);
    if (!view) return {};
    std::wstring ratio;
    // A scale that cannot be written as a ratio warns and gives an empty text, the same result as
    // a missing view.
    QIM_CHECK_RETURN(RatioText(view->GetViewScale(), ratio), L"ViewScale无效", std::wstring());
    return ratio;
}

// ---- layout -------------------------------------------------------------------

double ViewportTitle::GetDefaultBoundingBoxHeight() const {
    // The styles with a height here are the ones CreateTitleGrep can draw. A new style has to be
    // added in both places, or it gets a height of zero and no shape.
    switch (ReadStyleType()) {
        case ViewportTitleStyle::Style1: return GetStyle1DefaultBoundingBoxHeight();
        case ViewportTitleStyle::Style3: return GetStyle3DefaultBoundingBoxHeight();
        default: return 0.0;
    }
}

double ViewportTitle::GetStyle1DefaultBoundingBoxHeight() const {
    // Only the larger of the two text sizes counts. With a name size of 6, a ratio size of 3 and a
    // distance of 1 the height is 6 + 1 + 2 = 9.
    return std::max(GetNameCharSize(), GetRatioCharSize()) + GetDistanceBetweenNameLine() + 2.0;
}

double ViewportTitle::GetStyle3DefaultBoundingBoxHeight() const {
    // The distance counts twice and the index size joins the maximum. A distance of 1 with sizes
    // 8, 3 and 6 gives 2 + 8 + 2 = 12.
    return 2 * GetDistanceBetweenNameLine() + std::max({GetIndexCharSize(), GetRatioCharSize(), GetNameCharSize()}) +
           2.0;
}

kest::Vector3d ViewportTitle::GetGripPointPosition() {
    const double h = GetDefaultBoundingBoxHeight();
    const kest::Vector3d& max = GetBoundingBox().GetMaxPoint();
    // Measured down from the top edge by half the default height, not half the actual one: with
    // the top at 40 and a default height of 10 the grip sits at 35, however tall the box is.
    return {max.X(), max.Y() - 0.5 * h, max.Z()};
}

kest::Vector3d ViewportTitle::GetSnapStartPoint() {
    const double h = GetDefaultBoundingBoxHeight();
    const kest::Vector3d& min = GetBoundingBox().GetMinPoint();
    // Measured up from the bottom edge, so it is level with the end point only while the box has
    // its default height. With a default of 10, a box from 30 to 40 gives 35 at both ends, but one
    // from 20 to 40 gives 25 here and 35 there.
    return {min.X(), min.Y() + 0.5 * h, min.Z()};
}

kest::Vector3d ViewportTitle::GetSnapEndPoint() { return GetGripPointPosition(); }

void ViewportTitle::SetDefaultBoundingBox() {
    kest::IDrawingViewport* viewport = GetViewport();
    // Without a viewport the present box is left as it is. The empty last argument makes the macro
    // return no value.
    QIM_CHECK_RETURN(viewport, L"pTitleViewport为空", );
    const kest::Vector3d p = viewport->GetLeftDownPoint();
    // A first pass that serves only to find the title's width, which the centring below needs.
    const kest::Box3d box0 =
        DrawingLayoutUtils::CalculateBoundingBox(p, GetName(), GetAssociatedViewRatio(), GetStyleType(), this);
    const double titleWidth = box0.GetMaxPoint().X() - box0.GetMinPoint().X();
    double width = 0.0, height = 0.0;
    viewport->GetWidthAndHeight(width, height);
    // Centres the title on the viewport and lowers it by the top offset. A left edge at 100, a
    // viewport width of 200 and a title width of 40 give X = 100 + 100 - 20 = 180.
    const kest::Vector3d top(p.X() + 0.5 * width - 0.5 * titleWidth, p.Y() - GetTopOffset(), p.Z());
    SetBoundingBox(
        DrawingLayoutUtils::CalculateBoundingBox(top, GetName(), GetAssociatedViewRatio(), GetStyleType(), this));
}

namespace {
// The box recomputation hangs the box this far below the point it derives
// from the offset and the default box height.
constexpr double kRecomputedBoxDrop = 1.0;
}  // namespace

void ViewportTitle::KeepBoxAtItsOffset(const kest::Vector3d& viewportLeftDownPoint) {
    // The offset points from the box to the viewport's corner, so a title to the right of it and
    // below has a negative X and a positive Y: corner (100, 50) and box minimum (180, 30) give
    // (-80, 20).
    kest::Vector3d offset = viewportLeftDownPoint - GetBoundingBox().GetMinPoint();
    // Taken off in advance because the recomputation adds the drop again. In the example above 20
    // becomes 19, and 50 - 19 - 1 puts the minimum back at 30; without this step the box would
    // sink by 1.
    offset.SetY(offset.Y() - kRecomputedBoxDrop);
    SetOffsetFromViewportLeftDownPoint(offset);
}

void ViewportTitle::UpdateBoundingBoxTopRightPoint() {
    const double length =
        DrawingLayoutUtils::CalculateBoundingBoxLength(GetName(), GetAssociatedViewRatio(), GetStyleType(), this);
    // Only the right edge moves. The minimum corner stays, and with it the insert point, so the
    // offset from the viewport need not be recorded again.
    const kest::Vector3d min = GetBoundingBox().GetMinPoint();
    const kest::Vector3d max = GetBoundingBox().GetMaxPoint();
    SetBoundingBox(kest::Box3d::Create(min, {min.X() + length, max.Y(), max.Z()}));
}

kest::OwnerPtr<kest::IGraphicsElementShape> ViewportTitle::CreateTitleGrep() {
    // The ratio is read from the view now, while box and name are the stored ones. After a change
    // of name or scale the box has to be brought up to date first, or the shape is built with the
    // old width.
    const ViewportTitleStyle style = GetStyleType();
    kest::IDocument* document = GetDocument();
    if (style == ViewportTitleStyle::Style1)
        return DrawingLayoutUtils::CreateTitleGrepStyle1(document, GetBoundingBox(), GetName(),
                                                         GetAssociatedViewRatio(), this);
    if (style == ViewportTitleStyle::Style3)
        return DrawingLayoutUtils::CreateTitleGrepStyle3(document, GetBoundingBox(), GetName(),
                                                         GetAssociatedViewRatio(), this);
    // Styles other than Style1 and Style3 have no drawing, so callers must expect null.
    QIM_WARN(L"改样式暂未实现");
    return nullptr;
}

// ---- persisted-object and external-object faces ------------------------------------

kest::NdbObject* ViewportTitle::GetTopOwnerObject() const {
    // A title that is not attached to an element has no top owner.
    return pOwnerElement ? kest::ObjectCast<kest::NdbObject>(pOwnerElement) : nullptr;
}

bool ViewportTitle::FinishEditing() { return true; }

namespace {

// The first listed style that is not being deleted: the manager may still list
// the deleted ones while their dependents are told.
kest::ElementId ReplacementTextStyle(const ITextStyleManager& manager, const std::set<kest::ElementId>& deleted) {
    for (const kest::ElementId& id : manager.GetTextStyleIds())
        if (!deleted.count(id)) return id;
    return kest::ElementId::InvalidID;
}

}  // namespace

void ViewportTitle::UpdateForWeakParentDeletion(const std::set<kest::ElementId>& deleted) {
    // The two ids are tested separately because name and ratio may share a style; both then move
    // to the same replacement.
    if (deleted.count(GetNameTextStyleId())) {
        const ITextStyleManager* manager = ITextStyleManager::Get(GetDocument());
        QIM_CHECK_RETURN(manager, L"pTextStyleMgr为空", );
        SetNameTextStyleId__(ReplacementTextStyle(*manager, deleted));
        // The mark goes with the plain store above, as in SetBoundingBox; it makes the change
        // known to the regenerator.
        MarkNameTextStyleIdRdId();
    }
    if (deleted.count(GetRatioTextStyleId())) {
        const ITextStyleManager* manager = ITextStyleManager::Get(GetDocument());
        QIM_CHECK_RETURN(manager, L"pTextStyleMgr为空", );
        SetRatioTextStyleId(ReplacementTextStyle(*manager, deleted));
    }
}

bool ViewportTitle::ReportParameterParents(kest::IElementParentReporter& reporter) const {
    // Relies on the caller having checked pOwnerElement, as ReportParents does.
    const kest::IElementParameters* parameters = pOwnerElement->GetElementParameters();
    // Having no parameters is no failure: true lets ReportParents go on to the remaining parents.
    if (!parameters) return true;
    if (const kest::IElementParameterBindings* bindings = parameters->GetParameterBindings()) {
        for (const auto& entry : bindings->GetEntries()) {
            kest::IDocument* document = GetDocument();
            QIM_CHECK_RETURN(document, L"pDoc为空", false);
            // A binding may name a source that no longer exists; such an id is not reported.
            if (const kest::IElement* element = document->GetElement(entry.SourceElementId))
                reporter.ReportWeak(element->GetElementId());
        }
    }
    // A stored parameter can have an element id as its value, which makes that element a parent as
    // well. Values of other kinds are passed over.
    for (const kest::IParameter* parameter : parameters->GetStoredParameters())
        if (const auto* value = kest::ObjectCast<kest::IParameterValueElementId>(parameter->GetParameterValueStorage()))
            reporter.ReportWeak(value->GetValue());
    return true;
}

void ViewportTitle::ReportParents(kest::IElementParentReporter& reporter) const {
    // Weak parents are those the title can outlive, as UpdateForWeakParentDeletion shows for the
    // text styles. Type, model view and viewport, from which it takes its layout and texts, are
    // reported as strong.
    QIM_CHECK_RETURN(pOwnerElement, L"OwnerElement为空", );
    if (const kest::IElementPosition* position = pOwnerElement->GetElementPosition())
        reporter.ReportStrong(position->GetAssociatedPlaneId());
    // False means that the document was missing while bindings were being read; the remaining
    // parents are then not reported.
    if (!ReportParameterParents(reporter)) return;
    const kest::IElementBasicInformation* basicInfo = pOwnerElement->GetBasicInformation();
    QIM_CHECK_RETURN(basicInfo, L"pOwnerElementBasicInfo为空", );
    reporter.ReportStrong(basicInfo->GetTypeId());
    // Negative ids are held back, since a title can be left without a usable text style.
    if (GetNameTextStyleId().AsInt64() >= 0) reporter.ReportWeak(GetNameTextStyleId());
    if (GetRatioTextStyleId().AsInt64() >= 0) reporter.ReportWeak(GetRatioTextStyleId());
    const kest::IElementModelShape* modelShape = pOwnerElement->GetElementModelShape();
    // A title that has no shape has no references to report from it, and the parents below are
    // still reported.
    if (const kest::IGraphicsElementShape* shape = modelShape ? modelShape->GetGraphicsElementShape() : nullptr)
        for (const kest::ElementId& id : shape->GetReferencedElementIds()) reporter.ReportWeak(id);
    reporter.ReportStrong(GetModelViewId());
    reporter.ReportStrong(GetViewportElementId());
    reporter.ReportWeak(GetStyleUpLineElementId());
    reporter.ReportWeak(GetStyleDownLineElementId());
}

}  // namespace qim
