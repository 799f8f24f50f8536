#pragma once
// Property values as a document file stores them. Each value is a cell of an
// SQLite storage class, by storage kind: doubles as REAL, Bool as INTEGER 0 or
// 1, 4-byte plain values (the enumerations) as INTEGER, other plain values
// (points, boxes) as a BLOB of their bytes, element ids as INTEGER, texts as
// UTF-8 TEXT, identities as TEXT "{GUID} name", raw pointers as NULL.
// Version 1 files hold one cell per row; version 2 files hold an object's
// cells as one JSON array (see AppendJsonCell).
#include <string>
#include <string_view>
#include <vector>

#include "files/ElementStorage.h"
#include "files/Sqlite.h"
#include "kest/NdbValue.h"

namespace kest {

// Reads a cell as a value of `kind`; false, with what is wrong in `problem`,
// when the stored value does not fit. A text is read only when decoding it
// keeps its bytes.
bool ReadValue(const StoredCell& cell, const NdbStorageKind& kind, NdbValue& out, std::string& problem);
bool ReadValue(const SqliteStatement& statement, int column, const NdbStorageKind& kind, NdbValue& out,
               std::string& problem);

// A stored text: valid UTF-8 of characters (no surrogates), no longer than
// DocumentFile::MaxTextBytes; false, with what is wrong in `problem`, else.
bool ReadStoredText(const std::string& bytes, std::wstring& out, std::string& problem);

// A column exactly as stored, and back.
StoredCell ReadCell(const SqliteStatement& statement, int column);
void BindCell(SqliteStatement& statement, int index, const StoredCell& cell);

// JSON forms of cells: NULL null; INTEGER a number without point or exponent;
// REAL a number with one (infinities 9e999 and -9e999); TEXT a string (bytes
// kept as they are, only '"', '\' and control characters escaped); BLOB an
// array of numbers when its bytes are finite little-endian doubles, else
// {"blob":"<hex>"}.
void AppendJsonCell(std::string& out, const StoredCell& cell);
// False, with what is wrong in `problem`, when `value` is a text that opening
// would refuse: a code that is no character, or longer than a stored text may be.
bool FitsStoredText(const NdbValue& value, std::string& problem);
// The JSON form of the cell `value` is stored as.
void AppendJsonValue(std::string& out, const NdbValue& value);
void AppendJsonString(std::string& out, std::string_view text);
// A JSON array of cells, or of strings; false when the text is not one. The
// cells are the first `count` of `cells`, which only grows: row after row,
// the cells keep their room.
bool ParseJsonCells(std::string_view text, std::vector<StoredCell>& cells, size_t& count);
bool ParseJsonStrings(std::string_view text, std::vector<std::string>& strings);

// The storage kind of one of the host's own type strings ("double",
// "kest::Vector3d", ...), or null for others (such as enumerations).
const NdbStorageKind* KindOfTypeString(const std::string& typeString);

}  // namespace kest
