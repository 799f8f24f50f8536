// Regenerating real viewport titles: N titles under one viewport share their
// text styles; editing the name style reruns every title's name forwarder,
// box and graphics. The calculators are the module's, made as a document
// being read makes the title's components.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include "EngineShare.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "kest/Document.h"
#include "kest/DrawingLayout.h"
#include "kest/GenericElement.h"
#include "kest/ModelView.h"
#include "kest/NdbClassSchema.h"
#include "kest/OwnerCast.h"
#include "kest/Regeneration.h"
#include "kest/RegenerationComponent.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "qim/TextStyle.h"

namespace {

using bench::Clock;

// Counts the calculators that the document's regenerations execute. The count is never reset, so a
// reader takes the difference between two moments.
class Counter final : public kest::IRegenerationObserver {
public:
    void OnCalculatorExecuted(const kest::ICalculator&) override { ++Ran; }
    long Ran = 0;
};

// Collects a title's calculators and owns them, so they can be run outside the engine. They stay
// in the order they were added, which BM_EditSharedStyle depends on when it picks them by index.
class OwnCollection final : public kest::ICalculatorCollection {
public:
    void AddCalculator(kest::OwnerPtr<kest::ICalculator> calculator, bool) override {
        Calculators.push_back(std::move(calculator));
    }
    std::vector<kest::OwnerPtr<kest::ICalculator>> Calculators;
};

// A sheet with one viewport and N titles of one type under it.
struct Sheet {
    explicit Sheet(int n) : Document(kest::IDocument::Create(L"标题")) {
        kest::IDocument* d = Document.get();
        kest::IDrawingLayout* layout =
            kest::IDrawingLayoutManager::Get(d, nullptr)->CreateDrawingLayout(L"图纸", nullptr);
        kest::IModelView* view = kest::IModelView::Create(d, L"一层平面图", L"PlanViewType", 0.01);
        view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {20000, 10000, 0}));
        kest::IDrawingViewport* viewport =
            layout->CreateViewport(view->GetElementId(), L"1", {100, 50, 0}, nullptr, true);
        const kest::ElementId typeId = qim::IViewportTitleType::Create(d, L"视口标题类型")->GetElementId();
        NameStyle = AddStyle(L"名称", 6.0);
        const kest::ElementId ratio = AddStyle(L"比例", 3.0);
        for (int i = 0; i < n; ++i) {
            kest::IGenericElement* element =
                kest::IGenericElement::Create(d, L"视口标题", qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE);
            element->GetBasicInformation()->SetTypeId(typeId);
            auto data = kest::OwnerPtr<qim::ViewportTitle>(new qim::ViewportTitle());
            // The raw pointer is taken before ownership moves to the element; afterwards data no
            // longer holds the title.
            qim::ViewportTitle* title = data.get();
            element->SetExternalObject(kest::TransferOwnership<kest::IExternalObject>(std::move(data)));
            title->SetViewportElementId(viewport->GetOwnerElement()->GetElementId());
            title->SetModelViewId(layout->GetModelView()->GetElementId());
            title->SetNameTextStyleId(NameStyle);
            title->SetRatioTextStyleId(ratio);
            // The name comes from the associated view, so the viewport id has to be set before
            // this line.
            title->SetName(title->GetAssociatedViewName());
            title->SetDefaultBoundingBox();
            // The regeneration component is created through its class schema, looked up by this
            // text, and then attached to the element like any other component.
            const kest::NdbClassSchema* schema = kest::NdbClassSchemaLibraryOfCode::GetInstance()->GetSchemaByText(
                "D8C91C79 - 9D06 - 49AA - A9EE - ED0EFD6728A6");
            kest::OwnerPtr<kest::NdbObject> object = schema->CreateObject();
            element->SetComponent<kest::IElementRegenerationComponent>(
                kest::OwnerCast<kest::IElementRegenerationComponent>(object));
            Titles.push_back(title);
        }
        // Added before the first regeneration, so Runs already includes the calculators of that
        // one when a benchmark begins.
        d->AddRegenerationObserver(&Runs);
        d->Regenerate();
    }
    // Members are destroyed in reverse order, so Runs goes before Document; without this call the
    // document would still hold a pointer to a destroyed observer.
    ~Sheet() { Document->RemoveRegenerationObserver(&Runs); }

    kest::ElementId AddStyle(const std::wstring& name, double size) {
        qim::TextStyleInput input;
        input.Name = name;
        input.Font = L"黑体";
        input.CharSize = size;
        return qim::TextStyleManager::Get(Document.get())->AddTextStyle(input)->GetOwnerElementId();
    }
    // Looks the style up by id on each call instead of keeping a pointer to it.
    qim::TextStyle* Style() const { return qim::TextStyleManager::Get(Document.get())->GetTextStyle(NameStyle); }

    kest::OwnerPtr<kest::IDocument> Document;
    kest::ElementId NameStyle;
    // Not owned: the titles belong to their elements in Document. They are in order of creation.
    std::vector<qim::ViewportTitle*> Titles;
    Counter Runs;
};

// One record serves both benchmarks: the shared style edit fills the first two fields, the single
// title edit the last.
struct Measured {
    double EngineShare = 0;
    double PerTitleNs = 0;
    double CalculatorsRun = 0;
};
// Keyed by benchmark and then by N, so PrintRatios lists the sizes in ascending order. If the
// library runs a benchmark several times for one N, the last run's values remain.
std::map<std::string, std::map<int, Measured>> g_results;

// The calculators a style edit runs, called by hand in the same order, time
// the calculators' own work; the rest of a regeneration is the engine's.
void BM_EditSharedStyle(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Sheet sheet(n);
    OwnCollection own;
    for (qim::ViewportTitle* title : sheet.Titles)
        title->GetOwnerElement()->GetComponent<kest::IElementRegenerationComponent>()->GetCalculators(&own);
    std::vector<kest::ICalculator*> chain;  // name forwarder, box, graphics of each title
    // Every title is taken to add four calculators in a fixed order, and the fourth is left out.
    // With two titles the picks are 2, 6, then 1, 5, then 0, 4: all name forwarders first, then
    // all boxes, then all graphics, so each step finds the results of the one before.
    for (int at : {2, 1, 0})
        for (size_t i = at; i < own.Calculators.size(); i += 4) chain.push_back(own.Calculators[i].get());
    std::vector<kest::RegenDataId> inputs;
    bench::EngineShareSamples samples;
    double size = 6.0;
    for (auto _ : state) {
        // Alternates between two sizes so that each iteration is a real change; the style starts
        // at 6.0, so the first one sets 6.5.
        size = size == 6.0 ? 6.5 : 6.0;
        const auto t0 = Clock::now();
        sheet.Style()->SetCharSize(size);
        sheet.Document->Regenerate();
        const auto t1 = Clock::now();
        // The inputs are asked for again before each execution, so that reporting them counts as
        // calculator time. Clearing the vector keeps its memory for the next call.
        for (kest::ICalculator* calculator : chain) {
            inputs.clear();
            calculator->ReportInputDataIds(inputs);
            calculator->Execute();
        }
        const auto t2 = Clock::now();
        // Runs after t2, so clearing these marks is not timed here and does not burden the next
        // iteration's edit.
        sheet.Document->Regenerate();  // the marks the calls by hand made
        state.SetIterationTime(samples.Add(t0, t1, t2));
    }
    Measured& m = g_results["EditSharedStyle"][n];
    m.EngineShare = samples.EngineShare();
    m.PerTitleNs = samples.RunNs() / n;
    state.counters["engine_share"] = m.EngineShare;
    state.counters["ns_per_title"] = m.PerTitleNs;
}
BENCHMARK(BM_EditSharedStyle)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Editing one title reruns only that title's box and graphics.
void BM_EditOneTitle(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Sheet sheet(n);
    // Takes a title from the middle: index 5 of 10, or 5000 of 10000.
    qim::ViewportTitle* title = sheet.Titles[sheet.Titles.size() / 2];
    const long before = sheet.Runs.Ran;
    for (auto _ : state) {
        // Marks the title's text style id as changed without giving it a new value, which is
        // enough to make the regeneration do work.
        title->MarkNameTextStyleIdRdId();
        sheet.Document->Regenerate();
    }
    // The average per edit: 200 executions over 100 iterations give 2.0. The subtraction removes
    // those of the regeneration in the Sheet constructor.
    const double ran = static_cast<double>(sheet.Runs.Ran - before) / static_cast<double>(state.iterations());
    g_results["EditOneTitle"][n].CalculatorsRun = ran;
    state.counters["calculators_run"] = ran;
}
// The two sizes lie far apart so that a count growing with the number of titles would show at
// once.
BENCHMARK(BM_EditOneTitle)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

void PrintRatios() {
    // Indexing creates an empty entry when that benchmark was filtered out, and the loop then
    // prints nothing.
    auto& shared = g_results["EditSharedStyle"];
    std::printf("\nTitle regeneration ratios\n");
    for (const auto& [n, m] : shared)
        std::printf(
            "  edit a shared text style, N=%5d: engine's own time / calculators' time = %.3f (%.0f ns per title)\n", n,
            m.EngineShare, m.PerTitleNs);
    // Both sizes are checked first, because indexing a missing one would insert zeros and divide
    // by them. A result near 1 means the cost per title does not grow with N; 1200 ns against 1000
    // ns prints 1.200.
    if (shared.count(100) && shared.count(10000))
        std::printf("  time per title N=10000 / N=100 = %.3f\n", shared[10000].PerTitleNs / shared[100].PerTitleNs);
    for (const auto& [n, m] : g_results["EditOneTitle"])
        std::printf("  edit one title, N=%5d: %.1f calculators run\n", n, m.CalculatorsRun);
}

}  // namespace

// Written out instead of using the library's macro because the ratios can be printed only after
// all benchmarks have filled g_results.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    return 0;
}
