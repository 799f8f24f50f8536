// Publishing sheet sets: a document of 200 sheets and 20 documents of 10
// sheets, published as SVG, DXF and PDF with 1, 2, 4 and 8 jobs (the "speedup"
// counter is the time of one job over this one's), and per sheet the time
// to draw and write a sheet against writing the same bytes alone, the I/O
// limit (the "over_io" counter), and drawn alone.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "FrameBlock.h"
#include "PaperSize.h"
#include "Publish.h"
#include "QimDrawingLayoutFrame.h"
#include "QimDrawingLayoutUtils.h"
#include "QimDrawingLayoutVisibilityFilter.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "SheetPictures.h"
#include "kest/Document.h"
#include "kest/DocumentFile.h"
#include "kest/DrawingLayout.h"
#include "kest/GenericElement.h"
#include "kest/ModelView.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace {

namespace fs = std::filesystem;

// Per process: benchmarks of other checkouts may run at the same time.
const fs::path kFolder = fs::temp_directory_path() / ("qim-publish-bench-" + std::to_string(::getpid()));

// A sheet as the demonstration makes one: A1 paper, two plan views with their
// titles, the frame with its title block.
bool AddSheet(kest::IDocument* document, kest::IDrawingLayoutManager* manager, const kest::ElementId& frameType,
              int number) {
    // Sheet number 3 is named 建施-3; the frame below gets the same name as its layout name.
    const std::wstring name = L"建施-" + std::to_wstring(number);
    kest::IDrawingLayout* sheet = manager->CreateDrawingLayout(name, nullptr);
    if (!sheet) return false;
    qimdraw::PaperSize paper;
    qimdraw::FindPaper("A1", false, paper);
    sheet->SetPaperSize(paper.Width, paper.Height);
    sheet->GetModelView()->SetElementVisibilityFilter(
        kest::OwnerPtr<kest::IElementVisibilityFilter>(new qim::DrawingLayoutVisibilityFilter()));
    // The sheet number and the view index together keep view names distinct within a document:
    // sheet 3 gets 3-0层平面图 and 3-1层平面图. The two viewports differ only in X, at 80 and 460.
    for (int v = 0; v < 2; ++v) {
        kest::IModelView* view = kest::IModelView::Create(
            document, std::to_wstring(number) + L"-" + std::to_wstring(v) + L"层平面图", L"PlanViewType", 0.01);
        if (!view) return false;
        view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {24000, 15000, 0}));
        kest::IDrawingViewport* viewport = qim::DrawingLayoutUtils::CreateViewPort(
            sheet->GetModelView(), view->GetElementId(), {80.0 + 380.0 * v, 230, 0}, nullptr);
        if (!viewport) return false;
        qim::ViewportTitleInput input;
        input.Document = document;
        input.ViewportId = viewport->GetOwnerElement()->GetElementId();
        input.ModelView = sheet->GetModelView();
        qim::DrawingLayoutUtils::GetPresetParameters(document, input);
        if (!qim::ViewportTitle::Create(input)) return false;
    }
    qim::DrawingLayoutFrameInput frame;
    frame.Document = document;
    frame.InstanceTypeId = frameType;
    frame.AssociatedPlaneId = sheet->GetModelViewId();
    frame.CategoryUid = qim::BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME;
    const kest::Box3d border = qimdraw::FrameBorder(paper.Width, paper.Height);
    // The frame is placed at the border corner with the largest X and the smallest Y, so a border
    // from (25, 10) to (831, 584) would put it at (831, 10).
    frame.Position = {border.GetMaxPoint().X(), border.GetMinPoint().Y(), 0};
    frame.LayoutId = sheet->GetOwnerElement()->GetElementId();
    frame.LayoutName = name;
    // The code is generated from LayoutId, which therefore has to be filled in first.
    frame.LayoutCode = qim::DrawingLayoutUtils::GenLayoutCode(document, frame.LayoutId);
    qim::IDrawingLayoutFrame* created = qim::IDrawingLayoutFrame::Create(&frame);
    auto* instance =
        created ? kest::ObjectCast<kest::IInstance>(document->GetElement(created->GetElementId())) : nullptr;
    // A failed creation or cast leaves `instance` null and ends here with false; otherwise the
    // number is set before the title block is drawn.
    return instance && qimsheet::SetFrameNumber(instance, std::to_wstring(number)) &&
           qimsheet::DrawTitleBlock(instance);
}

// Builds a document in memory, saves it under kFolder and returns its path. The folder must exist
// already, which Documents sees to. Any failure aborts the whole program, since times taken on an
// incomplete document would mean nothing.
std::string SaveDocument(const std::string& name, int sheets) {
    kest::OwnerPtr<kest::IDocument> document = kest::IDocument::Create(L"bench");
    qim::IViewportTitleType::Create(document.get(), L"视口标题类型");
    kest::IInstanceType* frameType = kest::IInstanceType::Create(
        document.get(), L"图框", qim::BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME);
    kest::IDrawingLayoutManager* manager = kest::IDrawingLayoutManager::Get(document.get(), nullptr);
    // Sheets count from 1. The null checks come first in the condition, so frameType is
    // dereferenced only once it is known to exist.
    for (int i = 1; i <= sheets; ++i)
        if (!frameType || !manager || !AddSheet(document.get(), manager, frameType->GetElementId(), i)) std::abort();
    // One regeneration covers all the sheets and has to come before the save, so that the file
    // holds the regenerated state.
    document->Regenerate();
    const std::string path = (kFolder / (name + ".qimdoc")).string();
    if (!kest::DocumentFile::Save(document.get(), path).Succeeded) std::abort();
    return path;
}

// These values are the benchmark arguments and also the keys of the maps below that carry results
// from one benchmark to another.
enum Set : int64_t { kOneLarge = 0, kTwentySmall = 1 };
enum Format : int64_t { kSvg = 0, kDxf = 1, kPdf = 2 };
const char* FormatName(int64_t format) { return format == kPdf ? "pdf" : format == kDxf ? "dxf" : "svg"; }

// The first call builds both sets, whichever one is asked for, and later calls return the same
// lists. Both sets hold 200 sheets (1 x 200 and 20 x 10), which is what makes their times
// comparable and what the constant 200 in the benchmarks rests on.
const std::vector<std::string>& Documents(int64_t set) {
    static const std::vector<std::string> s_large = [] {
        fs::create_directories(kFolder);
        return std::vector<std::string>{SaveDocument("large", 200)};
    }();
    static const std::vector<std::string> s_small = [] {
        fs::create_directories(kFolder);
        std::vector<std::string> files;
        files.reserve(20);
        for (int i = 0; i < 20; ++i) files.push_back(SaveDocument("small-" + std::to_string(i), 10));
        return files;
    }();
    return set == kOneLarge ? s_large : s_small;
}

// Seconds per run of one job, by set and format: the speed-ups' base.
std::map<std::pair<int64_t, int64_t>, double>& OneJob() {
    // Filled by the one-job runs of BM_Publish and read by the runs with more jobs, so it has to
    // outlive a single benchmark call.
    static std::map<std::pair<int64_t, int64_t>, double> s_times;
    return s_times;
}

// Publishes one set in one format with a given number of jobs. It keeps its own clock beside the
// library's because the speed-up needs the seconds per run inside the function. With 8 s for one
// job and 2.5 s for four, the counter shows 3.2; for one job it is 1.
void BM_Publish(benchmark::State& state) {
    const int64_t set = state.range(0);
    const int64_t format = state.range(1);
    const int jobs = static_cast<int>(state.range(2));
    qimsheet::PublishRequest request;
    // Asked for ahead of the loop, so building the documents on first use stays out of the
    // measured time.
    request.Files = Documents(set);
    request.Out = (kFolder / "out").string();
    request.Format = FormatName(format);
    request.Jobs = jobs;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const qimsheet::PublishedDocument& done : qimsheet::Publish(request))
            if (!done.Succeeded) state.SkipWithError(done.Error.c_str());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perRun = seconds / static_cast<double>(state.iterations());
    if (jobs == 1) OneJob()[{set, format}] = perRun;
    // When a filter leaves out the one-job run there is no base, and the counter is simply
    // missing.
    const auto base = OneJob().find({set, format});
    if (base != OneJob().end()) state.counters["speedup"] = base->second / perRun;
    state.counters["cores"] = std::thread::hardware_concurrency();
    state.counters["sheets"] = 200;
    state.SetLabel(std::string(set == kOneLarge ? "1x200 sheets " : "20x10 sheets ") + FormatName(format));
}
// ArgsProduct steps its first list fastest and its last slowest, so all six one-job runs come
// before any run with more jobs and the bases are ready in time. Real time is used because the
// main thread's CPU time would not show work done on other threads.
BENCHMARK(BM_Publish)
    ->ArgsProduct({{kOneLarge, kTwentySmall}, {kSvg, kDxf, kPdf}, {1, 2, 4, 8}})
    ->ArgNames({"set", "format", "jobs"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

// The large document's sheets, drawn once, to write again (a PDF set is one file).
const std::vector<qimsheet::PictureFile>& Drawn(int64_t format) {
    static std::map<int64_t, std::vector<qimsheet::PictureFile>> s_drawn;
    // References into a std::map stay valid when other keys are added, so a list returned for one
    // format survives the drawing of the next. An empty list means the format has not been drawn
    // yet.
    std::vector<qimsheet::PictureFile>& pictures = s_drawn[format];
    if (!pictures.empty()) return pictures;
    const kest::DocumentFileResult opened = kest::DocumentFile::Open(Documents(kOneLarge).front());
    std::string reason;
    // The document is drawn only if it opened, as the second operand is skipped otherwise.
    if (!opened.Succeeded ||
        !qimsheet::DrawDocumentPictures(opened.Document.get(), "large", FormatName(format), pictures, reason))
        std::abort();
    return pictures;
}

// Seconds per sheet by format, left by BM_WriteSheetBytes for BM_PublishPerSheet. The format alone
// is enough as a key because both work on the large document.
std::map<int64_t, double>& IoLimit() {
    static std::map<int64_t, double> s_perSheet;
    return s_perSheet;
}

// The I/O limit: the same bytes written as publish writes them (a new file
// each, synced, renamed over the name).
void BM_WriteSheetBytes(benchmark::State& state) {
    // Drawn before the loop, so that only the writing is timed.
    const std::vector<qimsheet::PictureFile>& pictures = Drawn(state.range(0));
    const std::string folder = (kFolder / "bytes").string();
    std::string error;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!qimsheet::WritePictureFilesQuietly(folder, pictures, error)) state.SkipWithError(error.c_str());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // A run of 0.5 s over 200 sheets gives 0.0025 s, shown as 2500 us_per_sheet. PDF is divided by
    // 200 as well, though its set is one file.
    const double perSheet = seconds / static_cast<double>(state.iterations()) / 200.0;
    IoLimit()[state.range(0)] = perSheet;
    state.counters["us_per_sheet"] = perSheet * 1e6;
    uint64_t bytes = 0;
    // The Svg member is counted for DXF and PDF too, whatever its name says.
    for (const auto& picture : pictures) bytes += picture.Svg.size();
    state.counters["bytes_per_sheet"] = static_cast<double>(bytes) / 200.0;
    state.SetLabel(FormatName(state.range(0)));
}
BENCHMARK(BM_WriteSheetBytes)
    ->Arg(kSvg)
    ->Arg(kDxf)
    ->Arg(kPdf)
    ->ArgName("format")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A sheet published: the document opened, its sheets drawn and written, one job.
void BM_PublishPerSheet(benchmark::State& state) {
    // Jobs is not set here, so the one-job figure rests on the default in PublishRequest.
    qimsheet::PublishRequest request;
    request.Files = Documents(kOneLarge);
    request.Out = (kFolder / "per-sheet").string();
    request.Format = FormatName(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const qimsheet::PublishedDocument& done : qimsheet::Publish(request))
            if (!done.Succeeded) state.SkipWithError(done.Error.c_str());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perSheet = seconds / static_cast<double>(state.iterations()) / 200.0;
    state.counters["us_per_sheet"] = perSheet * 1e6;
    // Present only if BM_WriteSheetBytes has run for this format, which its earlier registration
    // arranges unless a filter drops it. A sheet that takes 6 ms to publish and 2 ms to write
    // gives 3.
    const auto limit = IoLimit().find(state.range(0));
    if (limit != IoLimit().end()) state.counters["over_io"] = perSheet / limit->second;
    state.SetLabel(FormatName(state.range(0)));
}
BENCHMARK(BM_PublishPerSheet)
    ->Arg(kSvg)
    ->Arg(kDxf)
    ->Arg(kPdf)
    ->ArgName("format")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The large document opened and closed, without and with read-ahead (as
// publish opens it): the part of publishing it that no second job shares.
void BM_OpenLarge(benchmark::State& state) {
    const auto readAhead = state.range(0) ? kest::DocumentFile::ReadAhead::On : kest::DocumentFile::ReadAhead::Off;
    for (auto _ : state) {
        // The result lives for one iteration only, so closing the document falls inside the
        // measured time as well.
        kest::DocumentFileResult opened = kest::DocumentFile::Open(Documents(kOneLarge).front(), readAhead);
        if (!opened.Succeeded) return state.SkipWithError("cannot open the large document");
        benchmark::DoNotOptimize(opened.Document.get());
    }
}
BENCHMARK(BM_OpenLarge)->ArgName("read_ahead")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A sheet drawn without writing: what publish adds to the I/O.
void BM_DrawPerSheet(benchmark::State& state) {
    // Opened once outside the loop, which leaves opening out of the time and draws the same
    // document in each iteration.
    const kest::DocumentFileResult opened = kest::DocumentFile::Open(Documents(kOneLarge).front());
    if (!opened.Succeeded) return state.SkipWithError("cannot open the large document");
    std::string reason;
    for (auto _ : state) {
        // A fresh list for each iteration, so its allocation and release are part of the cost.
        std::vector<qimsheet::PictureFile> pictures;
        if (!qimsheet::DrawDocumentPictures(opened.Document.get(), "large", FormatName(state.range(0)), pictures,
                                            reason))
            state.SkipWithError(reason.c_str());
        benchmark::DoNotOptimize(pictures.data());
    }
    // Makes the library's items per second read as sheets per second.
    state.SetItemsProcessed(state.iterations() * 200);
    state.SetLabel(FormatName(state.range(0)));
}
BENCHMARK(BM_DrawPerSheet)
    ->Arg(kSvg)
    ->Arg(kDxf)
    ->Arg(kPdf)
    ->ArgName("format")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The large document's sheets drawn on `jobs` threads, nothing written: how
// far drawing alone scales (the "speedup" counter against one thread).
void BM_DrawOnThreads(benchmark::State& state) {
    // Opened once and kept for all runs of this benchmark; the threads of a run draw from this one
    // document at the same time.
    static const kest::DocumentFileResult s_opened = kest::DocumentFile::Open(Documents(kOneLarge).front());
    static std::map<int64_t, double> s_oneThread;
    if (!s_opened.Succeeded) return state.SkipWithError("cannot open the large document");
    const std::string format = FormatName(state.range(0));
    const auto jobs = static_cast<unsigned>(state.range(1));
    std::vector<qimsheet::SheetPicture> sheets;
    std::string reason;
    // Listing the sheets happens once per call and is not timed; the threads only read the list.
    if (!qimsheet::ListSheetPictures(s_opened.Document.get(), format, sheets, reason))
        return state.SkipWithError(reason.c_str());
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The next sheet not yet claimed, started afresh for each iteration. Handing out sheets
        // one by one lets a thread that got quick ones take more.
        std::atomic<size_t> next{0};
        const auto draw = [&] {
            // The increment returns the old value, so no two threads get the same index. Each
            // thread stops at its first index past the end: with 200 sheets and 4 threads the
            // counter finishes at 204.
            for (size_t i = next++; i < sheets.size(); i = next++)
                benchmark::DoNotOptimize(qimsheet::DrawSheetPicture(sheets[i], format).size());
        };
        std::vector<std::thread> threads;
        // The calling thread draws too, so 4 jobs start 3 threads and 1 job starts none.
        for (unsigned j = 1; j < jobs; ++j) threads.emplace_back(draw);
        draw();
        // The threads hold references to `next` and `sheets`, and destroying a std::thread that
        // was not joined ends the program, so all are joined before the iteration closes. Starting
        // and joining them counts in the time.
        for (std::thread& thread : threads) thread.join();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perRun = seconds / static_cast<double>(state.iterations());
    if (jobs == 1) s_oneThread[state.range(0)] = perRun;
    // The count check keeps operator[] from adding a zero base when the one-thread run was left
    // out.
    if (s_oneThread.count(state.range(0))) state.counters["speedup"] = s_oneThread[state.range(0)] / perRun;
    state.SetLabel(format);
}
// The thread count is the last list and so changes slowest: both formats run on one thread first
// and leave their base for the others.
BENCHMARK(BM_DrawOnThreads)
    ->ArgsProduct({{kSvg, kDxf}, {1, 2, 4, 8}})
    ->ArgNames({"format", "jobs"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

// sqlite3_config is refused once SQLite is initialised, so it has to stay ahead of the first
// document the benchmarks touch.
int main(int argc, char** argv) {
    // As qim-sheet does: SQLite's memory count would make the workers' opens wait on one lock.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Last, because the benchmarks share the saved documents in this folder until the final run is
    // over.
    std::filesystem::remove_all(kFolder);
    return 0;
}
