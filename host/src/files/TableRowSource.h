#pragma once
// The rows of the tables a document is read from, each table in its own
// order. Rows are stepped on the reading thread, or, once read-ahead starts,
// by a thread of their own that owns the statements and the connection and
// copies the rows into batches, so that SQLite steps while the reader decodes.
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "files/Sqlite.h"
#include "files/StoredObject.h"

namespace kest {

// A column as read out of SQLite: its class and its value. Texts and blobs
// are bytes of the batch, from `Offset`.
struct CopiedColumn {
    int Type = SQLITE_NULL;
    int64_t Integer = 0;
    double Real = 0;
    size_t Offset = 0;
    size_t Bytes = 0;
};

// The current row of a table: its statement's, or a copy read ahead. A copy
// answers as SQLite does for a column read by its own class; read otherwise
// it gives 0 or nothing, where SQLite would convert.
class TableRow {
public:
    int ColumnType(int column) const { return m_statement ? m_statement->ColumnType(column) : Copied(column).Type; }
    int64_t ColumnInt(int column) const {
        return m_statement ? m_statement->ColumnInt(column) : Copied(column).Integer;
    }
    std::string ColumnText(int column) const { return std::string(ColumnView(column)); }
    // Valid until the table's next step.
    std::string_view ColumnView(int column) const {
        if (m_statement) return m_statement->ColumnView(column);
        const CopiedColumn& c = Copied(column);
        return {m_bytes + c.Offset, c.Bytes};
    }
    // A copied number counts no bytes: its text is far below any limit checked.
    size_t ColumnBytes(int column) const {
        return m_statement ? m_statement->ColumnBytes(column) : Copied(column).Bytes;
    }
    // The column exactly as stored.
    StoredCell Cell(int column) const;

private:
    friend class TableRowSource;
    const CopiedColumn& Copied(int column) const {
        static const CopiedColumn kMissing;
        return column >= 0 && column < m_count ? m_columns[column] : kMissing;
    }

    const SqliteStatement* m_statement = nullptr;
    const CopiedColumn* m_columns = nullptr;
    int m_count = 0;
    const char* m_bytes = "";
};

class TableRowSource {
public:
    static constexpr size_t kMaxTables = 4;

    explicit TableRowSource(SqliteDatabase& db);
    // Stops the read-ahead thread, wherever it is.
    ~TableRowSource();
    TableRowSource(const TableRowSource&) = delete;
    TableRowSource& operator=(const TableRowSource&) = delete;

    // Adds a table read by `statement` (prepared, not stepped); its index.
    size_t Add(SqliteStatement statement);
    // From here on a thread steps the tables and the connection is its until
    // this source is destroyed; the caller uses neither meanwhile. Where no
    // thread can be started, the rows are stepped by Step as before.
    void StartReadAhead();
    bool IsReadingAhead() const { return m_thread.joinable(); }

    // The table's next row: SQLITE_ROW, SQLITE_DONE or SQLite's error code.
    // Tables are read in the order of their first key column, so that a
    // reader that merges them by that key waits least.
    int Step(size_t table);
    const TableRow& Row(size_t table) const { return m_rows[table]; }
    // SQLite's message for the step that failed.
    std::string ErrorMessage(size_t table) const;

private:
    struct Batch;
    struct Place {
        size_t Batch = 0;  // counted from the first batch made
        size_t Row = 0;    // the next row to hand out
        bool Ended = false;
        int EndCode = SQLITE_DONE;
    };

    // Reading thread.
    Batch& WindowBatch(size_t number);
    void ReleasePassed();
    // Read-ahead thread.
    void ReadAhead();
    Batch* NextFree();
    bool Publish(Batch* batch);

    SqliteDatabase& m_db;
    size_t m_tableCount = 0;
    std::array<SqliteStatement, kMaxTables> m_statements;
    std::array<TableRow, kMaxTables> m_rows;
    std::array<Place, kMaxTables> m_places;
    std::array<std::string, kMaxTables> m_errors;

    // Batches the reader holds, oldest first, numbered from m_windowStart.
    std::deque<Batch*> m_window;
    size_t m_windowStart = 0;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Batch*> m_ready;  // made, not yet taken by the reader
    std::vector<Batch*> m_free;  // handed back, for reuse
    std::vector<std::unique_ptr<Batch>> m_batches;
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace kest
