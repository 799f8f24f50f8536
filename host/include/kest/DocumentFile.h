#pragma once
// Documents saved to and opened from files. A document file is an SQLite
// database; host/DocumentFile.md describes its tables.
#include <cstdint>
#include <string>
#include <vector>

#include "kest/Document.h"
#include "kest/ElementId.h"
#include "kest/Guid.h"
#include "kest/KestApi.h"
#include "kest/OwnerPtr.h"

struct sqlite3;

namespace kest {

// An object read in an older layout of its class and brought up to date.
struct UpgradedObject {
    ElementId Element;
    std::string Slot;  // "ExternalObject", "ExternalData:<key>"
    std::string ClassName;
    int FromVersion = 1;
    int ToVersion = 1;
};

// An object whose class is not registered: kept as stored, written back unchanged.
struct UnreadObject {
    ElementId Element;
    std::string Slot;
    std::string ClassIdText;
    std::string ClassName;  // as stored
};

struct DocumentFileReport {
    // Open: what was brought up to date, in file order.
    std::vector<UpgradedObject> UpgradedObjects;
    // Open: the document upgraders that ran, in the order they ran.
    std::vector<std::wstring> UpgradersRun;
    // Open: upgraders that could not run (a cycle or a missing predecessor).
    std::vector<std::wstring> UpgraderProblems;
    // Open and save: objects kept unread, and their distinct class ids.
    std::vector<UnreadObject> UnreadObjects;
    std::vector<std::string> MissingClasses;
    // Save: whether only the changes were written, and how many elements were
    // written and removed.
    bool Incremental = false;
    int64_t ElementsWritten = 0;
    int64_t ElementsRemoved = 0;
};

struct DocumentFileResult {
    bool Succeeded = false;
    // On failure: what went wrong, naming the file and the object.
    std::wstring Error;
    DocumentFileReport Report;
    // Open: the document read (null on failure).
    OwnerPtr<IDocument> Document;
};

class KEST_API DocumentFile {
public:
    // The SQLite application id ("QIMD") and the format version written.
    static constexpr int32_t ApplicationId = 0x51494D44;
    static constexpr int32_t FormatVersion = 2;  // version 1 files still open
    // The longest stored text (UTF-8 bytes) and the longest row of values a
    // file may hold; a file past either is refused, a document past them is not saved.
    static constexpr size_t MaxTextBytes = size_t{1} << 20;
    static constexpr size_t MaxRowBytes = size_t{16} << 20;
    // How long a save or an open waits for another program's lock on the file.
    static constexpr int LockWaitMs = 2000;

    // Writes the document to `path` in one transaction. A second save of a
    // document to the file it was last saved to or opened from writes only
    // the elements changed since and removes the deleted ones; when another
    // save changed that file since, nothing is written and the save fails
    // (the other save's edits would be lost). On failure the file is left as
    // it was and the document's change records are kept.
    static DocumentFileResult Save(IDocument* document, const std::string& path);

    // Reads a document, upgrades older object layouts, then runs the document
    // upgraders that have not yet run on it. Writes nothing to the file but
    // what SQLite needs to roll back a save that was interrupted.
    static DocumentFileResult Open(const std::string& path);

    // Whether a second thread steps the file's rows while the opening thread
    // builds the elements from them. What is read and reported is the same
    // either way; it pays on large files, and for callers that only read.
    enum class ReadAhead {
        Off,
        On,
        ForLargeFiles,  // files of half a megabyte and more
    };
    static DocumentFileResult Open(const std::string& path, ReadAhead readAhead);

    // The same on a database the caller holds open (an in-memory one, say);
    // `name` stands for the file in messages and in the record of where the
    // document was saved. Triggers and views are off on the connection while
    // they run, as on a file's.
    static DocumentFileResult SaveDatabase(IDocument* document, sqlite3* db, const std::string& name);
    static DocumentFileResult OpenDatabase(sqlite3* db, const std::string& name);
    static DocumentFileResult OpenDatabase(sqlite3* db, const std::string& name, ReadAhead readAhead);
};

}  // namespace kest
