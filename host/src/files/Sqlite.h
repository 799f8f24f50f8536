#pragma once
// A thin owner of an SQLite connection and its prepared statements. Every
// statement text is a constant of the host; values are bound, never spliced.
#include <sqlite3.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace kest {

class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3* db, const char* sql) : m_db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) m_stmt = nullptr;
    }
    SqliteStatement(SqliteStatement&& o) noexcept : m_db(o.m_db), m_stmt(o.m_stmt) { o.m_stmt = nullptr; }
    SqliteStatement& operator=(SqliteStatement&& o) noexcept {
        std::swap(m_db, o.m_db);
        std::swap(m_stmt, o.m_stmt);
        m_fetched = 0;
        o.m_fetched = 0;
        return *this;
    }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement() { sqlite3_finalize(m_stmt); }

    bool IsValid() const { return m_stmt != nullptr; }
    sqlite3_stmt* Get() const { return m_stmt; }

    // Binding leaves texts and blobs with the caller until the next Step.
    void BindInt(int index, int64_t v) { sqlite3_bind_int64(m_stmt, index, v); }
    void BindDouble(int index, double v) { sqlite3_bind_double(m_stmt, index, v); }
    void BindText(int index, const std::string& v) {
        sqlite3_bind_text(m_stmt, index, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    }
    void BindBlob(int index, const void* data, size_t size) {
        sqlite3_bind_blob(m_stmt, index, data, static_cast<int>(size), SQLITE_STATIC);
    }
    void BindNull(int index) { sqlite3_bind_null(m_stmt, index); }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() {
        m_fetched = 0;
        return sqlite3_step(m_stmt);
    }
    // Runs a statement that returns no rows and makes it ready for the next use.
    bool Run() {
        const int rc = Step();
        Reset();
        return rc == SQLITE_DONE;
    }
    void Reset() {
        m_fetched = 0;
        sqlite3_reset(m_stmt);
    }

    // Columns of the current row; each is fetched from SQLite once per row,
    // since the reader asks for a column's type and value in turn.
    int ColumnType(int column) const { return sqlite3_value_type(Value(column)); }
    int64_t ColumnInt(int column) const { return sqlite3_value_int64(Value(column)); }
    double ColumnDouble(int column) const { return sqlite3_value_double(Value(column)); }
    std::string ColumnText(int column) const { return std::string(ColumnView(column)); }
    // Text without a copy, valid until the next Step.
    std::string_view ColumnView(int column) const {
        sqlite3_value* value = Value(column);
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return text ? std::string_view(text, static_cast<size_t>(sqlite3_value_bytes(value))) : std::string_view();
    }
    const void* ColumnBlob(int column) const { return sqlite3_value_blob(Value(column)); }
    size_t ColumnBytes(int column) const { return static_cast<size_t>(sqlite3_value_bytes(Value(column))); }

private:
    // The row's columns as SQLite holds them (valid until the next step or
    // reset); the first kFetched are kept once fetched.
    static constexpr int kFetched = 8;
    sqlite3_value* Value(int column) const {
        if (column < 0 || column >= kFetched) return sqlite3_column_value(m_stmt, column);
        const unsigned bit = 1u << column;
        if (!(m_fetched & bit)) {
            m_values[column] = sqlite3_column_value(m_stmt, column);
            m_fetched |= bit;
        }
        return m_values[column];
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    mutable sqlite3_value* m_values[kFetched] = {};
    mutable unsigned m_fetched = 0;
};

// How long a save or an open waits for another program to release its lock
// on the file before it gives up.
inline constexpr int kBusyTimeoutMs = 2000;

class SqliteDatabase {
public:
    SqliteDatabase() = default;
    // A connection the caller keeps and closes.
    explicit SqliteDatabase(sqlite3* borrowed) : m_db(borrowed), m_owned(false) {}
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;
    ~SqliteDatabase() {
        if (m_owned) sqlite3_close(m_db);
    }

    // Read-write, creating the file.
    bool OpenForWriting(const std::string& path) {
        return OpenWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) && SetBusyTimeout() && Harden(m_db);
    }
    // An existing file, for reading. Read-write where the file allows it, so
    // that SQLite can roll back a save that was interrupted (its journal left
    // beside the file); statements themselves cannot write.
    bool OpenForReading(const std::string& path) {
        if (!OpenWith(path, SQLITE_OPEN_READWRITE) && !OpenWith(path, SQLITE_OPEN_READONLY)) return false;
        return SetBusyTimeout() && Harden(m_db) && Execute("PRAGMA query_only = 1");
    }
    // A document is data: no SQL stored in it runs (triggers, views, functions
    // named in its schema), and no statement can damage the file's structure.
    static bool Harden(sqlite3* db) {
        for (const auto& [option, value] : kHardened)
            if (sqlite3_db_config(db, option, value, nullptr) != SQLITE_OK) return false;
        return true;
    }
    // The options Harden sets, and their values.
    static constexpr std::pair<int, int> kHardened[] = {{SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
                                                        {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
                                                        {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                                                        {SQLITE_DBCONFIG_DEFENSIVE, 1}};
    sqlite3* Get() const { return m_db; }
    int ErrorCode() const { return m_db ? sqlite3_extended_errcode(m_db) : SQLITE_NOMEM; }
    // SQLite's message for the last error, in words a user can act on where
    // SQLite's own are vague.
    std::string ErrorMessage() const { return m_db ? MessageOf(ErrorCode(), sqlite3_errmsg(m_db)) : "out of memory"; }
    static std::string MessageOf(int code, const char* sqliteText) {
        if (code == SQLITE_READONLY_ROLLBACK)
            return "a save was interrupted and cannot be rolled back while the file is read-only";
        if (code == SQLITE_READONLY_DIRECTORY) return "its folder is read-only, so no journal can be made beside it";
        switch (code & 0xff) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED: return "locked by another program";
            case SQLITE_READONLY: return "the file is read-only";
            default: return sqliteText;
        }
    }
    // Runs constant statements that take no values.
    bool Execute(const char* sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
    SqliteStatement Prepare(const char* sql) { return SqliteStatement(m_db, sql); }

    // A connection the caller holds, hardened while this lives, then given back as it was.
    class Hardened {
    public:
        explicit Hardened(sqlite3* db) : m_db(db) {
            for (size_t i = 0; i < std::size(kHardened); ++i)
                sqlite3_db_config(db, kHardened[i].first, -1, &m_before[i]);
            m_ok = Harden(db);
        }
        ~Hardened() {
            for (size_t i = 0; i < std::size(kHardened); ++i)
                sqlite3_db_config(m_db, kHardened[i].first, m_before[i], nullptr);
        }
        Hardened(const Hardened&) = delete;
        Hardened& operator=(const Hardened&) = delete;
        bool IsValid() const { return m_ok; }

    private:
        sqlite3* m_db;
        int m_before[std::size(kHardened)] = {};
        bool m_ok = false;
    };

private:
    bool OpenWith(const std::string& path, int flags) {
        if (m_db) sqlite3_close(m_db);
        m_db = nullptr;
        // One connection per save or open, used by one thread: no mutex per call.
        return sqlite3_open_v2(path.c_str(), &m_db, flags | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK;
    }
    bool SetBusyTimeout() { return sqlite3_busy_timeout(m_db, kBusyTimeoutMs) == SQLITE_OK; }

    sqlite3* m_db = nullptr;
    bool m_owned = true;
};

}  // namespace kest
