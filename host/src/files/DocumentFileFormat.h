#pragma once
// The tables of a document file (host/DocumentFile.md) and the statements
// that read and write them. All are constants; values are always bound.
#include <filesystem>
#include <string>
#include <string_view>

#include "files/Sqlite.h"
#include "kest/Diagnostics.h"
#include "kest/DocumentFile.h"

namespace kest::docfile {

// ---- version 2: names and types once per layout, an object's values in one row ----

inline constexpr const char* kCreateTables =
    "CREATE TABLE meta(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
    "CREATE TABLE layout(id INTEGER PRIMARY KEY NOT NULL, class_id TEXT NOT NULL, class_name TEXT NOT NULL,"
    " version INTEGER NOT NULL, names TEXT NOT NULL, types TEXT NOT NULL);"
    "CREATE TABLE element(id INTEGER PRIMARY KEY NOT NULL, seq INTEGER NOT NULL, kind TEXT NOT NULL,"
    " layout INTEGER NOT NULL, data TEXT NOT NULL);"
    "CREATE TABLE object(element_id INTEGER NOT NULL, ord INTEGER NOT NULL, slot TEXT NOT NULL,"
    " layout INTEGER NOT NULL, data TEXT NOT NULL, PRIMARY KEY(element_id, ord)) WITHOUT ROWID;"
    "CREATE TABLE doc_upgrader(id TEXT PRIMARY KEY NOT NULL, name TEXT NOT NULL) WITHOUT ROWID;";

// The tables of either version, so that a full save replaces a version 1 file.
inline constexpr const char* kDropTables =
    "DROP TABLE IF EXISTS meta; DROP TABLE IF EXISTS layout; DROP TABLE IF EXISTS element;"
    "DROP TABLE IF EXISTS element_value; DROP TABLE IF EXISTS object; DROP TABLE IF EXISTS property;"
    "DROP TABLE IF EXISTS doc_upgrader;";

// The values of DocumentFile::ApplicationId and DocumentFile::FormatVersion.
inline constexpr const char* kSetHeader = "PRAGMA application_id = 1363758404; PRAGMA user_version = 2;";
static_assert(DocumentFile::ApplicationId == 1363758404 && DocumentFile::FormatVersion == 2);
static_assert(DocumentFile::LockWaitMs == kBusyTimeoutMs);

inline constexpr const char* kInsertLayout =
    "INSERT INTO layout(id, class_id, class_name, version, names, types) VALUES(?1, ?2, ?3, ?4, ?5, ?6)";
inline constexpr const char* kInsertElement =
    "INSERT INTO element(id, seq, kind, layout, data) VALUES(?1, ?2, ?3, ?4, ?5)";
inline constexpr const char* kInsertObject =
    "INSERT INTO object(element_id, ord, slot, layout, data) VALUES(?1, ?2, ?3, ?4, ?5)";
inline constexpr const char* kDeleteElement = "DELETE FROM element WHERE id = ?1";
inline constexpr const char* kDeleteObjects = "DELETE FROM object WHERE element_id = ?1";
inline constexpr const char* kPutMeta = "INSERT OR REPLACE INTO meta(key, value) VALUES(?1, ?2)";
inline constexpr const char* kClearUpgraders = "DELETE FROM doc_upgrader";
inline constexpr const char* kInsertUpgrader = "INSERT INTO doc_upgrader(id, name) VALUES(?1, ?2)";

inline constexpr const char* kSelectMeta = "SELECT value FROM meta WHERE key = ?1";
inline constexpr const char* kSelectUpgraders = "SELECT id, name FROM doc_upgrader ORDER BY id";
inline constexpr const char* kSelectLayouts =
    "SELECT id, class_id, class_name, version, names, types FROM layout ORDER BY id";
inline constexpr const char* kSelectElements = "SELECT id, seq, kind, layout, data FROM element ORDER BY id";
inline constexpr const char* kSelectObjects =
    "SELECT element_id, ord, slot, layout, data FROM object ORDER BY element_id, ord";

// ---- version 1: one row per value (read only) ----

inline constexpr const char* kSelectElementsV1 = "SELECT id, seq, kind FROM element ORDER BY id";
inline constexpr const char* kSelectValuesV1 =
    "SELECT element_id, ord, name, type, value FROM element_value ORDER BY element_id, ord";
inline constexpr const char* kSelectObjectsV1 =
    "SELECT element_id, ord, slot, class_id, class_name, version FROM object ORDER BY element_id, ord";
inline constexpr const char* kSelectPropertiesV1 =
    "SELECT element_id, object_ord, ord, name, type, value FROM property ORDER BY element_id, object_ord, ord";

inline constexpr const char* kMetaName = "name";
inline constexpr const char* kMetaNextElementId = "next_element_id";
inline constexpr const char* kMetaSaveToken = "save_token";
// 1 when the document was made with current data (kest::IDocument::IsCreatedWithCurrentData);
// files written before it was recorded lack the row and read as 0.
inline constexpr const char* kMetaCurrentData = "current_data";

// What the start of a file says.
struct Header {
    bool Readable = false;  // an SQLite database at all, and readable now
    int64_t ApplicationId = 0;
    int64_t FormatVersion = 0;
    int64_t TableCount = 0;
    // When not readable: SQLite's first error. SQLITE_NOTADB is a file that
    // is not a database; others (a lock, a read-only file with an interrupted
    // save) say nothing about what the file holds.
    int ErrorCode = SQLITE_OK;
    std::string Error;
    bool IsNotDatabase() const { return !Readable && (ErrorCode & 0xff) == SQLITE_NOTADB; }
};

// One statement, so that opening and saving parse it once.
inline constexpr const char* kSelectHeader =
    "SELECT (SELECT application_id FROM pragma_application_id), (SELECT user_version FROM pragma_user_version),"
    " (SELECT count(*) FROM sqlite_master)";

inline Header ReadHeader(SqliteDatabase& db) {
    Header h;
    SqliteStatement s = db.Prepare(kSelectHeader);
    if (s.IsValid() && s.Step() == SQLITE_ROW) {
        h.ApplicationId = s.ColumnInt(0);
        h.FormatVersion = s.ColumnInt(1);
        h.TableCount = s.ColumnInt(2);
        h.Readable = true;
        return h;
    }
    h.ErrorCode = db.ErrorCode();
    h.Error = db.ErrorMessage();
    if (h.ErrorCode == SQLITE_OK) h.ErrorCode = SQLITE_ERROR;
    return h;
}

inline std::wstring FileText(const std::string& path) { return L"\"" + FromUtf8(path) + L"\""; }

// A file as a document records where it was opened from or saved to: its
// full path with links resolved, or the name of a database the caller holds.
inline std::string FileIdentity(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    const std::filesystem::path full =
        ec ? std::filesystem::path(path) : std::filesystem::weakly_canonical(absolute, ec);
    return "file:" + (ec ? absolute.string() : full.string());
}
inline std::string DatabaseIdentity(const std::string& name) { return "database:" + name; }

// The tables of either version. Indexes and SQLite's own tables (statistics)
// may be added by hand and only speed up reading; nothing else belongs to a
// document: triggers, views, virtual tables and other tables are refused.
inline bool IsDocumentTable(std::string_view name) {
    for (const char* table : {"meta", "layout", "element", "object", "doc_upgrader", "element_value", "property"})
        if (name == table) return true;
    return false;
}

// The first object in the file's schema that a document file does not have,
// as words ("trigger \"t\""); empty when there is none. False when the
// schema cannot be read.
inline bool FindForeignObject(SqliteDatabase& db, std::wstring& found) {
    SqliteStatement s = db.Prepare("SELECT type, name, sql FROM sqlite_master ORDER BY rowid");
    if (!s.IsValid()) return false;
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        const std::string_view type = s.ColumnView(0), name = s.ColumnView(1), sql = s.ColumnView(2);
        if (type == "index" || name.substr(0, 7) == "sqlite_") continue;
        const bool isVirtual = sql.size() >= 14 && sqlite3_strnicmp(sql.data(), "CREATE VIRTUAL", 14) == 0;
        if (type == "table" && !isVirtual && IsDocumentTable(name)) continue;
        found =
            FromUtf8(std::string(isVirtual ? "virtual table" : type)) + L" \"" + FromUtf8(std::string(name)) + L"\"";
        return true;
    }
    found.clear();
    return rc == SQLITE_DONE;
}

inline std::wstring ForeignObjectText(const std::wstring& found) {
    return L"holds " + found + L", which a document file does not have";
}

}  // namespace kest::docfile
