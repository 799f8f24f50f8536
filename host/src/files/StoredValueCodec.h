#pragma once
// Property values in the columns of a document file, by storage kind:
// doubles as REAL, Bool as INTEGER 0 or 1, 4-byte plain values (the
// enumerations) as INTEGER, other plain values (points, boxes) as a BLOB of
// their bytes, element ids as INTEGER, texts as UTF-8 TEXT, identities as
// TEXT "{GUID} name", raw pointers as NULL.
#include <string>

#include "files/ElementStorage.h"
#include "files/Sqlite.h"
#include "kest/NdbValue.h"

namespace kest {

// Binds `value`; texts and blobs are bound from `scratch`, which must stay
// untouched until the statement has stepped.
void BindValue(SqliteStatement& statement, int index, const NdbValue& value, std::string& scratch);

// Reads a column as a value of `kind`; false, with what is wrong in
// `problem`, when the stored value does not fit.
bool ReadValue(const SqliteStatement& statement, int column, const NdbStorageKind& kind, NdbValue& out,
               std::string& problem);

// A cell exactly as stored, and back.
StoredCell ReadCell(const SqliteStatement& statement, int column);
void BindCell(SqliteStatement& statement, int index, const StoredCell& cell);

// The storage kind of one of the host's own type strings ("double",
// "kest::Vector3d", ...), or null for others (such as enumerations).
const NdbStorageKind* KindOfTypeString(const std::string& typeString);

}  // namespace kest
