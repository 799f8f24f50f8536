#pragma once
// What a document file holds, read with SQLite itself, for tests that compare
// two files row by row.
#include <string>
#include <vector>

namespace qimtest {

// Rows of a query on a document file, each as "a|b|..."; a failure is a test failure.
std::vector<std::string> FileRows(const std::string& path, const std::string& sql);

// Every element with its objects, in a fixed order.
extern const char* const kStoredRows;

}  // namespace qimtest
