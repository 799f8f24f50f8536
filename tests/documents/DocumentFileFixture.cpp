/*
 * Gives each test its own folder for document files, opens them through the library, and goes
 * straight to SQLite to create, rewrite or read their rows. The SELECTs that present a version 2
 * file in the version 1 shape are shared: ToVersion1 copies their results into real tables, and
 * Rows wraps them in temporary views. Both need v1_cell registered on their own connection before
 * that SQL runs.
 */
#include "DocumentFileFixture.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "StoredProbe.h"

namespace qimtest {

namespace fs = std::filesystem;

// A suite that declares its own SetUpTestSuite hides this one and has to call it, or the probe
// schemas are not added.
void DocumentFileTest::SetUpTestSuite() {
    StoredProbe::AddNdbSchema();
    ComponentProbe::AddNdbSchema();
}

void DocumentFileTest::SetUp() {
    DocumentTest::SetUp();
    // The flag is static and outlives a test, so a suite that opens once would otherwise switch
    // off the comparison for whatever test runs next in the process.
    s_openTwice = true;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id keeps test programs running side by side apart, and the suite and test name
    // keep tests apart, as in qim-documents-4242/FamilyFields.SomeTest.
    m_folder = (fs::temp_directory_path() / ("qim-documents-" + std::to_string(::getpid())) /
                (std::string(info->test_suite_name()) + "." + info->name()))
                   .string();
    // A process id can come round again, so a folder left by an earlier run is emptied before use.
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
}

void DocumentFileTest::TearDown() {
    DocumentTest::TearDown();
    // The overloads taking an error code do not throw, so a failed clean-up does not fail the
    // test. The plain remove below deletes only an empty folder and therefore leaves the parent
    // alone while it still holds another test's folder.
    std::error_code ec;
    fs::remove_all(m_folder, ec);
    // The per-process folder goes once its last test folder is gone.
    fs::remove(fs::path(m_folder).parent_path(), ec);
}

kest::DocumentFileResult DocumentFileTest::Open(const std::string& path) {
    // Only the presence of the variable counts; even an empty value turns read-ahead on.
    if (!std::getenv("QIM_TEST_READ_AHEAD")) return kest::DocumentFile::Open(path);
    kest::DocumentFileResult ahead = kest::DocumentFile::Open(path, kest::DocumentFile::ReadAhead::On);
    if (!s_openTwice) return ahead;
    // The second document lives only until the end of this statement, and the caller gets the one
    // opened with read-ahead. Whatever opening does to global state happens twice here, which is
    // why tests that count such effects call OpenOnce.
    EXPECT_EQ(OpenedText(ahead), OpenedText(kest::DocumentFile::Open(path))) << path;
    return ahead;
}

// Lists are written in the order the report and the document give them, so a different order
// counts as a difference. Elements enter by id alone, and a failed open without a document ends
// after the report. An object taken from version 1 to 2 ends its line in "1>2".
std::string DocumentFileTest::OpenedText(const kest::DocumentFileResult& opened) {
    const kest::DocumentFileReport& r = opened.Report;
    std::string text = (opened.Succeeded ? "opened\n" : "failed\n") + kest::ToUtf8(opened.Error) + "\n";
    for (const kest::UpgradedObject& u : r.UpgradedObjects)
        text += "upgraded " + std::to_string(u.Element.AsInt64()) + " " + u.Slot + " " + u.ClassName + " " +
                std::to_string(u.FromVersion) + ">" + std::to_string(u.ToVersion) + "\n";
    for (const std::wstring& run : r.UpgradersRun) text += "ran " + kest::ToUtf8(run) + "\n";
    for (const std::wstring& problem : r.UpgraderProblems) text += "upgrader " + kest::ToUtf8(problem) + "\n";
    for (const kest::UnreadObject& u : r.UnreadObjects)
        text += "unread " + std::to_string(u.Element.AsInt64()) + " " + u.Slot + " " + u.ClassIdText + " " +
                u.ClassName + "\n";
    for (const std::string& missing : r.MissingClasses) text += "missing " + missing + "\n";
    if (!opened.Document) return text;
    for (const kest::IElement* element : opened.Document->GetAllElements())
        text += "element " + std::to_string(element->GetElementId().AsInt64()) + "\n";
    return text;
}

std::string DocumentFileTest::Path(const std::string& name) const { return (fs::path(m_folder) / name).string(); }

void DocumentFileTest::Sql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // Opening creates the file if it does not exist, which is how CreateEmptyDocumentFile gets a
    // new one.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    // Runs all statements in the text in turn and stops at the first that fails; those before it
    // stay in effect unless the text opened a transaction.
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "") << "\n" << sql;
    sqlite3_free(message);
    sqlite3_close(db);
}

namespace {

// v1_cell(type, atom, value): the version 1 cell of a version 2 value as
// json_each gives it: a blob's array of doubles or {"blob":"<hex>"} as the
// blob, any other value as its atom.
void Version1Cell(sqlite3_context* context, int, sqlite3_value** args) {
    const auto* type = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    const auto* json = reinterpret_cast<const char*>(sqlite3_value_text(args[2]));
    const std::string kind = type ? type : "";
    // For a plain JSON value the atom already has the right SQL type: a number stays a number, a
    // string loses its quotes, and JSON null becomes NULL.
    if (kind != "array" && kind != "object") return sqlite3_result_value(context, args[1]);
    std::string bytes;
    const std::string text = json ? json : "";
    if (kind == "array") {
        // Starts behind the opening bracket and steps over each comma. For [1.5,2] it reads 1.5,
        // then 2, stops at the closing bracket and yields 16 bytes in the machine's own byte
        // order; [] yields an empty blob, not NULL.
        for (const char* at = text.c_str() + 1; *at && *at != ']';) {
            char* end = nullptr;
            const double d = std::strtod(at, &end);
            bytes.append(reinterpret_cast<const char*>(&d), sizeof d);
            at = *end == ',' ? end + 1 : end;
        }
    } else {
        // The last two quotes enclose the hex digits. For {"blob":"0aff"} the pairs "0a" and "ff"
        // give two bytes; with no digits the quotes are adjacent and the loop does not run.
        const size_t close = text.rfind('"'), open = text.rfind('"', close - 1);
        for (size_t i = open + 1; i + 1 < close; i += 2)
            bytes.push_back(static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16)));
    }
    // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the buffer is gone when this
    // function returns.
    sqlite3_result_blob(context, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

// The rows of a version 2 file in the version 1 shape, as SELECTs.
const char* const kVersion1Element = "SELECT id, seq, kind FROM main.element";
// Turns each entry of the data array into a row, using its position to pick the name and type from
// the layout's parallel arrays: with names ["Name","TypeId"] and data ["x",-1], ord 1 is TypeId
// with -1. The main. prefix is needed because Rows defines temporary views with the same names,
// and a bare name would find the view. Column order here and in the other SELECTs must match the
// version 1 tables, since ToVersion1 inserts with SELECT *.
const char* const kVersion1Value =
    "SELECT e.id AS element_id, CAST(j.key AS INTEGER) AS ord, json_extract(l.names, '$[' || j.key || ']') AS name,"
    " json_extract(l.types, '$[' || j.key || ']') AS type, v1_cell(j.type, j.atom, j.value) AS value"
    " FROM main.element e JOIN main.layout l ON l.id = e.layout, json_each(e.data) j";
// Class id, name and version sit once in the shared layout row; the join repeats them for every
// object that uses it.
const char* const kVersion1Object =
    "SELECT o.element_id, o.ord, o.slot, l.class_id, l.class_name, l.version"
    " FROM main.object o JOIN main.layout l ON l.id = o.layout";
// The object's own ord becomes object_ord, because ord here is the position of the value within
// that object.
const char* const kVersion1Property =
    "SELECT o.element_id, o.ord AS object_ord, CAST(j.key AS INTEGER) AS ord,"
    " json_extract(l.names, '$[' || j.key || ']') AS name, json_extract(l.types, '$[' || j.key || ']') AS type,"
    " v1_cell(j.type, j.atom, j.value) AS value FROM main.object o JOIN main.layout l ON l.id = o.layout,"
    " json_each(o.data) j";

int64_t FormatVersion(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
    const int64_t version = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : 0;
    sqlite3_finalize(s);
    return version;
}

// SQLite keeps functions per connection, not in the file, so each connection that uses the SELECTs
// above has to call this first.
void AddVersion1Cell(sqlite3* db) {
    sqlite3_create_function(db, "v1_cell", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Version1Cell, nullptr,
                            nullptr);
}

// Returns the error text, empty on success. Execution stops at the first failing statement.
std::string Exec(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    std::string text = message ? message : "";
    sqlite3_free(message);
    return text;
}

}  // namespace

void DocumentFileTest::ToVersion1(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The SELECTs read the version 2 tables, so a file in any other version ends the test here
    // before anything is changed.
    ASSERT_EQ(FormatVersion(db), 2);
    AddVersion1Cell(db);
    // The rows go to temporary tables first, because element and object are dropped and then
    // created again under the same names with other columns. All of it, the version number
    // included, is one transaction: a failing statement stops the batch before COMMIT, and closing
    // the connection rolls the file back. The tables meta and doc_upgrader are left as they are.
    const std::string error = Exec(
        db, std::string("BEGIN; CREATE TEMP TABLE e1 AS ") + kVersion1Element + "; CREATE TEMP TABLE v1 AS " +
                kVersion1Value + "; CREATE TEMP TABLE o1 AS " + kVersion1Object + "; CREATE TEMP TABLE p1 AS " +
                kVersion1Property +
                "; DROP TABLE main.element; DROP TABLE main.object; DROP TABLE main.layout;"
                "CREATE TABLE element(id INTEGER PRIMARY KEY NOT NULL, seq INTEGER NOT NULL, kind TEXT NOT NULL);"
                "CREATE TABLE element_value(element_id INTEGER NOT NULL, ord INTEGER NOT NULL, name TEXT NOT NULL,"
                " type TEXT NOT NULL, value, PRIMARY KEY(element_id, ord)) WITHOUT ROWID;"
                "CREATE TABLE object(element_id INTEGER NOT NULL, ord INTEGER NOT NULL, slot TEXT NOT NULL,"
                " class_id TEXT NOT NULL, class_name TEXT NOT NULL, version INTEGER NOT NULL,"
                " PRIMARY KEY(element_id, ord)) WITHOUT ROWID;"
                "CREATE TABLE property(element_id INTEGER NOT NULL, object_ord INTEGER NOT NULL, ord INTEGER NOT NULL,"
                " name TEXT NOT NULL, type TEXT NOT NULL, value, PRIMARY KEY(element_id, object_ord, ord))"
                " WITHOUT ROWID;"
                "INSERT INTO main.element SELECT * FROM e1; INSERT INTO main.element_value SELECT * FROM v1;"
                "INSERT INTO main.object SELECT * FROM o1; INSERT INTO main.property SELECT * FROM p1;"
                "PRAGMA user_version = 1; COMMIT;");
    EXPECT_EQ(error, "");
    sqlite3_close(db);
}

std::vector<std::string> DocumentFileTest::Rows(const std::string& path, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // Opening read-only keeps a query from changing the file or creating a missing one. Temporary
    // views still work, since they live in the connection's own temporary database.
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // A version 2 file is read through views in the version 1 shape; main.* are its own tables.
    if (FormatVersion(db) == 2) {
        AddVersion1Cell(db);
        EXPECT_EQ(
            Exec(db, std::string("CREATE TEMP VIEW element AS ") + kVersion1Element +
                         "; CREATE TEMP VIEW element_value AS " + kVersion1Value + "; CREATE TEMP VIEW object AS " +
                         kVersion1Object + "; CREATE TEMP VIEW property AS " + kVersion1Property),
            "");
    }
    // Captures nothing so that it converts to the C callback type; the result list comes in
    // through the void pointer instead. A row holding 7 and null becomes "7|NULL". Returning
    // anything but 0 would abort the query.
    auto collect = [](void* out, int n, char** values, char**) {
        std::string row;
        for (int i = 0; i < n; ++i) row += (i ? "|" : "") + std::string(values[i] ? values[i] : "NULL");
        static_cast<std::vector<std::string>*>(out)->push_back(row);
        return 0;
    };
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), collect, &rows, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
    return rows;
}

// The stored format as the file documentation gives it.
void DocumentFileTest::CreateEmptyDocumentFile(const std::string& path) {
    // The path must not hold such tables yet, because a plain CREATE TABLE fails on an existing
    // one. The layout is version 1, the one InsertTypeElement writes to.
    Sql(path,
        "PRAGMA application_id = 1363758404; PRAGMA user_version = 1;"
        "CREATE TABLE meta(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
        "CREATE TABLE element(id INTEGER PRIMARY KEY NOT NULL, seq INTEGER NOT NULL, kind TEXT NOT NULL);"
        "CREATE TABLE element_value(element_id INTEGER NOT NULL, ord INTEGER NOT NULL, name TEXT NOT NULL,"
        " type TEXT NOT NULL, value, PRIMARY KEY(element_id, ord)) WITHOUT ROWID;"
        "CREATE TABLE object(element_id INTEGER NOT NULL, ord INTEGER NOT NULL, slot TEXT NOT NULL,"
        " class_id TEXT NOT NULL, class_name TEXT NOT NULL, version INTEGER NOT NULL,"
        " PRIMARY KEY(element_id, ord)) WITHOUT ROWID;"
        "CREATE TABLE property(element_id INTEGER NOT NULL, object_ord INTEGER NOT NULL, ord INTEGER NOT NULL,"
        " name TEXT NOT NULL, type TEXT NOT NULL, value, PRIMARY KEY(element_id, object_ord, ord)) WITHOUT ROWID;"
        "CREATE TABLE doc_upgrader(id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL) WITHOUT ROWID;"
        "INSERT INTO meta VALUES('name', 'fixture'), ('next_element_id', 1), ('save_token', 'fixture');");
}

void DocumentFileTest::InsertTypeElement(const std::string& path, int64_t id, const std::string& classId, int version,
                                         const std::vector<std::string>& properties) {
    // The id also serves as seq, and as a suffix that keeps the names of several types apart.
    const std::string e = std::to_string(id);
    std::string sql =
        "INSERT INTO element VALUES(" + e + ", " + e +
        ", 'kest::IGenericType');"
        "INSERT INTO element_value VALUES"
        "(" +
        e + ", 0, 'Name', 'std::wstring', '类型" + e +
        "'),"
        "(" +
        e +
        ", 1, 'CategoryUid', 'kest::UniIdentity', '{C1A0E001-7A51-4C3B-9D10-2F6B8E4A0002} ViewportTitleType'),"
        "(" +
        e +
        ", 2, 'ImplementationUid', 'kest::UniIdentity', '{E4521CA9-63FF-4061-838A-8E105E065909} ViewportTitleType'),"
        "(" +
        e +
        ", 3, 'TypeId', 'ElementId', -1),"
        "(" +
        e +
        ", 4, 'HostElementId', 'ElementId', -1);"
        "INSERT INTO object VALUES(" +
        e + ", 0, 'ExternalData:QvEntityExternalDataId', '" + classId + "', 'ViewportTitleType', " +
        std::to_string(version) + ");";
    // Each entry is pasted in as SQL and has to bring its own quotes. With id 5, the second entry
    // of CurrentTitleTypeProperties becomes VALUES(5, 0, 1, 'StyleType', 'ViewportTitleStyle', 2):
    // element, object 0, ord 1, then name, type and value.
    for (size_t i = 0; i < properties.size(); ++i)
        sql += "INSERT INTO property VALUES(" + e + ", 0, " + std::to_string(i) + ", " + properties[i] + ");";
    Sql(path, sql);
}

std::vector<std::string> DocumentFileTest::CurrentTitleTypeProperties() {
    // Order matters, as an entry's index becomes its ord in the property table.
    return {"'pOwnerElement', 'kest::IElement*', NULL", "'StyleType', 'ViewportTitleStyle', 2",
            "'IndexCharSize', 'double', 4.0",           "'DistanceBetweenNameLine', 'double', 5.0",
            "'DistanceBetweenLineLine', 'double', 1.5", "'DistanceBetweenNameRatio', 'double', 9.0"};
}

}  // namespace qimtest
