#pragma once
#include <string>
#include <vector>

#include "TestSupport.h"
#include "kest/DocumentFile.h"

namespace qimtest {

// A test document plus a scratch folder for document files, and direct SQL
// access to those files for building and inspecting them row by row.
class DocumentFileTest : public DocumentTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const;
    // Runs constant test SQL on a file; fails the test on an SQL error.
    static void Sql(const std::string& path, const std::string& sql);
    // Each row as texts ("NULL" for null), joined by '|'. A version 2 file is
    // queried through temporary views element, element_value, object and
    // property in the version 1 shape; its own tables are main.*.
    static std::vector<std::string> Rows(const std::string& path, const std::string& sql);
    // A new file with the document tables and header, no rows.
    static void CreateEmptyDocumentFile(const std::string& path);
    // Rows of a generic type element `id` holding one object under the title
    // type's key; each property is "'name', 'type', value" in SQL.
    static void InsertTypeElement(const std::string& path, int64_t id, const std::string& classId, int version,
                                  const std::vector<std::string>& properties);
    // The title type's properties in its current layout.
    static std::vector<std::string> CurrentTitleTypeProperties();

    static kest::DocumentFileResult Save(kest::IDocument* document, const std::string& path) {
        return kest::DocumentFile::Save(document, path);
    }
    // Rewrites a version 2 file in the version 1 layout, row by row, as files
    // written before the version 2 layout hold it.
    static void ToVersion1(const std::string& path);
    // A save followed by ToVersion1.
    static kest::DocumentFileResult SaveVersion1(kest::IDocument* document, const std::string& path) {
        kest::DocumentFileResult saved = Save(document, path);
        if (saved.Succeeded) ToVersion1(path);
        return saved;
    }
    // With QIM_TEST_READ_AHEAD set, opens with read-ahead and checks that
    // opening without it fails or succeeds alike, with the same words and
    // report and the same elements.
    static kest::DocumentFileResult Open(const std::string& path);
    // Tests that count what opening does (upgraders run, warnings) open once.
    static void OpenOnce() { s_openTwice = false; }
    static inline bool s_openTwice = true;
    // What an open reports and builds, as text to compare.
    static std::string OpenedText(const kest::DocumentFileResult& opened);

    std::string m_folder;
};

}  // namespace qimtest
