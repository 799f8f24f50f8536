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
#include "EditorSheets.h"
#include "kest/Diagnostics.h"
#include "kest/ParameterPanel.h"
#include "kest/SvgDrawing.h"

namespace {

using Clock = std::chrono::steady_clock;

// A sheet set of `count` sheets; the edited title and its sheet are the middle sheet's.
struct SheetSet {
    std::unique_ptr<qimsheet::EditorSession> Session;
    qimtest::EditorSheet Middle;
    int NameParameter = -1;
    double BuildSeconds = 0;
};

SheetSet* Build(int count) {
    static std::map<int, SheetSet> s_sets;
    auto found = s_sets.find(count);
    if (found != s_sets.end()) return &found->second;
    const Clock::time_point start = Clock::now();
    kest::OwnerPtr<kest::IDocument> document = kest::IDocument::Create(L"bench");
    kest::IDocument* d = document.get();
    const kest::ElementId frameType = qimtest::AddEditorTypes(d);
    if (!frameType.IsValid()) return nullptr;
    SheetSet set;
    qimtest::EditorSheet other;
    for (int i = 0; i < count; ++i) {
        if (!qimtest::AddEditorSheet(d, frameType, i, i == count / 2 ? set.Middle : other)) return nullptr;
    }
    d->Regenerate();
    set.BuildSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    kest::ParameterPanelEntry entry;
    kest::ParameterPanel(d->GetElement(kest::ElementId(set.Middle.Title))).FindEntry(L"标题名称", entry);
    set.NameParameter = entry.ParameterId;
    set.Session = std::make_unique<qimsheet::EditorSession>(std::move(document), "unused.qimdoc");
    return &s_sets.emplace(count, std::move(set)).first->second;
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
            set->Session->Edit(set->Middle.Title, set->NameParameter, flip ? "首层平面布置图" : "首层平面图");
        const Clock::time_point t1 = Clock::now();
        const qimsheet::EditorReply drawn = set->Session->Sheet(set->Middle.Sheet);
        const Clock::time_point t2 = Clock::now();
        benchmark::DoNotOptimize(kest::SvgDrawing::DrawSheet(set->Middle.Layout));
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
