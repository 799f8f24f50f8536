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
#include "FuzzInput.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/DocumentFile.h"
#include "kest/NdbDataChangeUtils.h"

namespace qimfuzz {

namespace {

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

std::vector<Seed> MakeSeeds(const std::vector<std::string>& files) {
    std::vector<Seed> seeds;
    for (const std::string& path : files) {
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

// The narrow inputs of the file target pick among the current documents only,
// so that its corpus and crashers keep their meaning; the wide ones also
// among the old documents the upgraders bring up to date.
const std::vector<Seed>& Seeds(bool wide) {
    static const std::vector<Seed> s_narrow = MakeSeeds(SeedFiles());
    if (!wide) return s_narrow;
    static const std::vector<Seed> s_wide = [] {
        std::vector<std::string> files = SeedFiles();
        for (const std::string& file : WideSeedFiles()) files.push_back(file);
        return MakeSeeds(files);
    }();
    return s_wide;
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
std::vector<std::string> MakeDictionary(bool wide) {
    std::set<std::string> texts = {"",
                                   "ExternalObject",
                                   "ExternalData:",
                                   "Component:ModelShape/0/0/0",
                                   "Component:Parameter:9",
                                   "{00000000-0000-0000-0000-000000000000} x",
                                   "kest::IGenericElement",
                                   "kest::IDocument*",
                                   "kest::IElement*"};
    for (const Seed& seed : Seeds(wide)) {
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

const std::vector<std::string>& Dictionary(bool wide) {
    if (!wide) {
        static const std::vector<std::string> s_narrow = MakeDictionary(false);
        return s_narrow;
    }
    static const std::vector<std::string> s_wide = MakeDictionary(true);
    return s_wide;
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

// Element ids at the edges of the range the format allows (up to 2^63 - 3),
// around the products that overflow a signed hash, and just past the range.
int64_t EdgeId(uint8_t pick) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const int64_t ids[] = {kMax - 2,
                           kMax - 3,
                           kMax - 1,
                           kMax,
                           kMax / 1000003 + 1,
                           kMax / 1000003,
                           9200000000001,
                           int64_t{1} << 62,
                           (int64_t{1} << 53) + 1,
                           int64_t{1} << 43,
                           4294967297,
                           -2,
                           0,
                           1,
                           2,
                           3};
    return ids[pick % std::size(ids)];
}

// A long text of one repeated piece: plain, wide, or a control character.
std::string LongText(InputReader& in) {
    const char* pieces[] = {"a", "图", "\x1b[2J", "\a", "&<>\"'", "\xf0\x9f\x98\x80", " ", "\t\r\n"};
    const size_t lengths[] = {255, 256, 4096, 65536, 1 << 20};
    const std::string piece = pieces[in.Byte() % std::size(pieces)];
    const size_t length = lengths[in.Byte() % std::size(lengths)];
    std::string text;
    text.reserve(length + piece.size());
    while (text.size() < length) text += piece;
    return text;
}

// Binds the value a mutation sets, as its input says.
void BindValue(sqlite3_stmt* s, InputReader& in, std::string& scratch, bool wide) {
    switch (in.Byte() % (wide ? 12 : 10)) {
        case 10: sqlite3_bind_int64(s, 1, EdgeId(in.Byte())); break;
        case 11:
            scratch = LongText(in);
            sqlite3_bind_text(s, 1, scratch.data(), int(scratch.size()), SQLITE_STATIC);
            break;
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
            const std::vector<std::string>& texts = Dictionary(wide);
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

void Run(sqlite3* db, const std::string& sql, InputReader& in, bool withValue, int64_t row, int64_t node = 0,
         bool wide = false) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return;  // the table was dropped
    std::string scratch;
    if (withValue)
        BindValue(s, in, scratch, wide);
    else
        sqlite3_bind_int64(s, 1, Amount(in));
    sqlite3_bind_int64(s, 2, row);
    sqlite3_bind_int64(s, 3, node);
    sqlite3_step(s);
    sqlite3_finalize(s);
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

// Schema objects a document file may not hold, and their effects when the
// host writes to the file: a trigger that empties a table, one that refuses
// writes, one that copies them out; views, indexes, extra tables, and a
// table of the format replaced by a view.
const std::vector<std::string>& HostileChanges() {
    static const std::vector<std::string> s_changes = {
        "CREATE TRIGGER fuzz_t AFTER DELETE ON element BEGIN DELETE FROM object; END",
        "CREATE TRIGGER fuzz_t AFTER INSERT ON element BEGIN DELETE FROM element WHERE id <> NEW.id; END",
        "CREATE TRIGGER fuzz_t BEFORE INSERT ON object BEGIN SELECT RAISE(ABORT, 'refused by the file'); END",
        std::string("CREATE TABLE fuzz_copy(x); ") +
            "CREATE TRIGGER fuzz_t AFTER INSERT ON object BEGIN INSERT INTO fuzz_copy VALUES (NEW.data); END",
        "CREATE TRIGGER fuzz_t AFTER UPDATE ON meta BEGIN UPDATE element SET data = '{}'; END",
        "CREATE TRIGGER fuzz_t BEFORE DELETE ON element BEGIN SELECT RAISE(IGNORE); END",
        "CREATE VIEW fuzz_view AS SELECT * FROM element",
        "ALTER TABLE doc_upgrader RENAME TO fuzz_old; CREATE VIEW doc_upgrader AS SELECT * FROM fuzz_old",
        "ALTER TABLE meta RENAME TO fuzz_meta; CREATE VIEW meta AS SELECT * FROM fuzz_meta",
        "CREATE INDEX fuzz_index ON element(kind)",
        "CREATE UNIQUE INDEX fuzz_index ON object(slot)",
        "CREATE TABLE fuzz_extra(a PRIMARY KEY, b)",
        "CREATE VIRTUAL TABLE fuzz_virtual USING fts5(x)",
    };
    return s_changes;
}

int64_t SelectInteger(sqlite3* db, const char* sql, int64_t value, int64_t fallback) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return fallback;
    sqlite3_bind_int64(s, 1, value);
    const int64_t out = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : fallback;
    sqlite3_finalize(s);
    return out;
}

// Runs `sql` with ?1 and ?2 bound until it changes nothing (a bounded number of times).
void RunUntilUnchanged(sqlite3* db, const std::string& sql, int64_t first, int64_t second) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return;
    sqlite3_bind_int64(s, 1, first);
    sqlite3_bind_int64(s, 2, second);
    for (int i = 0; i < 64; ++i) {
        if (sqlite3_step(s) != SQLITE_DONE || sqlite3_changes(db) == 0) break;
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

// Gives the element at `row` in id order the id `id` wherever it is stored:
// its row, its objects' rows and every JSON integer equal to its old id.
void Renumber(sqlite3* db, int64_t row, int64_t id) {
    const int64_t old = SelectInteger(db, "SELECT id FROM element ORDER BY id LIMIT 1 OFFSET ?1", row, -1);
    if (old < 0) return;
    RunUntilUnchanged(db, "UPDATE OR IGNORE element SET id = ?2 WHERE id = ?1", old, id);
    RunUntilUnchanged(db, "UPDATE OR IGNORE object SET element_id = ?2 WHERE element_id = ?1", old, id);
    for (const char* place :
         {"element SET data = json_set(data", "object SET data = json_set(data", "meta SET value = json_set(value"}) {
        const std::string column = std::string(place).substr(std::string(place).rfind('(') + 1);
        const std::string found = "FROM json_tree(" + column + ") WHERE type = 'integer' AND atom = ?1";
        RunUntilUnchanged(db,
                          std::string("UPDATE OR IGNORE ") + place + ", (SELECT fullkey " + found +
                              " LIMIT 1), ?2) WHERE json_valid(" + column + ") AND EXISTS (SELECT 1 " + found + ")",
                          old, id);
    }
}

void Reload(sqlite3*& db, const std::string& bytes) {
    sqlite3_close(db);
    db = Deserialize(bytes);
}

// Overwrites a few bytes of one page of the file, or cuts the file at a page,
// as a torn write or a bad disk leaves it.
void DamagePage(sqlite3*& db, InputReader& in) {
    std::string bytes = DatabaseBytes(db);
    if (bytes.size() < 512) return;
    const unsigned stored = (static_cast<uint8_t>(bytes[16]) << 8) | static_cast<uint8_t>(bytes[17]);
    const size_t pageSize = stored == 1 ? 65536 : std::max(512u, stored);
    const size_t pages = std::max<size_t>(1, bytes.size() / pageSize);
    const size_t page = in.Byte() % pages;
    const size_t at = std::min(bytes.size() - 1, page * pageSize + in.Word() % pageSize);
    const uint8_t how = in.Byte();
    const size_t count = std::min<size_t>(1 + how / 8 % 16, bytes.size() - at);
    for (size_t i = 0; i < count; ++i) {
        char& b = bytes[at + i];
        switch (how % 5) {
            case 0: b = static_cast<char>(in.Byte()); break;
            case 1: b = 0; break;
            case 2: b = static_cast<char>(0xFF); break;
            case 3: b = static_cast<char>(b ^ in.Byte()); break;
            default: bytes.resize(std::max<size_t>(1, page) * pageSize); return Reload(db, bytes);
        }
    }
    Reload(db, bytes);
}

// One mutation: [what][table][column][row, two bytes][value...]. The wide
// inputs have six more kinds, and edge ids and long texts among their values.
void Mutate(sqlite3*& db, const Seed& seed, InputReader& in, bool wide) {
    if (seed.Tables.empty()) return;
    const uint8_t what = in.Byte() % (wide ? 16 : 10);
    const TableStatements& s = seed.Statements[in.Byte() % seed.Statements.size()];
    const size_t column = in.Byte() % s.Set.size();
    const int64_t row = in.Word() % 512;
    switch (what) {
        case 0:
        case 1:
        case 2: return Run(db, s.Set[column], in, true, row, 0, wide);
        case 3: return Run(db, s.Add[column], in, false, row);
        case 4: return Run(db, s.Delete, in, false, row);
        case 5: return Run(db, s.Duplicate, in, false, row);
        case 6:
            sqlite3_exec(db, seed.FileChanges[in.Byte() % seed.FileChanges.size()].c_str(), nullptr, nullptr, nullptr);
            return;
        case 7: return Run(db, s.Set[column], in, true, row % 4, 0, wide);
        case 8: {
            const int64_t node = in.Byte();
            return Run(db, s.JsonSet[column], in, true, row, node, wide);
        }
        case 9: return Run(db, s.JsonRemove[column], in, false, row, in.Byte());
        case 10:
            sqlite3_exec(db, HostileChanges()[in.Byte() % HostileChanges().size()].c_str(), nullptr, nullptr, nullptr);
            return;
        case 11: return DamagePage(db, in);
        case 12: return Renumber(db, row % 64, EdgeId(in.Byte()));
        case 13: return Renumber(db, row % 64, static_cast<int64_t>(in.Word()) + 1);
        default: {
            const int64_t node = in.Byte();
            return Run(db, s.JsonSet[column], in, true, row % 64, node, wide);
        }
    }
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

// With QIM_FUZZ_DUMP set to a path, the damaged document is written there
// before it is opened, to look into a fault with the sqlite3 shell.
void DumpIfAsked(sqlite3* db) {
    const char* path = std::getenv("QIM_FUZZ_DUMP");
    if (!path) return;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << DatabaseBytes(db);
}

}  // namespace

void Fault(const std::string& what, const std::wstring& error) {
    std::fprintf(stderr, "document file fault: %s\n%s\n", what.c_str(), kest::ToUtf8(error).c_str());
    std::abort();
}

void Expect(bool condition, const std::string& what, const std::wstring& error) {
    if (!condition) Fault(what, error);
}

void CheckSavesAndReopens(kest::IDocument* document, bool mayRefuse) {
    sqlite3* first = SaveConnection(0);
    sqlite3* second = SaveConnection(1);
    const kest::DocumentFileResult saved = kest::DocumentFile::SaveDatabase(document, first, "first.qimdoc");
    if (!saved.Succeeded && mayRefuse) {
        ExpectNamesFile(saved.Error, "first.qimdoc");
        return Empty(first);
    }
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

sqlite3* ApplyInput(const uint8_t* data, size_t size) {
    InputReader in(data, size);
    const Seed& seed = Seeds(false)[in.Byte() % Seeds(false).size()];
    sqlite3* db = Deserialize(seed.Bytes);
    for (int i = 0; i < 8 && !in.AtEnd(); ++i) Mutate(db, seed, in, false);
    DumpIfAsked(db);
    return db;
}

sqlite3* ApplyWideInput(InputReader& in) {
    const Seed& seed = Seeds(true)[in.Byte() % Seeds(true).size()];
    sqlite3* db = Deserialize(seed.Bytes);
    const int mutations = in.Byte() % 9;
    for (int i = 0; i < mutations && !in.AtEnd(); ++i) Mutate(db, seed, in, true);
    DumpIfAsked(db);
    return db;
}

kest::OwnerPtr<kest::IDocument> OpenChecked(sqlite3* db, const std::string& name) {
    const std::string before = DatabaseBytes(db);
    kest::DocumentFileResult opened = kest::DocumentFile::OpenDatabase(db, name);
    Expect(DatabaseBytes(db) == before, "opening wrote to the file");
    const kest::DocumentFileResult ahead =
        kest::DocumentFile::OpenDatabase(db, name, kest::DocumentFile::ReadAhead::On);
    Expect(ahead.Succeeded == opened.Succeeded && ahead.Error == opened.Error,
           "reading ahead on a thread reads otherwise", ahead.Error + L"\n" + opened.Error);
    if (!opened.Succeeded) {
        Expect(!opened.Document, "a failed open gave a document");
        ExpectNamesFile(opened.Error, name);
        return nullptr;
    }
    Expect(opened.Document != nullptr, "a successful open gave no document");
    return std::move(opened.Document);
}

void ExpectNamesFile(const std::wstring& error, const std::string& name) {
    Expect(error.rfind(L"\"" + kest::FromUtf8(name) + L"\": ", 0) == 0, "the error does not name the file", error);
}

void CheckOpen(sqlite3* db, const std::string& name) {
    const kest::OwnerPtr<kest::IDocument> document = OpenChecked(db, name);
    if (document) CheckSavesAndReopens(document.get());
}

int DocumentFileTarget(const uint8_t* data, size_t size) {
    sqlite3* db = ApplyInput(data, size);
    CheckOpen(db, "input.qimdoc");
    sqlite3_close(db);
    return 0;
}

}  // namespace qimfuzz
