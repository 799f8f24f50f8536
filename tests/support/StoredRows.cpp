/*
 * Runs a query on a document file through SQLite and turns each result row into one string, so
 * that files can be compared as lists.
 */
#include "StoredRows.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace qimtest {

std::vector<std::string> FileRows(const std::string& path, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db);
        // A failed open can still leave a handle to release, and the message has to be read before
        // that.
        sqlite3_close(db);
        return rows;
    }
    // Captures nothing, so it converts to the function pointer sqlite3_exec takes; rows arrives
    // through the void pointer.
    auto collect = [](void* out, int count, char** values, char**) {
        std::string row;
        // Columns 7, null and x give "7|NULL|x".
        for (int i = 0; i < count; ++i) row += (i ? "|" : "") + std::string(values[i] ? values[i] : "NULL");
        static_cast<std::vector<std::string>*>(out)->push_back(row);
        return 0;
    };
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), collect, &rows, &error) != SQLITE_OK) ADD_FAILURE() << error << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(db);
    return rows;
}

const char* const kStoredRows =
    "SELECT e.*, o.ord, o.slot, l.class_name, o.data FROM element e LEFT JOIN object o ON o.element_id = e.id"
    " LEFT JOIN layout l ON l.id = o.layout ORDER BY e.id, o.ord, o.slot";

}  // namespace qimtest
