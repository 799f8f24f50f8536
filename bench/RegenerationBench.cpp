// The regeneration engine's own cost against the work of the calculators it
// runs. N synthetic elements each hand over three calculators in a chain:
// one reads a data item all elements share (a text style, say), the next
// reads the first one's output, the last the second one's. Each calculator
// does the same fixed work: finding its element, laying out two short texts
// and keeping the width of their box.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "EngineShare.h"
#include "Fakes.h"
#include "kest/Document.h"
#include "kest/ExternalData.h"
#include "kest/GenericElement.h"
#include "kest/Regeneration.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "qim/CalculatorBase.h"

namespace {

using bench::Clock;
using bench::Median;

kest::RegenDataId DataOf(const kest::ElementId& element, const char* name) {
    return {element.AsInt64(), kest::IRegeneratorDataIdCreator::CreateRegenDataId(name, "BenchElement"), -1};
}

const kest::RegenDataId& SharedId() {
    static const kest::RegenDataId s_id = DataOf(kest::ElementId(0), "SharedStyle");
    return s_id;
}
const kest::RegenDataId& UnreadId() {
    static const kest::RegenDataId s_id = DataOf(kest::ElementId(0), "Unread");
    return s_id;
}

// Places the glyphs of a text from `left`, and answers the width of the box around them.
double LayOutText(const std::wstring& text, double left, double angle) {
    std::vector<double> xs;
    std::vector<double> ys;
    xs.reserve(text.size() * 4);
    ys.reserve(text.size() * 4);
    double pen = left;
    const double c = std::cos(angle), s = std::sin(angle);
    for (wchar_t ch : text) {
        const double advance = ch > 0x2E80 ? 3.5 : 2.1;
        const double corners[4][2] = {{pen, 0}, {pen + advance, 0}, {pen + advance, 3.5}, {pen, 3.5}};
        for (const auto& p : corners) {
            xs.push_back(p[0] * c - p[1] * s);
            ys.push_back(p[0] * s + p[1] * c);
        }
        pen += advance * 1.05;
    }
    const auto [minX, maxX] = std::minmax_element(xs.begin(), xs.end());
    const auto [minY, maxY] = std::minmax_element(ys.begin(), ys.end());
    return (*maxX - *minX) + 0.001 * (*maxY - *minY);
}

const std::wstring& DataKey() {
    static const std::wstring s_key = L"bench";
    return s_key;
}

long g_executed = 0;

class BenchData;

// Finds its element in the document, as a title's calculators do, lays out
// a name and a scale text and keeps the box width in the element's data.
class BenchCalculator final : public qim::QimCalculatorBase {
public:
    BenchCalculator(kest::IDocument* document, kest::RegenDataId input, kest::RegenDataId output, int slot)
        : QimCalculatorBase(document, output), m_input(input), m_slot(slot) {}
    void ReportInputDataIds(std::vector<kest::RegenDataId>& ids) const override { ids.push_back(m_input); }
    // As an element's setter does: the value, a change record, a mark of the data.
    void Execute() override {
        Compute();
        GetDocument()->RecordElementChange(kest::ElementId(GetRegenDataId().ObjectId));
        GetDocument()->GetRegenerator()->MarkRegenDataId(GetRegenDataId());
    }
    void Compute();
    std::wstring GetCalculatorName() const override { return L"BenchCalculator"; }
    kest::IElement* GetTargetElement() const override {
        return GetDocument()->GetElement(kest::ElementId(GetRegenDataId().ObjectId));
    }

private:
    kest::RegenDataId m_input;
    int m_slot;
};

class BenchData final : public qimtest::FakeComponent<kest::IExternalData> {
public:
    void UpdateForWeakParentDeletion(const std::set<kest::ElementId>&) override {}
    void ReportParents(kest::IElementParentReporter&) const override {}
    void GetCalculators(kest::ICalculatorCollection* calculators) const override {
        kest::IDocument* document = m_owner->GetDocument();
        const kest::ElementId id = m_owner->GetElementId();
        const kest::RegenDataId text = DataOf(id, "Text"), box = DataOf(id, "Box"), shape = DataOf(id, "Shape");
        Add(calculators, new BenchCalculator(document, SharedId(), text, 0));
        Add(calculators, new BenchCalculator(document, text, box, 1));
        Add(calculators, new BenchCalculator(document, box, shape, 2));
    }
    void ReportParameterDefinitions(std::vector<int>*) const override {}
    kest::OwnerPtr<kest::IParameter> GetNativeParameter(int) const override { return nullptr; }
    bool SetNativeParameter(const kest::IParameter*, std::wstring*) override { return false; }
    bool IsParameterModifiable(int) const override { return false; }
    void Report(const kest::ICopyContext&, kest::ICopyStrategyReporter&) const override {}
    void UpdateAfterCopy(const kest::ICopyContext&) override {}
    void UpdateForWeakParentCopied(const kest::IDocument*, const kest::IElement*,
                                   const kest::IElement*) const override {}
    bool ShouldBeCopiedTogether(const kest::ICopyContext&) const override { return false; }
    bool IsStrongParentsNeedCopied() const override { return false; }
    bool CanBeCopied(std::wstring*) const override { return false; }
    bool Transform(const kest::Matrix4d&) override { return false; }
    double& Result(int slot) { return m_results[slot]; }

private:
    static void Add(kest::ICalculatorCollection* calculators, BenchCalculator* calculator) {
        calculators->AddCalculator(kest::OwnerPtr<kest::ICalculator>(calculator), false);
    }
    double m_results[3] = {0, 0, 0};
};

void BenchCalculator::Compute() {
    kest::IElement* element = GetTargetElement();
    auto* data = static_cast<BenchData*>(element->GetExternalDataComponent()->GetExternalData(DataKey()));
    double& result = data->Result(m_slot);
    const std::wstring ratio = L"1:" + std::to_wstring(100 + m_slot);
    const double angle = 0.001 * (result > 1e6 ? 0.0 : result);
    result = LayOutText(L"一层平面图", 0.0, angle) + LayOutText(ratio, 20.0, angle);
    ++g_executed;
}

// The calculators handed out here, outside the engine, for timing their work alone.
class OwnCollection final : public kest::ICalculatorCollection {
public:
    void AddCalculator(kest::OwnerPtr<kest::ICalculator> calculator, bool) override {
        Calculators.push_back(std::move(calculator));
    }
    std::vector<kest::OwnerPtr<kest::ICalculator>> Calculators;
};

struct Model {
    explicit Model(int elements) : Document(kest::IDocument::Create(L"bench")) {
        for (int i = 0; i < elements; ++i) {
            auto* element = kest::IGenericElement::Create(Document.get(), L"e",
                                                          qim::BuiltInCategoryUniIdentities::BICU_DETAIL_LINE);
            element->GetExternalDataComponent()->SetExternalData(DataKey(),
                                                                 kest::OwnerPtr<kest::IExternalData>(new BenchData));
            Elements.push_back(element);
        }
        Edit(SharedId());  // builds the graph
    }
    void Edit(const kest::RegenDataId& id) {
        Document->GetRegenerator()->MarkRegenDataId(id);
        Document->Regenerate();
    }
    kest::OwnerPtr<kest::IDocument> Document;
    std::vector<kest::IElement*> Elements;
};

struct Measured {
    double RegenerationNs = 0;  // per run
    double EngineShare = 0;     // the engine's own time over the calculators' time
    double PerElementNs = 0;
};

std::map<std::string, std::map<int, Measured>> g_results;

// Editing the shared data: every element's three calculators run. Each
// iteration also times the calculators' own work (reporting their inputs,
// computing) done outside the engine; the rest of a run is the engine's.
void BM_EditShared(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Model model(n);
    OwnCollection own;
    for (kest::IElement* element : model.Elements)
        element->GetExternalDataComponent()->GetExternalData(DataKey())->GetCalculators(&own);
    std::vector<kest::RegenDataId> inputs;
    bench::EngineShareSamples samples;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        model.Edit(SharedId());
        const auto t1 = Clock::now();
        for (auto& calculator : own.Calculators) {
            inputs.clear();
            calculator->ReportInputDataIds(inputs);
            static_cast<BenchCalculator*>(calculator.get())->Compute();
        }
        state.SetIterationTime(samples.Add(t0, t1, Clock::now()));
    }
    Measured& m = g_results["EditShared"][n];
    m.EngineShare = samples.EngineShare();
    m.PerElementNs = samples.RunNs() / n;
    state.counters["engine_share"] = m.EngineShare;
    state.counters["ns_per_element"] = m.PerElementNs;
}
BENCHMARK(BM_EditShared)->Arg(100)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Editing one element's own data: only its later two calculators run.
void BM_EditOne(benchmark::State& state) {
    Model model(static_cast<int>(state.range(0)));
    const kest::RegenDataId text = DataOf(model.Elements[model.Elements.size() / 2]->GetElementId(), "Text");
    long before = g_executed;
    for (auto _ : state) {
        model.Edit(text);
    }
    state.counters["calculators_run"] = static_cast<double>(g_executed - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EditOne)->Arg(10)->Arg(10000)->Unit(benchmark::kNanosecond);

void Record(benchmark::State& state, const char* name, const std::vector<double>& times) {
    g_results[name][static_cast<int>(state.range(0))].RegenerationNs = Median(times);
}

// A mark that nothing reads, then a regeneration.
void BM_MarkNothingReads(benchmark::State& state) {
    Model model(static_cast<int>(state.range(0)));
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        model.Edit(UnreadId());
        times.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
    }
    Record(state, "MarkNothingReads", times);
}
BENCHMARK(BM_MarkNothingReads)->Arg(10)->Arg(10000)->Unit(benchmark::kNanosecond);

// A regeneration with nothing marked.
void BM_NothingMarked(benchmark::State& state) {
    Model model(static_cast<int>(state.range(0)));
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        model.Document->Regenerate();
        times.push_back(std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
    }
    Record(state, "NothingMarked", times);
}
BENCHMARK(BM_NothingMarked)->Arg(10)->Arg(10000)->Unit(benchmark::kNanosecond);

void PrintRatios() {
    auto& shared = g_results["EditShared"];
    std::printf("\nRegeneration ratios\n");
    for (const auto& [n, m] : shared)
        std::printf("  edit shared, N=%5d: engine's own time / calculators' time = %.3f (%.0f ns per element)\n", n,
                    m.EngineShare, m.PerElementNs);
    if (shared.count(100) && shared.count(10000))
        std::printf("  time per element N=10000 / N=100 = %.3f\n",
                    shared[10000].PerElementNs / shared[100].PerElementNs);
    for (const char* name : {"MarkNothingReads", "NothingMarked"}) {
        auto& r = g_results[name];
        if (r.count(10) && r.count(10000))
            std::printf("  %s: N=10000 / N=10 = %.3f (%.0f ns, %.0f ns)\n", name,
                        r[10000].RegenerationNs / r[10].RegenerationNs, r[10].RegenerationNs, r[10000].RegenerationNs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintRatios();
    return 0;
}
