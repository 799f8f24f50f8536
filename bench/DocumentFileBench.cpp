// Saving and opening documents of 100,000 elements against bare SQLite loops
// writing and reading the same rows (one per element and one per object, as
// the file holds them): one of title types, and one of sheets as the
// application makes them (viewports, titles, views, frames); the teardown
// after an open, the first open in a fresh process, and an incremental save
// after one change.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "QimViewportTitleType.h"
#include "SheetDocument.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/DocumentFile.h"

namespace {

// QIM_DOCUMENT_FILE_ELEMENTS sets another size (such as 10000, to profile).
const int kTypes = [] {
    const char* size = std::getenv("QIM_DOCUMENT_FILE_ELEMENTS");
    const int n = size ? std::atoi(size) : 0;
    return n > 0 ? n : 100000;
}();
// Per process: benchmarks of other checkouts may run at the same time.
const std::string kFolder =
    (std::filesystem::temp_directory_path() / ("qim-bench-" + std::to_string(::getpid()))).string();

std::string PathOf(const char* name) { return kFolder + "/" + name; }

enum Kind : int64_t { kTitleTypes = 0, kSheets = 1 };

// The benchmark document of a kind and the file it was first saved to.
struct Fixture {
    kest::OwnerPtr<kest::IDocument> Document;
    std::vector<kest::ElementId> Types;
    std::string Reference;

    explicit Fixture(int64_t kind) : Reference(PathOf(kind == kSheets ? "sheets.qimdoc" : "types.qimdoc")) {
        std::filesystem::create_directories(kFolder);
        if (kind == kSheets) {
            Document = std::move(bench::BuildSheetDocument(kTypes).Document);
        } else {
            Document = kest::IDocument::Create(L"bench");
            for (int i = 0; i < kTypes; ++i)
                Types.push_back(
                    qim::IViewportTitleType::Create(Document.get(), L"标题类型" + std::to_wstring(i))->GetElementId());
        }
        std::filesystem::remove(Reference);
        if (!Document || !kest::DocumentFile::Save(Document.get(), Reference).Succeeded) std::abort();
    }
};

Fixture& TheFixture(int64_t kind) {
    static Fixture s_types(kTitleTypes);
    if (kind != kSheets) return s_types;
    static Fixture s_sheets(kSheets);
    return s_sheets;
}

// ---- bare SQLite over the same rows ----

struct Cell {
    int Type = SQLITE_NULL;
    sqlite3_int64 Integer = 0;
    double Real = 0.0;
    std::string Bytes;
};

struct Table {
    std::string Create;
    std::string Insert;
    int Columns = 0;
    std::vector<Cell> Cells;  // row after row
};

sqlite3* OpenDb(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) std::abort();
    return db;
}

// Every table of the reference file with its rows, as SQLite gives them.
std::vector<Table> ReadReferenceRows(const std::string& reference) {
    std::vector<Table> tables;
    sqlite3* db = OpenDb(reference, SQLITE_OPEN_READONLY);
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type = 'table'", -1, &list, nullptr);
    while (sqlite3_step(list) == SQLITE_ROW) {
        Table t;
        const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(list, 0));
        t.Create = reinterpret_cast<const char*>(sqlite3_column_text(list, 1));
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, ("SELECT * FROM " + name).c_str(), -1, &rows, nullptr);
        t.Columns = sqlite3_column_count(rows);
        t.Insert = "INSERT INTO " + name + " VALUES(?";
        for (int c = 1; c < t.Columns; ++c) t.Insert += ", ?";
        t.Insert += ")";
        while (sqlite3_step(rows) == SQLITE_ROW)
            for (int c = 0; c < t.Columns; ++c) {
                Cell cell{
                    sqlite3_column_type(rows, c), sqlite3_column_int64(rows, c), sqlite3_column_double(rows, c), {}};
                if (cell.Type == SQLITE_TEXT || cell.Type == SQLITE_BLOB)
                    cell.Bytes.assign(static_cast<const char*>(sqlite3_column_blob(rows, c)),
                                      sqlite3_column_bytes(rows, c));
                t.Cells.push_back(std::move(cell));
            }
        sqlite3_finalize(rows);
        tables.push_back(std::move(t));
    }
    sqlite3_finalize(list);
    sqlite3_close(db);
    return tables;
}

const std::vector<Table>& ReferenceRows(int64_t kind) {
    static const std::vector<Table> s_types = ReadReferenceRows(TheFixture(kTitleTypes).Reference);
    if (kind != kSheets) return s_types;
    static const std::vector<Table> s_sheets = ReadReferenceRows(TheFixture(kSheets).Reference);
    return s_sheets;
}

void BareInsert(const std::string& path, int64_t kind) {
    sqlite3* db = OpenDb(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_exec(db, "BEGIN IMMEDIATE; PRAGMA application_id = 1363758404; PRAGMA user_version = 2;", nullptr, nullptr,
                 nullptr);
    for (const Table& t : ReferenceRows(kind)) {
        sqlite3_exec(db, t.Create.c_str(), nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, t.Insert.c_str(), -1, &insert, nullptr);
        for (size_t i = 0; i < t.Cells.size(); i += t.Columns) {
            for (int c = 0; c < t.Columns; ++c) {
                const Cell& cell = t.Cells[i + c];
                switch (cell.Type) {
                    case SQLITE_INTEGER: sqlite3_bind_int64(insert, c + 1, cell.Integer); break;
                    case SQLITE_FLOAT: sqlite3_bind_double(insert, c + 1, cell.Real); break;
                    case SQLITE_TEXT:
                        sqlite3_bind_text(insert, c + 1, cell.Bytes.data(), static_cast<int>(cell.Bytes.size()),
                                          SQLITE_STATIC);
                        break;
                    case SQLITE_BLOB:
                        sqlite3_bind_blob(insert, c + 1, cell.Bytes.data(), static_cast<int>(cell.Bytes.size()),
                                          SQLITE_STATIC);
                        break;
                    default: sqlite3_bind_null(insert, c + 1);
                }
            }
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    sqlite3_close(db);
}

int64_t BareRead(const std::string& path) {
    sqlite3* db = OpenDb(path, SQLITE_OPEN_READONLY);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    int64_t sum = 0;
    for (const char* sql : {"SELECT * FROM meta", "SELECT * FROM doc_upgrader", "SELECT * FROM layout ORDER BY id",
                            "SELECT * FROM element ORDER BY id", "SELECT * FROM object ORDER BY element_id, ord"}) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        const int columns = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(s, c)) {
                    case SQLITE_INTEGER: sum += sqlite3_column_int64(s, c); break;
                    case SQLITE_FLOAT: sum += static_cast<int64_t>(sqlite3_column_double(s, c)); break;
                    case SQLITE_TEXT: sum += sqlite3_column_text(s, c)[0] + sqlite3_column_bytes(s, c); break;
                    case SQLITE_BLOB: sum += sqlite3_column_bytes(s, c); break;
                    default: break;
                }
            }
        sqlite3_finalize(s);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return sum;
}

// ---- benchmarks ----

void BM_SaveDocument(benchmark::State& state) {
    Fixture& f = TheFixture(state.range(0));
    const std::string path = PathOf("save.qimdoc");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
        if (!kest::DocumentFile::Save(f.Document.get(), path).Succeeded) state.SkipWithError("save failed");
    }
}

void BM_BareInsertSameRows(benchmark::State& state) {
    ReferenceRows(state.range(0));
    const std::string path = PathOf("bare.sqlite");
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
        BareInsert(path, state.range(0));
    }
}

// Opens the fixture's file, closing each document outside the timing.
void OpenEachRound(benchmark::State& state, kest::DocumentFile::ReadAhead readAhead) {
    const std::string& path = TheFixture(state.range(0)).Reference;
    for (auto _ : state) {
        kest::DocumentFileResult opened = kest::DocumentFile::Open(path, readAhead);
        if (!opened.Succeeded) {
            state.SkipWithError(kest::ToUtf8(opened.Error).c_str());
            break;
        }
        state.PauseTiming();
        opened.Document.reset();
        state.ResumeTiming();
    }
}

void BM_OpenDocument(benchmark::State& state) { OpenEachRound(state, kest::DocumentFile::ReadAhead::Off); }

// The same with a thread stepping the rows while this one builds the elements.
void BM_OpenDocumentWithReadAhead(benchmark::State& state) { OpenEachRound(state, kest::DocumentFile::ReadAhead::On); }

void BM_BareReadSameRows(benchmark::State& state) {
    const std::string& path = TheFixture(state.range(0)).Reference;
    for (auto _ : state) benchmark::DoNotOptimize(BareRead(path));
}

void BM_IncrementalSaveAfterOneChange(benchmark::State& state) {
    Fixture& f = TheFixture(kTitleTypes);
    const std::string path = PathOf("incremental.qimdoc");
    std::filesystem::remove(path);
    if (!kest::DocumentFile::Save(f.Document.get(), path).Succeeded) state.SkipWithError("save failed");
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto* type = kest::ObjectCast<qim::ViewportTitleType>(
            qim::ViewportTitleType::GetTitleType(f.Document.get(), f.Types[static_cast<size_t>(i++) % f.Types.size()]));
        const_cast<qim::ViewportTitleType*>(type)->SetIndexCharSize(3.0 + i);
        state.ResumeTiming();
        kest::DocumentFileResult saved = kest::DocumentFile::Save(f.Document.get(), path);
        if (!saved.Succeeded || !saved.Report.Incremental || saved.Report.ElementsWritten != 1)
            state.SkipWithError("not an incremental save of one element");
    }
}

// Save and open against their bare loops, interleaved so that both see the
// same load: the counters are the ratios (goals: save at most 2, open at most
// 2.5), and the teardown of what was opened against the open (at most 0.1).
// The first document a process opens also pays for the fresh heap pages it
// is the first to touch, which a bare loop never needs: that first open is
// measured in a fresh process, against the bare read there.
template <class Work>
double Seconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The first open of a process over the bare read in the same process, or 0.
double FirstOpenInFreshProcess(const std::string& reference) {
    int channel[2];
    if (::pipe(channel) != 0) return 0;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        kest::DocumentFileResult first;
        const double times[2] = {Seconds([&] { first = kest::DocumentFile::Open(reference); }),
                                 Seconds([&] { benchmark::DoNotOptimize(BareRead(reference)); })};
        const bool written = ::write(channel[1], times, sizeof times) == static_cast<ssize_t>(sizeof times);
        ::_exit(written && first.Succeeded ? 0 : 1);
    }
    ::close(channel[1]);
    double times[2] = {0, 0};
    const bool read = child > 0 && ::read(channel[0], times, sizeof times) == static_cast<ssize_t>(sizeof times);
    ::close(channel[0]);
    int status = 0;
    if (child > 0) ::waitpid(child, &status, 0);
    return read && times[1] > 0 ? times[0] / times[1] : 0;
}

void BM_RatiosToBareLoops(benchmark::State& state) {
    const int64_t kind = state.range(0);
    Fixture& f = TheFixture(kind);
    ReferenceRows(kind);
    const std::string save = PathOf("ratio-save.qimdoc"), bare = PathOf("ratio-bare.sqlite");
    double saving = 0, bareInsert = 0, opening = 0, bareRead = 0, teardown = 0, openingAhead = 0;
    state.counters["first open/bare"] = FirstOpenInFreshProcess(f.Reference);
    for (auto _ : state) {
        std::filesystem::remove(save);
        std::filesystem::remove(bare);
        const double before = saving + bareInsert + opening + bareRead;
        saving += Seconds([&] { kest::DocumentFile::Save(f.Document.get(), save); });
        bareInsert += Seconds([&] { BareInsert(bare, kind); });
        kest::DocumentFileResult opened;
        opening += Seconds([&] { opened = kest::DocumentFile::Open(f.Reference); });
        if (!opened.Succeeded) state.SkipWithError("open failed");
        teardown += Seconds([&] { opened.Document.reset(); });
        bareRead += Seconds([&] { benchmark::DoNotOptimize(BareRead(f.Reference)); });
        // As the read-only commands open: rows stepped on a thread of their own.
        openingAhead +=
            Seconds([&] { opened = kest::DocumentFile::Open(f.Reference, kest::DocumentFile::ReadAhead::On); });
        opened.Document.reset();
        state.SetIterationTime(saving + bareInsert + opening + bareRead - before);
    }
    state.counters["save/bare"] = saving / bareInsert;
    state.counters["open/bare"] = opening / bareRead;
    state.counters["open read ahead/bare"] = openingAhead / bareRead;
    state.counters["teardown/open"] = teardown / opening;
}

void Kinds(benchmark::internal::Benchmark* b) { b->ArgName("sheets")->Arg(kTitleTypes)->Arg(kSheets); }

BENCHMARK(BM_SaveDocument)->Apply(Kinds)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareInsertSameRows)->Apply(Kinds)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpenDocument)->Apply(Kinds)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_OpenDocumentWithReadAhead)->Apply(Kinds)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareReadSameRows)->Apply(Kinds)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RatiosToBareLoops)->Apply(Kinds)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_IncrementalSaveAfterOneChange)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
