#include "files/TableRowSource.h"

#include <algorithm>
#include <climits>
#include <system_error>

#include "files/StoredValueCodec.h"

namespace kest {

namespace {
// A batch is handed over at this many rows or bytes, whichever comes first;
// the first ones are smaller, since the reader waits for them. The thread
// stays at most this many batches ahead of the reader.
constexpr size_t kBatchRows = 4096;
constexpr size_t kFirstBatchRows = 64;
constexpr size_t kBatchBytes = size_t{4} << 20;
constexpr size_t kBatchesAhead = 4;
}  // namespace

// Rows of every table in the order they were stepped; per table, whether its
// last row is in this batch, and how its statement ended.
struct TableRowSource::Batch {
    struct Table {
        std::vector<CopiedColumn> Columns;  // row after row, `Width` columns each
        int Width = 0;
        size_t Rows = 0;
        bool Ended = false;
        int EndCode = SQLITE_DONE;
        std::string EndMessage;
    };
    std::array<Table, kMaxTables> Tables;
    std::string Bytes;

    void Clear() {
        for (Table& t : Tables) {
            t.Columns.clear();
            t.Rows = 0;
            t.Ended = false;
        }
        Bytes.clear();
    }
    size_t RowCount() const {
        size_t rows = 0;
        for (const Table& t : Tables) rows += t.Rows;
        return rows;
    }
    void Copy(size_t table, const SqliteStatement& s) {
        Table& t = Tables[table];
        for (int column = 0; column < t.Width; ++column) {
            CopiedColumn c;
            c.Type = s.ColumnType(column);
            if (c.Type == SQLITE_INTEGER) c.Integer = s.ColumnInt(column);
            if (c.Type == SQLITE_FLOAT) c.Real = s.ColumnDouble(column);
            if (c.Type == SQLITE_TEXT || c.Type == SQLITE_BLOB) {
                const auto* data = static_cast<const char*>(c.Type == SQLITE_TEXT ? s.ColumnView(column).data()
                                                                                  : s.ColumnBlob(column));
                c.Bytes = s.ColumnBytes(column);
                c.Offset = Bytes.size();
                if (data) Bytes.append(data, c.Bytes);
            }
            t.Columns.push_back(c);
        }
        ++t.Rows;
    }
};

StoredCell TableRow::Cell(int column) const {
    if (m_statement) return ReadCell(*m_statement, column);
    StoredCell cell;
    const CopiedColumn& c = Copied(column);
    switch (c.Type) {
        case SQLITE_INTEGER: cell.Kind = StoredCell::Class::Integer; break;
        case SQLITE_FLOAT: cell.Kind = StoredCell::Class::Real; break;
        case SQLITE_TEXT: cell.Kind = StoredCell::Class::Text; break;
        case SQLITE_BLOB: cell.Kind = StoredCell::Class::Blob; break;
        default: break;
    }
    cell.Integer = c.Integer;
    cell.Real = c.Real;
    cell.Bytes.assign(m_bytes + c.Offset, c.Bytes);
    return cell;
}

TableRowSource::TableRowSource(SqliteDatabase& db) : m_db(db) {}

TableRowSource::~TableRowSource() {
    if (!m_thread.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

size_t TableRowSource::Add(SqliteStatement statement) {
    const size_t table = m_tableCount++;
    m_statements[table] = std::move(statement);
    m_rows[table].m_statement = &m_statements[table];
    return table;
}

void TableRowSource::StartReadAhead() {
    if (m_thread.joinable()) return;
    try {
        m_thread = std::thread([this] { ReadAhead(); });
    } catch (const std::system_error&) {
        return;  // no thread to be had: the rows are stepped here
    }
    for (size_t t = 0; t < m_tableCount; ++t) m_rows[t] = TableRow();
}

int TableRowSource::Step(size_t table) {
    if (!m_thread.joinable()) return m_statements[table].Step();
    Place& place = m_places[table];
    if (place.Ended) return place.EndCode;
    for (;;) {
        const Batch& batch = WindowBatch(place.Batch);
        const Batch::Table& t = batch.Tables[table];
        if (place.Row < t.Rows) {
            TableRow& row = m_rows[table];
            row.m_columns = t.Columns.data() + place.Row * static_cast<size_t>(t.Width);
            row.m_count = t.Width;
            row.m_bytes = batch.Bytes.data();
            ++place.Row;
            if (place.Row == 1) ReleasePassed();  // the previous batch may now be passed by every table
            return SQLITE_ROW;
        }
        if (t.Ended) {
            m_rows[table] = TableRow();
            m_errors[table] = t.EndMessage;
            place.Ended = true;
            place.EndCode = t.EndCode;
            ReleasePassed();
            return t.EndCode;
        }
        ++place.Batch;
        place.Row = 0;
    }
}

std::string TableRowSource::ErrorMessage(size_t table) const {
    return m_thread.joinable() ? m_errors[table] : m_db.ErrorMessage();
}

// The batch numbered `number`, waiting for the thread to make it.
TableRowSource::Batch& TableRowSource::WindowBatch(size_t number) {
    while (number >= m_windowStart + m_window.size()) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty(); });
        m_window.push_back(m_ready.front());
        m_ready.pop_front();
        lock.unlock();
        m_changed.notify_all();
    }
    return *m_window[number - m_windowStart];
}

// Hands back the batches that every table still reading has passed.
void TableRowSource::ReleasePassed() {
    size_t oldest = SIZE_MAX;
    for (size_t t = 0; t < m_tableCount; ++t)
        if (!m_places[t].Ended) oldest = std::min(oldest, m_places[t].Batch);
    if (oldest <= m_windowStart || m_window.empty()) return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        while (!m_window.empty() && m_windowStart < oldest) {
            m_free.push_back(m_window.front());
            m_window.pop_front();
            ++m_windowStart;
        }
    }
    m_changed.notify_all();
}

// Steps the table whose next row has the lowest first key, until every
// table has ended or the reader stops.
void TableRowSource::ReadAhead() {
    std::array<int64_t, kMaxTables> keys{};
    std::array<bool, kMaxTables> live{};
    Batch* batch = NextFree();
    const auto step = [&](size_t t) {
        const int rc = m_statements[t].Step();
        live[t] = rc == SQLITE_ROW;
        if (live[t]) {
            // A key that is not a whole number is refused by the reader: hand it over at once.
            const bool whole = m_statements[t].ColumnType(0) == SQLITE_INTEGER;
            keys[t] = whole ? m_statements[t].ColumnInt(0) : INT64_MIN;
            return;
        }
        Batch::Table& ended = batch->Tables[t];
        ended.Ended = true;
        ended.EndCode = rc;
        ended.EndMessage = rc == SQLITE_DONE ? std::string() : m_db.ErrorMessage();
    };
    for (size_t t = 0; batch && t < m_tableCount; ++t) step(t);
    size_t rows = kFirstBatchRows;
    while (batch) {
        size_t next = m_tableCount;
        for (size_t t = 0; t < m_tableCount; ++t)
            if (live[t] && (next == m_tableCount || keys[t] < keys[next])) next = t;
        if (next == m_tableCount) {
            Publish(batch);
            return;
        }
        batch->Copy(next, m_statements[next]);
        step(next);
        if (batch->RowCount() < rows && batch->Bytes.size() < kBatchBytes) continue;
        rows = std::min(rows * 2, kBatchRows);
        batch = Publish(batch) ? NextFree() : nullptr;
    }
}

// A cleared batch, once the reader is few enough batches behind; null when it stops.
TableRowSource::Batch* TableRowSource::NextFree() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_stop || m_ready.size() < kBatchesAhead; });
    if (m_stop) return nullptr;
    Batch* batch = nullptr;
    if (!m_free.empty()) {
        batch = m_free.back();
        m_free.pop_back();
    } else {
        batch = m_batches.emplace_back(std::make_unique<Batch>()).get();
    }
    lock.unlock();
    batch->Clear();
    for (size_t t = 0; t < m_tableCount; ++t) batch->Tables[t].Width = sqlite3_column_count(m_statements[t].Get());
    return batch;
}

bool TableRowSource::Publish(Batch* batch) {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop) return false;
        m_ready.push_back(batch);
    }
    m_changed.notify_all();
    return true;
}

}  // namespace kest
