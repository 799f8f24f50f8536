// Building a described sheet set: the time per view of a set of 10 sheets
// against one of 1,000 sheets, 10 views each. Building should be linear in
// the size of the set, so the two times per view should be close.
#include <benchmark/benchmark.h>

#include "SetBuilder.h"
#include "SetDescription.h"
#include "kest/Document.h"

namespace {

constexpr int kViewsPerSheet = 10;

qimsheet::SetDescription Describe(int sheets) {
    qimsheet::SetDescription set;
    set.TitleTypes.push_back({L"视口标题类型", 1});
    for (int s = 0; s < sheets; ++s) {
        qimsheet::SheetPlan sheet;
        sheet.Name = L"建施-" + std::to_wstring(s + 1);
        sheet.Number = s + 1;
        for (int v = 0; v < kViewsPerSheet; ++v) {
            qimsheet::ViewPlan view;
            view.Name = L"平面图" + std::to_wstring(v + 1);
            view.Key = "平面图" + std::to_string(v + 1);
            view.Width = 6000;
            view.Height = 4000;
            view.Placed = true;
            view.X = 20.0 + 80.0 * (v % 5);
            view.Y = 60.0 + 70.0 * (v / 5);
            sheet.Views.push_back(view);
        }
        set.Sheets.push_back(sheet);
    }
    return set;
}

void BuildSheets(benchmark::State& state) {
    const qimsheet::SetDescription set = Describe(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        kest::OwnerPtr<kest::IDocument> document = kest::IDocument::Create(L"bench");
        qimsheet::BuildReport report;
        if (!qimsheet::BuildSet(document.get(), set, report)) state.SkipWithError(report.Error.c_str());
        benchmark::DoNotOptimize(report.Viewports);
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    const double views = static_cast<double>(state.range(0) * kViewsPerSheet);
    state.counters["views"] = views;
    state.counters["per_view"] =
        benchmark::Counter(views, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BuildSheets)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
