// A viewport's drawing on its sheet (placed, scaled and clipped) against the
// same drawing's paths written as they lie in model space, unclipped and
// unscaled, in the same run. The drawing: the example flat with its
// librecad-data furniture, repeated as a block of 4 × 4 flats.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "DxfContent.h"
#include "kest/Document.h"
#include "kest/DrawingLayout.h"
#include "kest/GraphicsNode.h"
#include "kest/ModelView.h"
#include "kest/SvgDrawing.h"
#include "kest/ViewContent.h"

namespace {

constexpr int kFlats = 4;
constexpr double kFlatWidth = 12500, kFlatHeight = 8500;

struct Plan {
    Plan() : Document(kest::IDocument::Create(L"平面")) {
        qimdxf::DxfContentSource source;
        source.File = QIM_EXAMPLES "/demo-plan.dxf";
        source.SymbolFolder = "/usr/share/librecad/library/plan";
        auto block = kest::IGraphicsElementShape::Create(0);
        for (int row = 0; row < kFlats; ++row) {
            for (int column = 0; column < kFlats; ++column) {
                qimdxf::DxfContentResult flat = qimdxf::ImportDxfContent(Document.get(), source);
                if (!flat.Succeeded) {
                    Error = flat.Error;
                    return;
                }
                for (kest::IGraphicsNode* node : flat.Graphics->GetChildren()) {
                    kest::OwnerPtr<kest::IGraphicsNode> copy = node->CloneNode();
                    copy->Translate({column * kFlatWidth, row * kFlatHeight, 0});
                    block->AddChild(std::move(copy));
                }
            }
        }
        Nodes = block->GetChildren().size();
        View = kest::IModelView::Create(Document.get(), L"一层平面图", L"PlanViewType", 0.01);
        kest::IViewContent::Create(Document.get(), View->GetElementId(), std::move(block));
        Sheet = kest::IDrawingLayoutManager::Get(Document.get(), nullptr)->CreateDrawingLayout(L"建施-01", nullptr);
        Viewport = Sheet->CreateViewport(View->GetElementId(), L"1", {40, 40, 0}, nullptr, true);
        Document->Regenerate();
    }
    kest::OwnerPtr<kest::IDocument> Document;
    kest::IModelView* View = nullptr;
    kest::IDrawingLayout* Sheet = nullptr;
    kest::IDrawingViewport* Viewport = nullptr;
    size_t Nodes = 0;
    std::string Error;
};

Plan& ThePlan() {
    static Plan s_plan;
    return s_plan;
}

double& PathsSeconds() {
    static double s_seconds = 0;
    return s_seconds;
}

template <class Draw>
double Timed(benchmark::State& state, Draw draw) {
    double seconds = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::string svg = draw();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        bytes = svg.size();
        benchmark::DoNotOptimize(svg.data());
    }
    state.counters["nodes"] = static_cast<double>(ThePlan().Nodes);
    state.counters["bytes"] = static_cast<double>(bytes);
    return seconds / static_cast<double>(state.iterations());
}

// The limit: the view's own graphics as paths, where they lie in model space.
void BM_WritePaths(benchmark::State& state) {
    Plan& plan = ThePlan();
    if (!plan.Error.empty()) return state.SkipWithError(plan.Error.c_str());
    plan.View->SetModelExtent(kest::Box3d());
    PathsSeconds() = Timed(state, [&] { return kest::SvgDrawing::DrawView(plan.View, {}, kest::Box3d()); });
}
BENCHMARK(BM_WritePaths)->Unit(benchmark::kMillisecond);

// The sheet: the viewport showing all of the drawing (0), or cropped to its
// middle four flats so that three quarters are left out or cut (1).
void BM_DrawViewportContent(benchmark::State& state) {
    Plan& plan = ThePlan();
    if (!plan.Error.empty()) return state.SkipWithError(plan.Error.c_str());
    const bool cropped = state.range(0) == 1;
    plan.View->SetModelExtent(
        cropped ? kest::Box3d::Create({kFlatWidth, kFlatHeight, 0}, {3 * kFlatWidth, 3 * kFlatHeight, 0})
                : kest::Box3d());
    plan.Document->Regenerate();
    const double seconds = Timed(state, [&] { return kest::SvgDrawing::DrawSheet(plan.Sheet); });
    if (PathsSeconds() > 0) state.counters["over_paths"] = seconds / PathsSeconds();
    state.SetLabel(cropped ? "cropped to 2 x 2 flats" : "all of it");
}
BENCHMARK(BM_DrawViewportContent)->Arg(0)->Arg(1)->ArgName("cropped")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
