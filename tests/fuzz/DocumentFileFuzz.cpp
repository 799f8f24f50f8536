// The fuzz target of the document file reader. The input picks a good seed
// document and a short sequence of mutations applied with SQLite to a copy of
// it in memory; then the copy is opened. Opening must succeed or fail with an
// error naming the file and must never write to the file; a document that
// opens must save, reopen, and save again to the same rows. Everything stays
// in memory, and the connections of the saves are reused.
#include "DocumentFileFuzz.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "DocumentSeeds.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/DocumentFile.h"
#include "kest/NdbDataChangeUtils.h"

namespace qimfuzz {

namespace {

// The fuzz input, read front to back; past its end every read gives zero.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool AtEnd() const { return m_at >= m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    uint64_t Quad() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(Byte()) << (8 * i);
        return v;
    }
    std::string Bytes(size_t n) {
        std::string out;
        while (n-- && !AtEnd()) out.push_back(static_cast<char>(Byte()));
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// A table of the seed documents as sqlite_master and table_info give it, so
// that every table a layout has is reached without naming it here.
struct Table {
    std::string Name;
    std::vector<std::string> Columns;
    std::vector<std::string> Key;  // the primary key's columns in order; rowid if none
};

std::string Join(const std::vector<std::string>& columns) {
    std::string out;
    for (size_t i = 0; i < columns.size(); ++i) out += (i ? ", " : "") + columns[i];
    return out;
}

std::vector<Table> ReadTables(sqlite3* db) {
    std::vector<Table> tables;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        tables.push_back({reinterpret_cast<const char*>(sqlite3_column_text(s, 0)), {}, {}});
    sqlite3_finalize(s);
    for (Table& t : tables) {
        sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info(?1) ORDER BY cid", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, t.Name.c_str(), -1, SQLITE_STATIC);
        std::vector<std::pair<int, std::string>> key;
        while (sqlite3_step(s) == SQLITE_ROW) {
            t.Columns.push_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            if (sqlite3_column_int(s, 1) > 0) key.emplace_back(sqlite3_column_int(s, 1), t.Columns.back());
        }
        sqlite3_finalize(s);
        std::sort(key.begin(), key.end());
        for (const auto& k : key) t.Key.push_back(k.second);
        if (t.Key.empty()) t.Key.push_back("rowid");
    }
    return tables;
}

// The statements of one table; ?1 is the value, ?2 the row's place in key
// order, ?3 a place in a JSON value's tree.
struct TableStatements {
    std::vector<std::string> Set;                  // per column: SET c = ?1
    std::vector<std::string> Add;                  // per column: SET c = c + ?1
    std::vector<std::string> JsonSet, JsonRemove;  // per column: a node of its JSON
    std::string Delete;
    std::string Duplicate;  // a copy of the row with its last key moved by ?1
};

TableStatements MakeStatements(const Table& t) {
    const std::string key = Join(t.Key);
    const std::string row =
        "(" + key + ") = (SELECT " + key + " FROM " + t.Name + " ORDER BY " + key + " LIMIT 1 OFFSET ?2)";
    const std::string update = "UPDATE OR IGNORE " + t.Name + " SET ";
    TableStatements s;
    for (const std::string& c : t.Columns) {
        const std::string node = "(SELECT fullkey FROM json_tree(" + c + ") LIMIT 1 OFFSET ?3)";
        s.Set.push_back(update + c + " = ?1 WHERE " + row);
        s.Add.push_back(update + c + " = " + c + " + ?1 WHERE " + row);
        s.JsonSet.push_back(update + c + " = json_set(" + c + ", " + node + ", ?1) WHERE json_valid(" + c + ") AND " +
                            row);
        s.JsonRemove.push_back(update + c + " = json_remove(" + c + ", " + node + ") WHERE json_valid(" + c + ") AND " +
                               row);
    }
    s.Delete = "DELETE FROM " + t.Name + " WHERE " + row;
    std::vector<std::string> copied;
    for (const std::string& c : t.Columns) copied.push_back(c == t.Key.back() ? c + " + ?1" : c);
    s.Duplicate = "INSERT OR IGNORE INTO " + t.Name + "(" + Join(t.Columns) + ") SELECT " + Join(copied) + " FROM " +
                  t.Name + " ORDER BY " + key + " LIMIT 1 OFFSET ?2";
    return s;
}

// What the fuzzer knows of a seed: its bytes, tables and their statements,
// and whole-file changes that take no values.
struct Seed {
    std::string Bytes;
    std::vector<Table> Tables;
    std::vector<TableStatements> Statements;
    std::vector<std::string> FileChanges;
};

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A new in-memory database, with room for SQLite's small allocations so that
// few reach the (sanitized, slow) allocator.
sqlite3* OpenMemory() {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_db_config(db, SQLITE_DBCONFIG_LOOKASIDE, nullptr, 512, 2000);
    return db;
}

// An in-memory database holding a copy of `bytes`; SQLite frees the copy.
sqlite3* Deserialize(const std::string& bytes) {
    sqlite3* db = OpenMemory();
    auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), copy);
    sqlite3_deserialize(db, "main", copy, static_cast<sqlite3_int64>(bytes.size()),
                        static_cast<sqlite3_int64>(bytes.size()),
                        SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    return db;
}

// The empty database of a save, on a connection every input reuses: opening
// one costs more than the check of a small document.
struct SaveConnections {
    SaveConnections() : Db{OpenMemory(), OpenMemory()} {}
    ~SaveConnections() {
        for (sqlite3* db : Db) sqlite3_close(db);
    }
    SaveConnections(const SaveConnections&) = delete;
    SaveConnections& operator=(const SaveConnections&) = delete;
    sqlite3* Db[2];
};

sqlite3* SaveConnection(int which) {
    static SaveConnections s_connections;
    return s_connections.Db[which];
}

// Empties a database before the input ends, so that what the input allocated
// is freed by then (libFuzzer runs an input again to look for leaks whenever
// it allocated more than it freed).
void Empty(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_RESET_DATABASE, 1, nullptr);
    sqlite3_exec(db, "VACUUM", nullptr, nullptr, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_RESET_DATABASE, 0, nullptr);
}

std::vector<Seed> MakeSeeds() {
    std::vector<Seed> seeds;
    for (const std::string& path : SeedFiles()) {
        Seed seed{FileBytes(path), {}, {}, {}};
        sqlite3* db = Deserialize(seed.Bytes);
        seed.Tables = ReadTables(db);
        sqlite3_close(db);
        seed.FileChanges = {"PRAGMA user_version = 0", "PRAGMA user_version = 2", "PRAGMA user_version = 1",
                            "PRAGMA application_id = 0"};
        for (const Table& t : seed.Tables) {
            seed.Statements.push_back(MakeStatements(t));
            seed.FileChanges.push_back("DROP TABLE " + t.Name);
            seed.FileChanges.push_back("DELETE FROM " + t.Name);
        }
        seeds.push_back(std::move(seed));
    }
    return seeds;
}

const std::vector<Seed>& Seeds() {
    static const std::vector<Seed> s_seeds = MakeSeeds();
    return s_seeds;
}

void AddTexts(sqlite3* db, const std::string& sql, std::set<std::string>& texts) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW)
        if (const unsigned char* text = sqlite3_column_text(s, 0)) texts.insert(reinterpret_cast<const char*>(text));
    sqlite3_finalize(s);
}

// Every text stored in the seeds (inside JSON values too), and a few more:
// the texts a mutation sets.
std::vector<std::string> MakeDictionary() {
    std::set<std::string> texts = {"",
                                   "ExternalObject",
                                   "ExternalData:",
                                   "Component:ModelShape/0/0/0",
                                   "Component:Parameter:9",
                                   "{00000000-0000-0000-0000-000000000000} x",
                                   "kest::IGenericElement",
                                   "kest::IDocument*",
                                   "kest::IElement*"};
    for (const Seed& seed : Seeds()) {
        sqlite3* db = Deserialize(seed.Bytes);
        for (const Table& t : seed.Tables)
            for (const std::string& c : t.Columns) {
                const std::string from = " FROM " + t.Name;
                AddTexts(db, "SELECT DISTINCT " + c + from + " WHERE typeof(" + c + ") = 'text'", texts);
                const std::string tree = from + ", json_tree(" + t.Name + "." + c + ") AS j WHERE json_valid(" +
                                         t.Name + "." + c + ") AND typeof(" + t.Name + "." + c + ") = 'text'";
                AddTexts(db, "SELECT DISTINCT j.value" + tree + " AND j.type = 'text'", texts);
                AddTexts(db, "SELECT DISTINCT j.key" + tree + " AND typeof(j.key) = 'text'", texts);
            }
        sqlite3_close(db);
    }
    return {texts.begin(), texts.end()};
}

const std::vector<std::string>& Dictionary() {
    static const std::vector<std::string> s_texts = MakeDictionary();
    return s_texts;
}

double SpecialReal(uint8_t pick) {
    const double reals[] = {0.0,
                            -0.0,
                            1.0,
                            -1.5,
                            0.5,
                            1e308,
                            -1e308,
                            4294967296.0,
                            2147483648.0,
                            1e-320,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity()};
    return reals[pick % std::size(reals)];
}

// Integers at the edges of the ranges ids, counters and enumerations have.
int64_t EdgeInteger(uint8_t pick) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max(), kMin = std::numeric_limits<int64_t>::min();
    const int64_t integers[] = {kMax,
                                kMin,
                                0,
                                -1,
                                1,
                                int64_t{1} << 31,
                                (int64_t{1} << 31) - 1,
                                -(int64_t{1} << 31),
                                -(int64_t{1} << 31) - 1,
                                int64_t{1} << 32,
                                int64_t{1} << 53,
                                kMax - 1,
                                kMax - 2,                // the largest element id
                                int64_t{9300000000000},  // ids past which id * 1000003 overflows
                                kMin + 1,
                                77,
                                255,
                                65536};
    return integers[pick % std::size(integers)];
}

// Binds the value a mutation sets, as its input says.
void BindValue(sqlite3_stmt* s, InputReader& in, std::string& scratch) {
    switch (in.Byte() % 10) {
        case 0: sqlite3_bind_null(s, 1); break;
        case 8: sqlite3_bind_int64(s, 1, EdgeInteger(in.Byte())); break;
        case 1: sqlite3_bind_int64(s, 1, static_cast<int8_t>(in.Byte())); break;
        case 2: sqlite3_bind_int64(s, 1, static_cast<int64_t>(in.Quad())); break;
        case 3: sqlite3_bind_double(s, 1, SpecialReal(in.Byte())); break;
        case 4: {
            const uint64_t bits = in.Quad();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            sqlite3_bind_double(s, 1, d);
            break;
        }
        case 5:
            scratch = in.Bytes(in.Byte() % 40);
            sqlite3_bind_text(s, 1, scratch.data(), int(scratch.size()), SQLITE_STATIC);
            break;
        case 6:
            scratch = in.Bytes(in.Byte() % 64);
            sqlite3_bind_blob(s, 1, scratch.data(), int(scratch.size()), SQLITE_STATIC);
            break;
        default: {
            const std::vector<std::string>& texts = Dictionary();
            const std::string& text = texts[in.Word() % texts.size()];
            sqlite3_bind_text(s, 1, text.data(), int(text.size()), SQLITE_STATIC);
        }
    }
}

// The amount an Add moves a value by: small, or an edge integer.
int64_t Amount(InputReader& in) {
    const uint8_t b = in.Byte();
    return b & 0x80 ? EdgeInteger(b) : static_cast<int8_t>(b << 1) / 2;
}

void Run(sqlite3* db, const std::string& sql, InputReader& in, bool withValue, int64_t row, int64_t node = 0) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return;  // the table was dropped
    std::string scratch;
    if (withValue)
        BindValue(s, in, scratch);
    else
        sqlite3_bind_int64(s, 1, Amount(in));
    sqlite3_bind_int64(s, 2, row);
    sqlite3_bind_int64(s, 3, node);
    sqlite3_step(s);
    sqlite3_finalize(s);
}

// One mutation: [what][table][column][row, two bytes][value...].
void Mutate(sqlite3* db, const Seed& seed, InputReader& in) {
    if (seed.Tables.empty()) return;
    const uint8_t what = in.Byte() % 10;
    const TableStatements& s = seed.Statements[in.Byte() % seed.Statements.size()];
    const size_t column = in.Byte() % s.Set.size();
    const int64_t row = in.Word() % 512;
    switch (what) {
        case 0:
        case 1:
        case 2: return Run(db, s.Set[column], in, true, row);
        case 3: return Run(db, s.Add[column], in, false, row);
        case 4: return Run(db, s.Delete, in, false, row);
        case 5: return Run(db, s.Duplicate, in, false, row);
        case 6:
            sqlite3_exec(db, seed.FileChanges[in.Byte() % seed.FileChanges.size()].c_str(), nullptr, nullptr, nullptr);
            return;
        case 7: return Run(db, s.Set[column], in, true, row % 4);
        case 8: {
            const int64_t node = in.Byte();
            return Run(db, s.JsonSet[column], in, true, row, node);
        }
        default: return Run(db, s.JsonRemove[column], in, false, row, in.Byte());
    }
}

// The database's bytes, as a file of it would hold them.
std::string DatabaseBytes(sqlite3* db) {
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(db, "main", &size, SQLITE_SERIALIZE_NOCOPY);
    if (bytes) return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    bytes = sqlite3_serialize(db, "main", &size, 0);
    std::string out(reinterpret_cast<const char*>(bytes), bytes ? static_cast<size_t>(size) : 0);
    sqlite3_free(bytes);
    return out;
}

std::string Schema(sqlite3* db) {
    std::set<std::string> texts;
    AddTexts(db, "SELECT group_concat(sql, ';') FROM sqlite_master", texts);
    return texts.empty() ? std::string() : *texts.begin();
}

// The tables of a saved database: read once for each layout seen, since
// every save writes the same.
const std::vector<Table>& SavedTables(sqlite3* db) {
    static std::map<std::string, std::vector<Table>> s_tables;
    std::string schema = Schema(db);
    auto it = s_tables.find(schema);
    if (it == s_tables.end()) it = s_tables.emplace(std::move(schema), ReadTables(db)).first;
    return it->second;
}

// Every stored row but the save token, for comparing two saves.
std::string StoredRows(sqlite3* db) {
    std::ostringstream out;
    for (const Table& t : SavedTables(db)) {
        const std::string key = Join(t.Key);
        const std::string all = "SELECT * FROM " + t.Name + " ORDER BY " + key;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, all.c_str(), -1, &s, nullptr);
        out << t.Name << "\n";
        while (sqlite3_step(s) == SQLITE_ROW) {
            const auto* first = sqlite3_column_text(s, 0);
            if (first && std::strcmp(reinterpret_cast<const char*>(first), "save_token") == 0) continue;
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, i));
                out << sqlite3_column_type(s, i) << ':' << std::string(bytes ? bytes : "", sqlite3_column_bytes(s, i))
                    << '|';
            }
            out << "\n";
        }
        sqlite3_finalize(s);
    }
    return out.str();
}

[[noreturn]] void Fault(const std::string& what, const std::wstring& error) {
    std::fprintf(stderr, "document file fault: %s\n%s\n", what.c_str(), kest::ToUtf8(error).c_str());
    std::abort();
}

void Expect(bool condition, const std::string& what, const std::wstring& error = {}) {
    if (!condition) Fault(what, error);
}

// A document that opened must save, reopen and save again to the same rows.
void CheckSavesAndReopens(kest::IDocument* document) {
    sqlite3* first = SaveConnection(0);
    sqlite3* second = SaveConnection(1);
    const kest::DocumentFileResult saved = kest::DocumentFile::SaveDatabase(document, first, "first.qimdoc");
    Expect(saved.Succeeded, "a document that opened does not save", saved.Error);
    kest::DocumentFileResult reopened = kest::DocumentFile::OpenDatabase(first, "first.qimdoc");
    Expect(reopened.Succeeded, "a saved document does not reopen", reopened.Error);
    Expect(reopened.Document->GetAllElements().size() == document->GetAllElements().size(),
           "elements were lost on reopening");
    const kest::DocumentFileResult savedAgain =
        kest::DocumentFile::SaveDatabase(reopened.Document.get(), second, "second.qimdoc");
    Expect(savedAgain.Succeeded, "a reopened document does not save", savedAgain.Error);
    Expect(StoredRows(first) == StoredRows(second), "a reopened document saves different rows");
    Empty(first);
    Empty(second);
}

}  // namespace

sqlite3* ApplyInput(const uint8_t* data, size_t size) {
    InputReader in(data, size);
    const Seed& seed = Seeds()[in.Byte() % Seeds().size()];
    sqlite3* db = Deserialize(seed.Bytes);
    for (int i = 0; i < 8 && !in.AtEnd(); ++i) Mutate(db, seed, in);
    return db;
}

void CheckOpen(sqlite3* db, const std::string& name) {
    const std::string before = DatabaseBytes(db);
    kest::DocumentFileResult opened = kest::DocumentFile::OpenDatabase(db, name);
    Expect(DatabaseBytes(db) == before, "opening wrote to the file");
    if (!opened.Succeeded) {
        Expect(!opened.Document, "a failed open gave a document");
        Expect(opened.Error.rfind(L"\"" + kest::FromUtf8(name) + L"\": ", 0) == 0, "the error does not name the file",
               opened.Error);
        return;
    }
    Expect(opened.Document != nullptr, "a successful open gave no document");
    CheckSavesAndReopens(opened.Document.get());
}

}  // namespace qimfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sqlite3* db = qimfuzz::ApplyInput(data, size);
    qimfuzz::CheckOpen(db, "input.qimdoc");
    sqlite3_close(db);
    return 0;
}
