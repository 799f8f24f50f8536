// The fuzz target of the document file reader. The input picks a good seed
// document and a short sequence of mutations applied to a copy of it with
// SQLite; then the copy is opened. Opening must succeed or fail with an error
// naming the file and must never write to the file; a document that opens
// must save, reopen, and save again to the same rows.
#include "DocumentFileFuzz.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>

#include "DocumentSeeds.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/DocumentFile.h"
#include "kest/NdbDataChangeUtils.h"

namespace qimfuzz {

namespace {

namespace fs = std::filesystem;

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

struct Table {
    const char* Name;
    std::vector<const char*> Columns;
    size_t KeyCount;  // the leading columns are the key
};

const std::vector<Table>& Tables() {
    static const std::vector<Table> s_tables = {
        {"meta", {"key", "value"}, 1},
        {"element", {"id", "seq", "kind"}, 1},
        {"element_value", {"element_id", "ord", "name", "type", "value"}, 2},
        {"object", {"element_id", "ord", "slot", "class_id", "class_name", "version"}, 2},
        {"property", {"element_id", "object_ord", "ord", "name", "type", "value"}, 3},
        {"doc_upgrader", {"id", "name"}, 1},
    };
    return s_tables;
}

std::string Join(const std::vector<const char*>& columns, size_t from, size_t to) {
    std::string out;
    for (size_t i = from; i < to; ++i) out += (i > from ? ", " : "") + std::string(columns[i]);
    return out;
}

// The statements of one table, made once from the table's constant names;
// ?1 is the value, ?2 the row's place in key order.
struct TableStatements {
    std::vector<std::string> Set;  // per column: SET c = ?1
    std::vector<std::string> Add;  // per column: SET c = c + ?1
    std::string Delete;
    std::string Duplicate;  // a copy of the row with its last key moved by ?1
};

std::vector<TableStatements> MakeStatements() {
    std::vector<TableStatements> all;
    for (const Table& t : Tables()) {
        const std::string key = Join(t.Columns, 0, t.KeyCount);
        const std::string row =
            "(" + key + ") = (SELECT " + key + " FROM " + t.Name + " ORDER BY " + key + " LIMIT 1 OFFSET ?2)";
        TableStatements s;
        for (const char* c : t.Columns) {
            s.Set.push_back(std::string("UPDATE OR IGNORE ") + t.Name + " SET " + c + " = ?1 WHERE " + row);
            s.Add.push_back(std::string("UPDATE OR IGNORE ") + t.Name + " SET " + c + " = " + c + " + ?1 WHERE " + row);
        }
        s.Delete = std::string("DELETE FROM ") + t.Name + " WHERE " + row;
        s.Duplicate = std::string("INSERT OR IGNORE INTO ") + t.Name + " SELECT " + Join(t.Columns, 0, t.KeyCount - 1) +
                      (t.KeyCount > 1 ? ", " : "") + t.Columns[t.KeyCount - 1] + " + ?1" +
                      (t.Columns.size() > t.KeyCount ? ", " + Join(t.Columns, t.KeyCount, t.Columns.size()) : "") +
                      " FROM " + t.Name + " ORDER BY " + key + " LIMIT 1 OFFSET ?2";
        all.push_back(std::move(s));
    }
    return all;
}

const std::vector<TableStatements>& Statements() {
    static const std::vector<TableStatements> s_statements = MakeStatements();
    return s_statements;
}

// Whole-file changes that take no values.
const std::vector<const char*>& FileChanges() {
    static const std::vector<const char*> s_changes = {
        "PRAGMA user_version = 0",  "PRAGMA user_version = 2",   "PRAGMA application_id = 0", "DROP TABLE meta",
        "DROP TABLE element",       "DROP TABLE element_value",  "DROP TABLE object",         "DROP TABLE property",
        "DROP TABLE doc_upgrader",  "DELETE FROM element",       "DELETE FROM object",        "DELETE FROM property",
        "DELETE FROM doc_upgrader", "DELETE FROM element_value", "DELETE FROM meta",
    };
    return s_changes;
}

// Every text stored in the seeds, and a few more: the texts a mutation sets.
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
    for (const std::string& path : SeedFiles()) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        for (const Table& t : Tables())
            for (const char* c : t.Columns) {
                const std::string sql =
                    std::string("SELECT DISTINCT ") + c + " FROM " + t.Name + " WHERE typeof(" + c + ") = 'text'";
                sqlite3_stmt* s = nullptr;
                sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
                while (sqlite3_step(s) == SQLITE_ROW)
                    texts.insert(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
                sqlite3_finalize(s);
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

// Binds the value a mutation sets, as its input says.
void BindValue(sqlite3_stmt* s, InputReader& in, std::string& scratch) {
    switch (in.Byte() % 9) {
        case 0: sqlite3_bind_null(s, 1); break;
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

void Run(sqlite3* db, const std::string& sql, InputReader& in, bool withValue, int64_t row) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return;  // the table was dropped
    std::string scratch;
    if (withValue)
        BindValue(s, in, scratch);
    else
        sqlite3_bind_int64(s, 1, static_cast<int8_t>(in.Byte()));
    sqlite3_bind_int64(s, 2, row);
    sqlite3_step(s);
    sqlite3_finalize(s);
}

// One mutation: [what][table][column][row, two bytes][value...].
void Mutate(sqlite3* db, InputReader& in) {
    const uint8_t what = in.Byte() % 8;
    const size_t table = in.Byte() % Tables().size();
    const TableStatements& s = Statements()[table];
    const size_t column = in.Byte() % s.Set.size();
    const int64_t row = in.Word() % 512;
    switch (what) {
        case 0:
        case 1:
        case 2: return Run(db, s.Set[column], in, true, row);
        case 3: return Run(db, s.Add[column], in, false, row);
        case 4: return Run(db, s.Delete, in, false, row);
        case 5: return Run(db, s.Duplicate, in, false, row);
        case 6: sqlite3_exec(db, FileChanges()[in.Byte() % FileChanges().size()], nullptr, nullptr, nullptr); return;
        default: return Run(db, s.Set[column], in, true, row % 4);
    }
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every stored row but the save token, for comparing two saves.
std::string StoredRows(const std::string& path) {
    std::ostringstream out;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (const Table& t : Tables()) {
        const std::string key = Join(t.Columns, 0, t.KeyCount);
        const std::string all =
            std::string("SELECT * FROM ") + t.Name + " WHERE " + t.Columns[0] + " IS NOT 'save_token' ORDER BY " + key;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, all.c_str(), -1, &s, nullptr);
        out << t.Name << "\n";
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, i));
                out << sqlite3_column_type(s, i) << ':' << std::string(bytes ? bytes : "", sqlite3_column_bytes(s, i))
                    << '|';
            }
            out << "\n";
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out.str();
}

[[noreturn]] void Fault(const std::string& what, const std::wstring& error) {
    std::fprintf(stderr, "document file fault: %s\n%s\n", what.c_str(), kest::ToUtf8(error).c_str());
    std::abort();
}

void Expect(bool condition, const std::string& what, const std::wstring& error = {}) {
    if (!condition) Fault(what, error);
}

std::string ScratchPath(const char* name) { return (fs::path(ScratchFolder()) / name).string(); }

// A document that opened must save, reopen and save again to the same rows.
void CheckSavesAndReopens(kest::IDocument* document) {
    const std::string first = ScratchPath("first.qimdoc"), second = ScratchPath("second.qimdoc");
    fs::remove(first);
    fs::remove(second);
    const kest::DocumentFileResult saved = kest::DocumentFile::Save(document, first);
    Expect(saved.Succeeded, "a document that opened does not save", saved.Error);
    kest::DocumentFileResult reopened = kest::DocumentFile::Open(first);
    Expect(reopened.Succeeded, "a saved document does not reopen", reopened.Error);
    Expect(reopened.Document->GetAllElements().size() == document->GetAllElements().size(),
           "elements were lost on reopening");
    const kest::DocumentFileResult savedAgain = kest::DocumentFile::Save(reopened.Document.get(), second);
    Expect(savedAgain.Succeeded, "a reopened document does not save", savedAgain.Error);
    Expect(StoredRows(first) == StoredRows(second), "a reopened document saves different rows");
}

}  // namespace

void ApplyInput(const uint8_t* data, size_t size, const std::string& path) {
    InputReader in(data, size);
    const std::vector<std::string>& seeds = SeedFiles();
    fs::copy_file(seeds[in.Byte() % seeds.size()], path, fs::copy_options::overwrite_existing);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    for (int i = 0; i < 8 && !in.AtEnd(); ++i) Mutate(db, in);
    sqlite3_close(db);
}

void CheckOpen(const std::string& path) {
    const std::string before = FileBytes(path);
    kest::DocumentFileResult opened = kest::DocumentFile::Open(path);
    Expect(FileBytes(path) == before, "opening wrote to the file");
    if (!opened.Succeeded) {
        Expect(!opened.Document, "a failed open gave a document");
        Expect(opened.Error.rfind(L"\"" + kest::FromUtf8(path) + L"\": ", 0) == 0, "the error does not name the file",
               opened.Error);
        return;
    }
    Expect(opened.Document != nullptr, "a successful open gave no document");
    CheckSavesAndReopens(opened.Document.get());
}

}  // namespace qimfuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = qimfuzz::ScratchFolder() + "/input.qimdoc";
    qimfuzz::ApplyInput(data, size, path);
    qimfuzz::CheckOpen(path);
    return 0;
}
