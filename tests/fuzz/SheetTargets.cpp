// The fuzz targets of sheets and panels. The input is a wide one: a seed,
// old documents among them, and its mutations; then, for the panel target,
// the edits. A document that opens is regenerated, drawn and listed; the
// panel target also reads every panel, edits a few, saves the document back
// to its own file as `qim-sheet set` does, reopens it, and saves and reopens
// it in memory as the file target does.
#include <sqlite3.h>

#include "DocumentFileFuzz.h"
#include "FuzzInput.h"
#include "SheetUse.h"
#include "kest/DocumentFile.h"

namespace qimfuzz {

namespace {

const char* const kName = "input.qimdoc";

// A save back to the file it was opened from must succeed or say why (an
// edit may leave a value the format does not hold), and what it wrote must
// open with every element.
void CheckSavesInPlace(kest::IDocument* document, sqlite3* db) {
    const kest::DocumentFileResult saved = kest::DocumentFile::SaveDatabase(document, db, kName);
    if (!saved.Succeeded) return ExpectNamesFile(saved.Error, kName);
    const kest::DocumentFileResult reopened = kest::DocumentFile::OpenDatabase(db, kName);
    Expect(reopened.Succeeded, "a document saved in place does not reopen", reopened.Error);
    Expect(reopened.Document->GetAllElements().size() == document->GetAllElements().size(),
           "elements were lost on saving in place");
}

}  // namespace

int SheetTarget(const uint8_t* data, size_t size) {
    InputReader in(data, size);
    sqlite3* db = ApplyWideInput(in);
    const kest::OwnerPtr<kest::IDocument> document = OpenChecked(db, kName);
    sqlite3_close(db);
    if (!document) return 0;
    document->Regenerate();
    DrawSheets(document.get());
    ListSheets(document.get());
    return 0;
}

int PanelTarget(const uint8_t* data, size_t size) {
    InputReader in(data, size);
    sqlite3* db = ApplyWideInput(in);
    const kest::OwnerPtr<kest::IDocument> document = OpenChecked(db, kName);
    if (!document) {
        sqlite3_close(db);
        return 0;
    }
    ReadPanels(document.get());
    EditPanels(document.get(), in);
    DrawSheets(document.get());
    ListSheets(document.get());
    CheckSavesInPlace(document.get(), db);
    sqlite3_close(db);
    CheckSavesAndReopens(document.get(), true);
    return 0;
}

}  // namespace qimfuzz
