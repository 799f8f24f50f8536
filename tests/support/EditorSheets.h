/*
 * Builds complete sheets through the program's own creation calls. AddEditorTypes runs first on a
 * document, since the frame type id it returns goes into AddEditorSheet. That function then makes
 * sheet, view, viewport, title and frame in an order where later steps take ids from earlier ones.
 * Failure comes back as an invalid id or false, and nothing made up to then is removed here.
 */
#pragma once
// Sheets as the editor finds them in a document: a plan placed as a viewport
// with its title shown and a frame with its title block. Shared by the
// editor's tests and its benchmark.
#include <string>

#include "FrameBlock.h"
#include "QimDrawingLayoutFrame.h"
#include "QimDrawingLayoutUtils.h"
#include "QimDrawingLayoutVisibilityFilter.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementVisibilityFilter.h"
#include "kest/GenericElement.h"
#include "kest/ModelView.h"
#include "kest/ParameterPanel.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace qimtest {

// The ids are plain 64-bit integers, -1 until AddEditorSheet has filled them. Layout is a borrowed
// pointer that this struct does not free.
struct EditorSheet {
    const kest::IDrawingLayout* Layout = nullptr;
    int64_t Sheet = -1;
    int64_t Viewport = -1;
    int64_t Title = -1;
    int64_t Frame = -1;
};

// The && chain stops at an unknown name, so Edit is not reached with an entry FindEntry did not
// fill. An unknown name and a refused edit both give false.
inline bool EditByName(kest::IElement* element, const std::wstring& name, const std::wstring& value) {
    kest::ParameterPanel panel(element);
    kest::ParameterPanelEntry entry;
    return panel.FindEntry(name, entry) && panel.Edit(entry.ParameterId, value).Succeeded;
}

// The title type and frame type every sheet of the document uses; the frame type's id, or invalid.
inline kest::ElementId AddEditorTypes(kest::IDocument* document) {
    if (!qim::IViewportTitleType::Create(document, L"视口标题类型")) return kest::ElementId::InvalidID;
    kest::IInstanceType* frameType = kest::IInstanceType::Create(
        document, L"图框", qim::BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME);
    return frameType ? frameType->GetElementId() : kest::ElementId::InvalidID;
}

// Sheet 建施-<index + 1>; false when any part could not be made.
inline bool AddEditorSheet(kest::IDocument* document, const kest::ElementId& frameType, int index, EditorSheet& made) {
    // The index counts from zero but the names from one: index 0 makes 建施-1 with the view 平面图1.
    kest::IDrawingLayout* sheet = kest::IDrawingLayoutManager::Get(document, nullptr)
                                      ->CreateDrawingLayout(L"建施-" + std::to_wstring(index + 1), nullptr);
    kest::IModelView* view =
        kest::IModelView::Create(document, L"平面图" + std::to_wstring(index + 1), L"PlanViewType", 0.01);
    if (!sheet || !view) return false;
    sheet->GetModelView()->SetElementVisibilityFilter(
        kest::OwnerPtr<kest::IElementVisibilityFilter>(new qim::DrawingLayoutVisibilityFilter()));
    // At the view's scale of 0.01, 24000 by 15000 becomes 240 by 150 on the sheet.
    view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {24000, 15000, 0}));
    kest::IDrawingViewport* viewport =
        qim::DrawingLayoutUtils::CreateViewPort(sheet->GetModelView(), view->GetElementId(), {20, 30, 0}, nullptr);
    if (!viewport) return false;
    qim::ViewportTitleInput input;
    input.Document = document;
    input.ViewportId = viewport->GetOwnerElement()->GetElementId();
    input.ModelView = sheet->GetModelView();
    qim::DrawingLayoutUtils::GetPresetParameters(document, input);
    qim::ViewportTitle* title = qim::ViewportTitle::Create(input);
    // The switch for showing the title is a parameter of the viewport's element, not of the
    // title's, and takes its value as text.
    if (!title || !EditByName(viewport->GetOwnerElement(), L"PD - Viewport Title Visible", L"1")) return false;
    qim::DrawingLayoutFrameInput frame;
    frame.Document = document;
    frame.InstanceTypeId = frameType;
    frame.AssociatedPlaneId = sheet->GetModelViewId();
    frame.CategoryUid = qim::BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME;
    frame.Position = {260, -20, 0};
    frame.LayoutId = sheet->GetOwnerElement()->GetElementId();
    frame.LayoutName = sheet->GetName();
    // LayoutId has to be set by now, as the code is generated from it.
    frame.LayoutCode = qim::DrawingLayoutUtils::GenLayoutCode(document, frame.LayoutId);
    qim::IDrawingLayoutFrame* data = qim::IDrawingLayoutFrame::Create(&frame);
    // The lookup is skipped when creation failed, so the one null test below covers both that case
    // and an element that is no IInstance.
    auto* instance = data ? kest::ObjectCast<kest::IInstance>(document->GetElement(data->GetElementId())) : nullptr;
    if (!instance || !qimsheet::DrawTitleBlock(instance)) return false;
    // Written only after every step has succeeded, so on false the caller's struct keeps what it
    // held before.
    made.Layout = sheet;
    made.Sheet = sheet->GetOwnerElement()->GetElementId().AsInt64();
    made.Viewport = input.ViewportId.AsInt64();
    made.Title = title->GetOwnerElementId().AsInt64();
    made.Frame = instance->GetElementId().AsInt64();
    return true;
}

}  // namespace qimtest
