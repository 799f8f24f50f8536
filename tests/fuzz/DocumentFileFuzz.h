#pragma once
// The document file fuzz targets' common part: inputs made into damaged
// copies of good documents, and the checks of opening and saving them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kest/Document.h"
#include "kest/OwnerPtr.h"

struct sqlite3;

namespace qimfuzz {

class InputReader;

// An in-memory copy of the seed document the input picks, damaged as it says.
sqlite3* ApplyInput(const uint8_t* data, size_t size);
// The same for the wider inputs: old documents among the seeds, and page
// damage, hostile schema objects, renumbered elements, edge ids and long
// texts among the mutations. Reads [seed][count][mutations...] and leaves
// the rest of the input to the caller.
sqlite3* ApplyWideInput(InputReader& in);

// Opens the database as the document file `name`: it must open, or fail
// with an error naming the file, and must not be written. Null on a refusal.
kest::OwnerPtr<kest::IDocument> OpenChecked(sqlite3* db, const std::string& name);
// Opens and, when it opens, saves, reopens and saves again to the same rows.
void CheckOpen(sqlite3* db, const std::string& name);
// A document must save (or, when it may refuse, fail with an error naming
// the file), reopen and save again to the same rows, in memory.
void CheckSavesAndReopens(kest::IDocument* document, bool mayRefuse = false);

// Faults abort with a message, so that libFuzzer keeps the input.
[[noreturn]] void Fault(const std::string& what, const std::wstring& error = {});
void Expect(bool condition, const std::string& what, const std::wstring& error = {});
void ExpectNamesFile(const std::wstring& error, const std::string& name);

// The targets, one per binary: open and save; open, regenerate, draw and list;
// the same with the panels read and edited and the document saved in place.
int DocumentFileTarget(const uint8_t* data, size_t size);
int SheetTarget(const uint8_t* data, size_t size);
int PanelTarget(const uint8_t* data, size_t size);

}  // namespace qimfuzz
