/*
 * Decides which elements the view of a drawing sheet shows. IsElementVisible is a chain of tests
 * that accepts an element at the first one it passes: what a generic element carries, the
 * element's own kind, its category, whether it is the frame of this very sheet, and last a
 * handle's master or pure graphics. Whatever passes none of them is hidden, so a new kind of sheet
 * content stays invisible until a test here admits it. EnableFilter and IsFilterEnabled write and
 * read a flag that IsElementVisible itself does not consult.
 */
#include "QimDrawingLayoutVisibilityFilter.h"

#include "QimDebugWarn.h"
#include "QimDrawingLayoutFrame.h"
#include "kest/Document.h"
#include "kest/DrawingElements.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementShapeHandle.h"
#include "kest/GenericElement.h"
#include "kest/ModelView.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "qim/Entity.h"

namespace qim {

QIM_PERSISTED_CLASS_DEFINE(qim, DrawingLayoutVisibilityFilter, "3C6F5672 - 6B21 - 4B1D - B296 - 7827451D3EA8",
                           QIM_DRAWING_LAYOUT_VISIBILITY_FILTER_PROPERTIES,
                           QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IElementVisibilityFilter, kest::IDbObject))

namespace {

using Categories = BuiltInCategoryUniIdentities;

// Sheets, viewports and drawn entities as the external object of a generic element.
bool IsSheetObject(const kest::IExternalObject* object) {
    return kest::ObjectCast<kest::IDrawingViewport>(object) || kest::ObjectCast<kest::IDrawingLayout>(object) ||
           kest::ObjectCast<kest::IDrawingAnnotationText>(object) || kest::ObjectCast<IDrawingEntity>(object);
}

// Titles, detail elements and the title and countersignature bars, by category.
bool IsSheetCategory(const kest::Guid& category) {
    // Holds addresses rather than copies, so each GUID is read when it is compared and not when
    // the table is built.
    static const kest::UniIdentity* const s_categories[] = {
        &Categories::BICU_VIEWPORT_TITLE,
        &Categories::BICU_DETAILLIST_TABLE_GRAPH,
        &Categories::BICU_DETAIL_LINE,
        &Categories::BICU_DOOR_WINDOW_DETAIL,
        &Categories::BICU_DOOR_WINDOW_DETAIL_LAYOUT_AREA,
        &Categories::BICU_QIM_DRWAING_LAYOUT_TITLE_BAR,
        &Categories::BICU_QIM_DRWAING_LAYOUT_COUNTERSIGNATURE_BAR,
    };
    for (const kest::UniIdentity* known : s_categories)
        if (known->GetGuid() == category) return true;
    return false;
}

// A frame instance of the view's own sheet. An instance without frame data
// matches nothing.
bool IsFrameOfView(const kest::IModelView& modelView, const kest::IElement& element, const kest::Guid& category) {
    // The category is tested first because IDrawingLayoutFrame::Get warns when an instance has no
    // external data or no entry for a frame. Without this line, ordinary instances would set off
    // that warning.
    if (category != Categories::BICU_QIM_DRWAING_LAYOUT_FRAME.GetGuid()) return false;
    const auto* instance = kest::ObjectCast<kest::IInstance>(&element);
    if (!instance) return false;
    const IDrawingLayoutFrame* frame = IDrawingLayoutFrame::Get(instance);
    // The frame of another sheet has a different model view id and does not match.
    return frame && frame->GetModelViewId() == modelView.GetElementId();
}

// A handle shows where the view shows its master. A master that is a handle
// (the handle itself, from a damaged file) is hidden: asking the view about it
// would come back here without end.
bool IsHandleOfVisibleMaster(const kest::IModelView& modelView, const kest::IDocument* document,
                             const kest::IElementShapeHandle& handle) {
    // Without a document the master cannot be found, so the handle counts as hidden, just like one
    // whose master no longer exists.
    const kest::IElement* master = document ? document->GetElement(handle.GetMasterElementId()) : nullptr;
    if (!master || kest::ObjectCast<kest::IElementShapeHandle>(master)) return false;
    return modelView.IsElementVisible(master, false);
}

}  // namespace

bool DrawingLayoutVisibilityFilterFace::IsFilterEnabled() const {
    // The cast is valid only while this face is a base of DrawingLayoutVisibilityFilter; using the
    // face in another class would make it undefined behaviour.
    return static_cast<const DrawingLayoutVisibilityFilter*>(this)->GetIsFilterEnabled();
}

DrawingLayoutVisibilityFilter::DrawingLayoutVisibilityFilter() { InitializeObject(); }

DrawingLayoutVisibilityFilter::~DrawingLayoutVisibilityFilter() = default;

const std::wstring& DrawingLayoutVisibilityFilter::GetUniqueName() const {
    // A static, because the method returns a reference that must outlive the call.
    static const std::wstring s_name = L"DrawingLayoutVisibilityFilter";
    return s_name;
}

std::wstring DrawingLayoutVisibilityFilter::GetName() const { return L"DrawingLayoutVisibilityFilter"; }

bool DrawingLayoutVisibilityFilter::IsElementVisible(const kest::IModelView* modelView,
                                                     const kest::IElement* element) const {
    QIM_CHECK_RETURN(modelView && element, L"参数为空", false);
    const kest::IDocument* document = modelView->GetDocument();
    if (const auto* generic = kest::ObjectCast<kest::IGenericElement>(element)) {
        const kest::IExternalObject* external = generic->GetExternalObject();
        // A generic element with no external object is hidden at once, even if its category would
        // have passed further down.
        if (!external) return false;
        // An external object of another kind does not hide the element; the tests below still get
        // their chance.
        if (IsSheetObject(external)) return true;
    }
    if (kest::ObjectCast<kest::IAnnotationText>(element) || kest::ObjectCast<kest::IDrawingLine>(element)) return true;
    const kest::IElementBasicInformation* info = element->GetBasicInformation();
    // The kinds accepted above need no basic information. From here on the category is required,
    // and an element without it is hidden after a warning.
    QIM_CHECK_RETURN(info, L"pElementBasicInfo为空", false);
    const kest::Guid& category = info->GetCategoryUid().GetGuid();
    if (IsSheetCategory(category) || IsFrameOfView(*modelView, *element, category)) return true;
    const auto* handle = kest::ObjectCast<kest::IElementShapeHandle>(element);
    // A hidden master does not end the search: the last test can still accept the handle.
    if (handle && IsHandleOfVisibleMaster(*modelView, document, *handle)) return true;
    return kest::ObjectCast<kest::IPureGraphicsElement>(element) != nullptr;
}

bool DrawingLayoutVisibilityFilter::IsElementEditable(const kest::IModelView*, const kest::IElement*) const {
    // Neither argument is looked at, so the filter never blocks editing.
    return true;
}

void DrawingLayoutVisibilityFilter::EnableFilter(bool enable) { SetIsFilterEnabled(enable); }

}  // namespace qim
