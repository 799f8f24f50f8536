// One edit in the sheet editor, as the server answers it: a title's name
// changed through the panel with one regeneration, then the one sheet shown
// drawn again with its selectable elements. Documents of 10, 100 and 1,000
// sheets (each a plan viewport with its title and a frame); the edit should
// not grow with the number of sheets. The parts are timed apart: the edit
// (panel and regeneration), the redraw the session answers, and the host's
// drawing of the sheet within it (timed again on its own, outside the total).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

#include "EditorSession.h"
#include "FrameBlock.h"
#include "QimDrawingLayoutFrame.h"
#include "QimDrawingLayoutUtils.h"
#include "QimDrawingLayoutVisibilityFilter.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "kest/Diagnostics.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementVisibilityFilter.h"
#include "kest/GenericElement.h"
#include "kest/ModelView.h"
#include "kest/ParameterPanel.h"
#include "kest/SvgDrawing.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace {

using Clock = std::chrono::steady_clock;

bool EditByName(kest::IElement* element, const std::wstring& name, const std::wstring& value) {
    kest::ParameterPanel panel(element);
    kest::ParameterPanelEntry entry;
    return panel.FindEntry(name, entry) && panel.Edit(entry.ParameterId, value).Succeeded;
}

// A sheet set of `count` sheets; the edited title and its sheet are the middle sheet's.
struct SheetSet {
    std::unique_ptr<qimsheet::EditorSession> Session;
    int64_t Sheet = -1;
    int64_t Title = -1;
    int NameParameter = -1;
    double BuildSeconds = 0;
    // The sheet itself, to time the host's drawing apart from the session's answer.
    const kest::IDrawingLayout* Layout = nullptr;
};

bool AddSheet(kest::IDocument* document, const kest::ElementId& frameType, int index, SheetSet& set) {
    kest::IDrawingLayout* sheet = kest::IDrawingLayoutManager::Get(document, nullptr)
                                      ->CreateDrawingLayout(L"建施-" + std::to_wstring(index + 1), nullptr);
    kest::IModelView* view =
        kest::IModelView::Create(document, L"平面图" + std::to_wstring(index + 1), L"PlanViewType", 0.01);
    if (!sheet || !view) return false;
    sheet->GetModelView()->SetElementVisibilityFilter(
        kest::OwnerPtr<kest::IElementVisibilityFilter>(new qim::DrawingLayoutVisibilityFilter()));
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
    if (!title || !EditByName(viewport->GetOwnerElement(), L"PD - Viewport Title Visible", L"1")) return false;
    qim::DrawingLayoutFrameInput frame;
    frame.Document = document;
    frame.InstanceTypeId = frameType;
    frame.AssociatedPlaneId = sheet->GetModelViewId();
    frame.CategoryUid = qim::BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME;
    frame.Position = {260, -20, 0};
    frame.LayoutId = sheet->GetOwnerElement()->GetElementId();
    frame.LayoutName = sheet->GetName();
    frame.LayoutCode = qim::DrawingLayoutUtils::GenLayoutCode(document, frame.LayoutId);
    qim::IDrawingLayoutFrame* made = qim::IDrawingLayoutFrame::Create(&frame);
    auto* instance = made ? kest::ObjectCast<kest::IInstance>(document->GetElement(made->GetElementId())) : nullptr;
    if (!instance || !qimsheet::DrawTitleBlock(instance)) return false;
    set.Sheet = sheet->GetOwnerElement()->GetElementId().AsInt64();
    set.Layout = sheet;
    set.Title = title->GetOwnerElementId().AsInt64();
    return true;
}

SheetSet* Build(int count) {
    static std::map<int, SheetSet> s_sets;
    auto found = s_sets.find(count);
    if (found != s_sets.end()) return &found->second;
    const Clock::time_point start = Clock::now();
    kest::OwnerPtr<kest::IDocument> document = kest::IDocument::Create(L"bench");
    kest::IDocument* d = document.get();
    SheetSet other;
    kest::IInstanceType* frameType =
        qim::IViewportTitleType::Create(d, L"视口标题类型")
            ? kest::IInstanceType::Create(d, L"图框", qim::BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME)
            : nullptr;
    if (!frameType) return nullptr;
    SheetSet middle;
    for (int i = 0; i < count; ++i) {
        if (!AddSheet(d, frameType->GetElementId(), i, i == count / 2 ? middle : other)) return nullptr;
    }
    d->Regenerate();
    middle.BuildSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    kest::ParameterPanelEntry entry;
    kest::ParameterPanel(d->GetElement(kest::ElementId(middle.Title))).FindEntry(L"标题名称", entry);
    middle.NameParameter = entry.ParameterId;
    middle.Session = std::make_unique<qimsheet::EditorSession>(std::move(document), "unused.qimdoc");
    return &s_sets.emplace(count, std::move(middle)).first->second;
}

// The whole answer: the edit, then the redraw the page asks for.
void EditAndRedraw(benchmark::State& state) {
    SheetSet* set = Build(static_cast<int>(state.range(0)));
    if (!set) return state.SkipWithError("could not build the sheet set");
    double edit = 0;
    double redraw = 0;
    double draw = 0;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        const Clock::time_point t0 = Clock::now();
        const qimsheet::EditorReply edited =
            set->Session->Edit(set->Title, set->NameParameter, flip ? "首层平面布置图" : "首层平面图");
        const Clock::time_point t1 = Clock::now();
        const qimsheet::EditorReply drawn = set->Session->Sheet(set->Sheet);
        const Clock::time_point t2 = Clock::now();
        benchmark::DoNotOptimize(kest::SvgDrawing::DrawSheet(set->Layout));
        const Clock::time_point t3 = Clock::now();
        if (edited.Status != 200 || drawn.Status != 200) return state.SkipWithError("the edit was refused");
        benchmark::DoNotOptimize(drawn.Body);
        edit += std::chrono::duration<double, std::milli>(t1 - t0).count();
        redraw += std::chrono::duration<double, std::milli>(t2 - t1).count();
        draw += std::chrono::duration<double, std::milli>(t3 - t2).count();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["edit_ms"] = edit / n;
    state.counters["redraw_ms"] = redraw / n;
    state.counters["of_it_DrawSheet_ms"] = draw / n;
    state.counters["build_s"] = set->BuildSeconds;
}

BENCHMARK(EditAndRedraw)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The module's warnings would be noise here; the edits are checked by their answers.
    kest::DebugMessageMgr::GetDebugMessageMgr()->SetEcho(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
