// Sheet documents of 1k, 10k and 100k elements (and 1M when asked): what open, list, render,
// one edit with its regeneration, save and teardown cost per element, and
// the ratios between them measured in the same run, so that a step that
// grows faster than the document shows as a number that grows with it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "FrameBlock.h"
#include "OpenFootprint.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutFrame.h"
#include "SheetDocument.h"
#include "kest/DocumentFile.h"
#include "kest/DrawingLayout.h"
#include "kest/Element.h"
#include "kest/ElementParameters.h"
#include "kest/ModelView.h"
#include "kest/Parameter.h"
#include "kest/ParameterPanel.h"
#include "kest/SheetDrawings.h"
#include "kest/SvgDrawing.h"

namespace {

using Clock = std::chrono::steady_clock;

// The process id keeps two runs at the same time out of each other's files. Only the name is made
// here; SizedDocument creates the directory and main removes it.
const std::string kFolder =
    (std::filesystem::temp_directory_path() / ("qim-scaling-" + std::to_string(::getpid()))).string();

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The built document of each size and the file it was saved to.
struct Sized {
    bench::SheetDocument Built;
    std::string Path;
    // Time of the single build in SizedDocument, which BM_Goals reports per element; it is not a
    // best of several rounds.
    double BuildSeconds = 0;
    // The divisor for the "over stored" ratios in HeapCounters.
    size_t FileBytes = 0;
};

// Builds and saves the document of a size on the first request and returns the same entry
// afterwards, so whichever benchmark asks first pays for it, outside its timed loop. References
// handed out stay valid because a std::map does not move its entries when others are added. The
// entries live until the process ends.
Sized& SizedDocument(int elements) {
    static std::map<int, Sized> s_documents;
    auto it = s_documents.find(elements);
    if (it != s_documents.end()) return it->second;
    // The entry is in the map before it is filled; a failure below aborts the process, so no later
    // call can find it half done.
    Sized& sized = s_documents[elements];
    std::filesystem::create_directories(kFolder);
    const Clock::time_point start = Clock::now();
    sized.Built = bench::BuildSheetDocument(elements);
    sized.BuildSeconds = Seconds(start, Clock::now());
    if (!sized.Built.Document) std::abort();
    sized.Path = kFolder + "/sheets-" + std::to_string(elements) + ".qimdoc";
    // The save starts with no file at the path, so FileBytes is the size of one fresh save.
    std::filesystem::remove(sized.Path);
    if (!kest::DocumentFile::Save(sized.Built.Document.get(), sized.Path).Succeeded) std::abort();
    sized.FileBytes = std::filesystem::file_size(sized.Path);
    return sized;
}

// A failed open aborts, so callers need no check of their own.
kest::OwnerPtr<kest::IDocument> Open(const std::string& path) {
    kest::DocumentFileResult opened = kest::DocumentFile::Open(path);
    if (!opened.Succeeded) std::abort();
    // The explicit move is needed because Document is a member of a local, which a return
    // statement does not move by itself.
    return std::move(opened.Document);
}

size_t Elements(const kest::IDocument* document) { return document->GetAllElements().size(); }

// An iteration-invariant rate is elements times iterations over time, and kInvert turns it into
// seconds per element. With 990 elements and 9.9 ms an iteration it shows 10 microseconds, a
// figure that stays level across the sizes when the cost is linear.
void PerElement(benchmark::State& state, size_t elements) {
    state.counters["per_element"] = benchmark::Counter(
        static_cast<double>(elements), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// What the list command reads: each sheet's frame and its viewports' parameters and views.
size_t Register(kest::IDocument* document) {
    // Adds up the lengths of what was read, so that the reading has a result the benchmark can
    // pass to DoNotOptimize.
    size_t cells = 0;
    kest::IDrawingLayoutManager* sheets = kest::IDrawingLayoutManager::Get(document, nullptr);
    for (const kest::IDrawingLayout* sheet : sheets->GetAllDrawingLayouts()) {
        const kest::IInstance* frame = qimsheet::FindFrame(document, sheet->GetOwnerElement()->GetElementId());
        // A sheet without a frame adds nothing here, and its viewports are still read.
        const qim::IDrawingLayoutFrame* data = frame ? qim::IDrawingLayoutFrame::Get(frame) : nullptr;
        if (data) cells += data->GetLayoutCode().size() + qimsheet::FrameNumber(frame).size();
        for (const kest::IDrawingViewport* viewport : sheet->GetViewports()) {
            const kest::IElementParameters* parameters = viewport->GetOwnerElement()->GetElementParameters();
            auto code = parameters->GetParameterByUid(GetParamDef_ViewportCodeBuiltInParameter()->GetUid());
            auto shown = parameters->GetParameterByUid(GetParamDef_ViewportTitleVisibleBuiltInParameter()->GetUid());
            const auto* view = kest::ObjectCast<kest::IModelView>(document->GetElement(viewport->GetModelViewId()));
            // A missing parameter or view counts as zero; for the visibility parameter its
            // presence is counted, not its value.
            cells +=
                (code ? code->GetValueAsString().size() : 0) + (shown ? 1 : 0) + (view ? view->GetName().size() : 0);
        }
    }
    return cells;
}

// Each picture is dropped once its length is added, so the sheets' SVG texts are not all held at
// once.
size_t RenderAll(kest::IDocument* document) {
    size_t bytes = 0;
    for (const kest::IDrawingLayout* sheet :
         kest::IDrawingLayoutManager::Get(document, nullptr)->GetAllDrawingLayouts())
        bytes += kest::SvgDrawing::DrawSheet(sheet).size();
    return bytes;
}

// The title's name edited through the panel, and the regeneration that follows.
void EditTitleName(kest::IDocument* document, const kest::ElementId& title, int round) {
    kest::ParameterPanel panel(document->GetElement(title));
    kest::ParameterPanelEntry entry;
    if (!panel.FindEntry(L"标题名称", entry)) std::abort();
    // The round number makes the new name differ from one call to the next.
    if (!panel.Edit(entry.ParameterId, L"改名" + std::to_wstring(round)).Succeeded) std::abort();
    document->Regenerate();
}

// The reported time is the one given to SetIterationTime, which covers the build with its
// regeneration but neither the element count nor the release of the document.
void BM_Build(benchmark::State& state) {
    const int elements = static_cast<int>(state.range(0));
    double seconds = 0;
    size_t built = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        bench::SheetDocument document = bench::BuildSheetDocument(elements);
        seconds = Seconds(start, Clock::now());
        built = Elements(document.Document.get());
        state.PauseTiming();
        document.Document.reset();
        state.ResumeTiming();
        state.SetIterationTime(seconds);
    }
    PerElement(state, built);
}

// Saves to a file of its own, so the saved document that the other benchmarks open is left as it
// was.
void BM_Save(benchmark::State& state) {
    Sized& sized = SizedDocument(static_cast<int>(state.range(0)));
    const std::string path = kFolder + "/save.qimdoc";
    for (auto _ : state) {
        state.PauseTiming();
        // Removed with the clock paused, so each iteration writes a new file instead of replacing
        // the previous one.
        std::filesystem::remove(path);
        state.ResumeTiming();
        if (!kest::DocumentFile::Save(sized.Built.Document.get(), path).Succeeded) std::abort();
    }
    PerElement(state, Elements(sized.Built.Document.get()));
}

void BM_Open(benchmark::State& state) {
    Sized& sized = SizedDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        kest::OwnerPtr<kest::IDocument> document = Open(sized.Path);
        state.PauseTiming();
        // Released by hand while the clock is paused; left to the end of the scope, the teardown
        // would fall after ResumeTiming and count as opening time.
        document.reset();
        state.ResumeTiming();
    }
    PerElement(state, Elements(sized.Built.Document.get()));
}

// The reverse of BM_Open: the open is paused and only the release is timed. The element count
// comes from the built document, as the opened ones are gone by then.
void BM_Teardown(benchmark::State& state) {
    Sized& sized = SizedDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        kest::OwnerPtr<kest::IDocument> document = Open(sized.Path);
        state.ResumeTiming();
        document.reset();
    }
    PerElement(state, Elements(sized.Built.Document.get()));
}

void BM_List(benchmark::State& state) {
    Sized& sized = SizedDocument(static_cast<int>(state.range(0)));
    // Opened once before the loop, so the iterations all read the same document and the open is
    // not part of the time.
    kest::OwnerPtr<kest::IDocument> document = Open(sized.Path);
    for (auto _ : state) benchmark::DoNotOptimize(Register(document.get()));
    PerElement(state, Elements(document.get()));
}

void BM_Render(benchmark::State& state) {
    Sized& sized = SizedDocument(static_cast<int>(state.range(0)));
    kest::OwnerPtr<kest::IDocument> document = Open(sized.Path);
    for (auto _ : state) benchmark::DoNotOptimize(RenderAll(document.get()));
    PerElement(state, Elements(document.get()));
}

// One edit and its regeneration, the first after an open.
void BM_SetTitleName(benchmark::State& state) {
    Sized& sized = SizedDocument(static_cast<int>(state.range(0)));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kest::OwnerPtr<kest::IDocument> document = Open(sized.Path);
        state.ResumeTiming();
        // FirstTitle was taken from the document built in memory, so this relies on element ids
        // surviving the save and the open.
        EditTitleName(document.get(), sized.Built.FirstTitle, ++round);
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
    PerElement(state, Elements(sized.Built.Document.get()));
}

// Deleting one sheet with its viewports, titles and frame, once the document
// has answered who depends on what (as the first edit after an open makes it).
void BM_DeleteSheet(benchmark::State& state) {
    // No per-element counter is set: an iteration deletes one sheet whatever the size, so the
    // times of the sizes can be compared directly.
    Sized& sized = SizedDocument(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        kest::OwnerPtr<kest::IDocument> document = Open(sized.Path);
        const kest::ElementId sheet = kest::IDrawingLayoutManager::Get(document.get(), nullptr)
                                          ->GetAllDrawingLayouts()
                                          .front()
                                          ->GetOwnerElement()
                                          ->GetElementId();
        // Asked while the clock is paused, so the cost of this first answer stays out of the
        // deletion's time.
        benchmark::DoNotOptimize(document->GetElementsDependingOn(sheet));
        state.ResumeTiming();
        if (!document->DeleteElement(sheet)) std::abort();
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}

// What the opened document holds, over the bytes of its file and per element:
// the allocator's blocks, what it took from the system, and the resident set
// as the kernel counts it.
void HeapCounters(benchmark::State& state, const Sized& sized, double n) {
    // The footprint is taken in another process, since this one also holds the built documents
    // that SizedDocument keeps, and they would swell the figures.
    const bench::Footprint opened = bench::OpenFootprintInFreshProcess(sized.Path);
    const auto stored = static_cast<double>(sized.FileBytes);
    state.SetLabel(bench::AllocatorName());
    state.counters["heap_over_stored"] = static_cast<double>(opened.Allocated) / stored;
    state.counters["heap_bytes_per_element"] = static_cast<double>(opened.Allocated) / n;
    state.counters["committed_over_stored"] = static_cast<double>(opened.Committed) / stored;
    state.counters["resident_over_stored"] = static_cast<double>(opened.Resident) / stored;
    state.counters["stored_bytes_per_element"] = stored / n;
}

// Takes the smallest time because disturbance from the rest of the machine only adds to it. The
// callback returns its own seconds and can therefore do untimed setup; it runs at least once, even
// when rounds is below 1.
double BestOf(int rounds, const std::function<double()>& timed) {
    double best = timed();
    for (int i = 1; i < rounds; ++i) best = std::min(best, timed());
    return best;
}

// The goals as ratios of times taken in this run, the best of a few rounds each.
void BM_Goals(benchmark::State& state) {
    const int elements = static_cast<int>(state.range(0));
    Sized& sized = SizedDocument(elements);
    // From 100000 elements on, two rounds instead of five keep the run short.
    const int rounds = elements >= 100000 ? 2 : 5;
    double open = 0, list = 0, render = 0, set = 0, setCommand = 0, teardown = 0, sheetDraw = 0, sheetWrite = 0;
    for (auto _ : state) {
        // The teardown too is the best of its rounds, not the last one's.
        teardown = std::numeric_limits<double>::max();
        // One callback measures two things: it returns the opening time and lowers teardown as a
        // side effect, which is why teardown starts at the largest double.
        open = BestOf(rounds, [&] {
            const Clock::time_point start = Clock::now();
            kest::OwnerPtr<kest::IDocument> document = Open(sized.Path);
            const Clock::time_point opened = Clock::now();
            document.reset();
            teardown = std::min(teardown, Seconds(opened, Clock::now()));
            return Seconds(start, opened);
        });
        // This one document serves the listing, both renderings and the write below; first points
        // into it, so it must stay open until they are done.
        kest::OwnerPtr<kest::IDocument> document = Open(sized.Path);
        list = BestOf(rounds, [&] {
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(Register(document.get()));
            return Seconds(start, Clock::now());
        });
        render = BestOf(rounds, [&] {
            const Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(RenderAll(document.get()));
            return Seconds(start, Clock::now());
        });
        const kest::IDrawingLayout* first =
            kest::IDrawingLayoutManager::Get(document.get(), nullptr)->GetAllDrawingLayouts().front();
        // Declared outside the callbacks because the write rounds reuse the picture left by the
        // last draw round.
        std::string svg;
        sheetDraw = BestOf(rounds, [&] {
            const Clock::time_point start = Clock::now();
            svg = kest::SvgDrawing::DrawSheet(first);
            return Seconds(start, Clock::now());
        });
        sheetWrite = BestOf(rounds, [&] {
            const Clock::time_point start = Clock::now();
            std::ofstream out(kFolder + "/sheet.svg", std::ios::binary | std::ios::trunc);
            out << svg;
            // Closing inside the timed stretch makes the flush of the stream's buffer part of the
            // writing time.
            out.close();
            return Seconds(start, Clock::now());
        });
        // Released before the edit rounds, which open documents of their own.
        document.reset();
        // Shared by both edit measurements, so with five rounds the first uses 1 to 5 and the
        // second 6 to 10.
        int round = 0;
        // Only the edit and its regeneration are timed. The seconds are computed before edited is
        // destroyed, so its teardown is not in them either.
        set = BestOf(rounds, [&] {
            kest::OwnerPtr<kest::IDocument> edited = Open(sized.Path);
            const Clock::time_point start = Clock::now();
            EditTitleName(edited.get(), sized.Built.FirstTitle, ++round);
            return Seconds(start, Clock::now());
        });
        // The set command: open, edit, regeneration, save in place, on a copy of the file.
        const std::string copy = kFolder + "/set.qimdoc";
        setCommand = BestOf(rounds, [&] {
            // A fresh copy each round, made before the clock starts, so every round edits the same
            // content and the file at sized.Path is never changed.
            std::filesystem::copy_file(sized.Path, copy, std::filesystem::copy_options::overwrite_existing);
            const Clock::time_point start = Clock::now();
            kest::OwnerPtr<kest::IDocument> edited = Open(copy);
            EditTitleName(edited.get(), sized.Built.FirstTitle, ++round);
            if (!kest::DocumentFile::Save(edited.get(), copy).Succeeded) std::abort();
            return Seconds(start, Clock::now());
        });
    }
    const double n = static_cast<double>(Elements(sized.Built.Document.get()));
    state.counters["build_us_per_element"] = sized.BuildSeconds / n * 1e6;
    state.counters["open_us_per_element"] = open / n * 1e6;
    state.counters["render_us_per_element"] = render / n * 1e6;
    // Shows how much listing adds to an open: 2 s to open and 0.1 s to list give 1.05, and a value
    // near 1 means the listing hardly counts.
    state.counters["list_plus_open_over_open"] = (open + list) / open;
    state.counters["edit_plus_open_over_open"] = (open + set) / open;
    state.counters["set_command_over_open"] = setCommand / open;
    state.counters["set_us_per_element"] = set / n * 1e6;
    state.counters["list_us_per_element"] = list / n * 1e6;
    state.counters["teardown_over_open"] = teardown / open;
    // Both times concern the first sheet only: drawing its SVG text over writing that text to a
    // file.
    state.counters["sheet_draw_over_write"] = sheetDraw / sheetWrite;
    HeapCounters(state, sized, n);
}

// A vector of pointers does not convert to a vector of const pointers, so the elements are copied
// over as a range. The document keeps ownership and must outlive the result.
std::vector<const kest::IDrawingLayout*> SheetsOf(kest::IDocument* document) {
    const std::vector<kest::IDrawingLayout*> sheets =
        kest::IDrawingLayoutManager::Get(document, nullptr)->GetAllDrawingLayouts();
    return {sheets.begin(), sheets.end()};
}

// All the sheets drawn on 1, 2, 4 and 8 threads: the speed-up over one
// thread, the best of three rounds each; the pictures must not change.
void BM_RenderThreads(benchmark::State& state) {
    Sized& sized = SizedDocument(static_cast<int>(state.range(0)));
    kest::OwnerPtr<kest::IDocument> document = Open(sized.Path);
    const std::vector<const kest::IDrawingLayout*> sheets = SheetsOf(document.get());
    // The reference pictures, drawn on one thread, that each later result is compared with.
    const std::vector<std::string> alone = kest::DrawSheets(sheets, 1);
    std::map<unsigned, double> best;
    for (auto _ : state) {
        // One thread is in the list because best[1] is the numerator of the speed-ups below.
        for (unsigned jobs : {1u, 2u, 4u, 8u}) {
            best[jobs] = BestOf(3, [&] {
                const Clock::time_point start = Clock::now();
                const std::vector<std::string> drawn = kest::DrawSheets(sheets, jobs);
                const double seconds = Seconds(start, Clock::now());
                // Compared after the clock is read. The comparison goes position by position, so
                // the pictures must also come back in the order of the sheets.
                if (drawn != alone) std::abort();
                return seconds;
            });
        }
    }
    // Printed beside the speed-ups to judge them by; the standard library may return 0 when the
    // number is not known.
    state.counters["hardware_threads"] = std::thread::hardware_concurrency();
    state.counters["ms_1_thread"] = best[1] * 1e3;
    state.counters["ms_8_threads"] = best[8] * 1e3;
    // If one thread takes 800 ms and four take 250 ms, speedup_4 is 3.2.
    for (unsigned jobs : {2u, 4u, 8u}) state.counters["speedup_" + std::to_string(jobs)] = best[1] / best[jobs];
}

// QIM_SCALING_MILLION=1 adds a document of a million elements: some minutes
// and about 6 GB of memory, so not by default.
bool WithMillion() {
    // getenv returns null when the variable is unset, so that is tested before the string is made;
    // a value other than exactly "1" leaves the large size out.
    const char* wanted = std::getenv("QIM_SCALING_MILLION");
    return wanted && std::string(wanted) == "1";
}

// Handed to Apply by the registrations below; each Arg becomes the state.range(0) that a benchmark
// reads as its element count.
void Sizes(benchmark::internal::Benchmark* b) {
    for (int64_t elements : {1000, 10000, 100000}) b->Arg(elements);
    if (WithMillion()) b->Arg(1000000);
    b->Unit(benchmark::kMillisecond);
}

// Manual time goes with the SetIterationTime call in BM_Build, and the fixed count stops the
// library from repeating a long build to reach its minimum time.
BENCHMARK(BM_Build)->Apply(Sizes)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Save)->Apply(Sizes);
BENCHMARK(BM_Open)->Apply(Sizes);
BENCHMARK(BM_Teardown)->Apply(Sizes);
BENCHMARK(BM_List)->Apply(Sizes);
BENCHMARK(BM_Render)->Apply(Sizes);
BENCHMARK(BM_SetTitleName)->Apply(Sizes);
BENCHMARK(BM_DeleteSheet)->Apply(Sizes)->Iterations(3);
// One iteration is enough, as BM_Goals repeats its measurements itself through BestOf.
BENCHMARK(BM_Goals)->Apply(Sizes)->Iterations(1);
BENCHMARK(BM_RenderThreads)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    int status = 0;
    // Comes before the benchmark library sees the arguments: when this call reports that it
    // handled the run, the process ends with its status and no benchmark starts.
    if (bench::RunOpenFootprint(argc, argv, status)) return status;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Takes away the saved documents of all sizes together with the scratch files of the save, set
    // and sheet measurements.
    std::filesystem::remove_all(kFolder);
    return 0;
}
