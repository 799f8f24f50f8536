#include "DocumentFileFixture.h"

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "StoredProbe.h"

namespace qimtest {

namespace fs = std::filesystem;

void DocumentFileTest::SetUpTestSuite() {
    StoredProbe::AddNdbSchema();
    ComponentProbe::AddNdbSchema();
}

void DocumentFileTest::SetUp() {
    DocumentTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_folder = (fs::temp_directory_path() / ("qim-documents-" + std::to_string(::getpid())) /
                (std::string(info->test_suite_name()) + "." + info->name()))
                   .string();
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
}

void DocumentFileTest::TearDown() {
    DocumentTest::TearDown();
    std::error_code ec;
    fs::remove_all(m_folder, ec);
    // The per-process folder goes once its last test folder is gone.
    fs::remove(fs::path(m_folder).parent_path(), ec);
}

std::string DocumentFileTest::Path(const std::string& name) const { return (fs::path(m_folder) / name).string(); }

void DocumentFileTest::Sql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "") << "\n" << sql;
    sqlite3_free(message);
    sqlite3_close(db);
}

std::vector<std::string> DocumentFileTest::Rows(const std::string& path, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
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
    for (size_t i = 0; i < properties.size(); ++i)
        sql += "INSERT INTO property VALUES(" + e + ", 0, " + std::to_string(i) + ", " + properties[i] + ");";
    Sql(path, sql);
}

std::vector<std::string> DocumentFileTest::CurrentTitleTypeProperties() {
    return {"'pOwnerElement', 'kest::IElement*', NULL", "'StyleType', 'ViewportTitleStyle', 2",
            "'IndexCharSize', 'double', 4.0",           "'DistanceBetweenNameLine', 'double', 5.0",
            "'DistanceBetweenLineLine', 'double', 1.5", "'DistanceBetweenNameRatio', 'double', 9.0"};
}

}  // namespace qimtest
