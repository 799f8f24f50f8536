/*
 * Builds a kest document filled with drawing sheets up to a requested element count, for the
 * benchmarks to measure. BuildSheetDocument creates the title type and the frame type first, then
 * calls AddSheet once per sheet, which places ten views through AddView and finishes with
 * AddFrame. The helpers report failure as false or null, and the builder then gives back an empty
 * result. The document is regenerated a single time, after the last sheet.
 */
#include "SheetDocument.h"

#include <string>

#include "FrameBlock.h"
#include "QimDrawingLayoutFrame.h"
#include "QimDrawingLayoutUtils.h"
#include "QimDrawingLayoutVisibilityFilter.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "kest/DrawingLayout.h"
#include "kest/Element.h"
#include "kest/GenericElement.h"
#include "kest/ModelView.h"
#include "kest/ParameterPanel.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace bench {

namespace {

using Categories = qim::BuiltInCategoryUniIdentities;

// Edit runs only after FindEntry has succeeded, so an unfilled entry is never used; a missing name
// and a refused edit both come back as false.
bool EditParameter(kest::IElement* element, const std::wstring& name, const std::wstring& value) {
    kest::ParameterPanel panel(element);
    kest::ParameterPanelEntry entry;
    return panel.FindEntry(name, entry) && panel.Edit(entry.ParameterId, value).Succeeded;
}

qim::ViewportTitle* AddView(kest::IDocument* document, kest::IDrawingLayout* sheet, const std::wstring& name,
                            double left) {
    kest::IModelView* view = kest::IModelView::Create(document, name, L"PlanViewType", 0.01);
    if (!view) return nullptr;
    view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {24000, 15000, 0}));
    kest::IDrawingViewport* viewport =
        qim::DrawingLayoutUtils::CreateViewPort(sheet->GetModelView(), view->GetElementId(), {left, 30, 0}, nullptr);
    // The null test has to come first, because the edit needs the viewport's owner element.
    if (!viewport || !EditParameter(viewport->GetOwnerElement(), L"PD - Viewport Code", viewport->GetCode()))
        return nullptr;
    qim::ViewportTitleInput input;
    input.Document = document;
    input.ViewportId = viewport->GetOwnerElement()->GetElementId();
    input.ModelView = sheet->GetModelView();
    // Called after document, viewport and model view are set, since it receives the same input
    // that Create takes next.
    qim::DrawingLayoutUtils::GetPresetParameters(document, input);
    qim::ViewportTitle* title = qim::ViewportTitle::Create(input);
    if (!title || !EditParameter(viewport->GetOwnerElement(), L"PD - Viewport Title Visible", L"1")) return nullptr;
    return title;
}

bool AddFrame(kest::IDocument* document, const kest::ElementId& frameType, kest::IDrawingLayout* sheet,
              const std::wstring& code, int number) {
    qim::DrawingLayoutFrameInput input;
    input.Document = document;
    input.InstanceTypeId = frameType;
    input.AssociatedPlaneId = sheet->GetModelViewId();
    input.CategoryUid = Categories::BICU_QIM_DRWAING_LAYOUT_FRAME;
    input.Position = {2700, -20, 0};
    input.LayoutId = sheet->GetOwnerElement()->GetElementId();
    input.LayoutName = sheet->GetName();
    input.LayoutCode = code;
    qim::IDrawingLayoutFrame* frame = qim::IDrawingLayoutFrame::Create(&input);
    // A null frame and an element that is not an instance both end as a null instance, so one test
    // covers the two.
    auto* instance = frame ? kest::ObjectCast<kest::IInstance>(document->GetElement(frame->GetElementId())) : nullptr;
    if (!instance) return false;
    frame->SetLayoutScale(L"1:100");
    return qimsheet::SetFrameNumber(instance, std::to_wstring(number)) && qimsheet::DrawTitleBlock(instance);
}

bool AddSheet(kest::IDocument* document, const kest::ElementId& frameType, int number, SheetDocument& built) {
    kest::IDrawingLayoutManager* manager = kest::IDrawingLayoutManager::Get(document, nullptr);
    kest::IDrawingLayout* sheet =
        manager ? manager->CreateDrawingLayout(L"建施-" + std::to_wstring(number), nullptr) : nullptr;
    if (!sheet) return false;
    sheet->GetModelView()->SetElementVisibilityFilter(
        kest::OwnerPtr<kest::IElementVisibilityFilter>(new qim::DrawingLayoutVisibilityFilter()));
    const std::wstring code =
        qim::DrawingLayoutUtils::GenLayoutCode(document, sheet->GetOwnerElement()->GetElementId());
    // The left edges run 20, 280, 540 and so on to 2360, which stays short of the frame that
    // AddFrame puts at 2700.
    for (int v = 0; v < 10; ++v) {
        const std::wstring name = L"平面图" + std::to_wstring(number) + L"-" + std::to_wstring(v);
        qim::ViewportTitle* title = AddView(document, sheet, name, 20.0 + 260.0 * v);
        if (!title) return false;
        // Only the first title of the whole document gets in here; later sheets find the id
        // already valid and leave it alone.
        if (!built.FirstTitle.IsValid()) built.FirstTitle = title->GetOwnerElementId();
    }
    return AddFrame(document, frameType, sheet, code, number);
}

}  // namespace

SheetDocument BuildSheetDocument(int elements) {
    SheetDocument built;
    built.Document = kest::IDocument::Create(L"sheets");
    kest::IDocument* document = built.Document.get();
    // The titles take the document's first title type.
    if (!qim::IViewportTitleType::Create(document, L"视口标题类型")) return {};
    kest::IInstanceType* frameType =
        kest::IInstanceType::Create(document, L"图框", Categories::BICU_QIM_DRWAING_LAYOUT_FRAME);
    if (!frameType) return {};
    // For 1000 elements, 30 * 33 = 990 still fits and 31 * 33 = 1023 does not, so 30 sheets are
    // built. The test on n == 1 gives one sheet even when fewer than 33 elements are asked for.
    for (int n = 1; n * kElementsPerSheet <= elements || n == 1; ++n) {
        // Returning an empty result drops the partly filled document along with built, so the
        // caller sees a null Document.
        if (!AddSheet(document, frameType->GetElementId(), n, built)) return {};
        built.Sheets = n;
    }
    document->Regenerate();
    return built;
}

}  // namespace bench
