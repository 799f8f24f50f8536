// The record of the last build, as the document stores it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "BuildRecord.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/DocumentFile.h"
#include "kest/ElementParameters.h"
#include "kest/GenericElement.h"
#include "kest/Parameter.h"

namespace {

// Each test gets a new document in memory and writes to one file path, which is cleared
// afterwards.
class BuildRecordTest : public ::testing::Test {
protected:
    // Removing a file that does not exist is no error, so a test that stopped before saving ends
    // cleanly too.
    void TearDown() override { std::filesystem::remove(m_path); }

    // Saves the document and gives what its file's record reads.
    qimsheet::BuildValues SavedAndOpened() {
        const kest::DocumentFileResult saved = kest::DocumentFile::Save(m_document.get(), m_path);
        EXPECT_TRUE(saved.Succeeded) << saved.Error;
        const kest::DocumentFileResult opened = kest::DocumentFile::Open(m_path);
        EXPECT_TRUE(opened.Succeeded) << opened.Error;
        // The opened document is read only on success. A failed open gives empty values, so the
        // caller's comparison fails too instead of the test crashing.
        return opened.Succeeded ? qimsheet::LoadBuildRecord(opened.Document.get()) : qimsheet::BuildValues{};
    }

    kest::OwnerPtr<kest::IDocument> m_document = kest::IDocument::Create(L"set");
    // The process id keeps test processes running at the same time from sharing a file.
    std::string m_path =
        (std::filesystem::temp_directory_path() / ("qim-build-record-" + std::to_string(::getpid()) + ".qimdoc"))
            .string();
};

// A set of thousands of sheets records more than one stored text may hold.
TEST_F(BuildRecordTest, ALargeSetsRecordIsSavedAndReadBackWhole) {
    qimsheet::BuildValues values{{"project/name", "住宅楼"}};
    const std::string content(400, 'x');
    // The contents alone come to 3000 * 400 = 1,200,000 bytes.
    for (int sheet = 1; sheet <= 3000; ++sheet) {
        const std::string key = "sheet/" + std::to_string(sheet) + "/";
        values[key + "name"] = "建施-" + std::to_string(sheet);
        values[key + "view/平面图/content"] = content;
    }
    // Guards the premise: if the limit grew past this size, the test would no longer show that a
    // long record is split.
    ASSERT_GT(qimsheet::FormatBuildValues(values).size(), kest::DocumentFile::MaxTextBytes);
    ASSERT_TRUE(qimsheet::SaveBuildRecord(m_document.get(), values));
    EXPECT_EQ(SavedAndOpened(), values);
    // Cleared after the first save, so the check below sees only the second one, which must not
    // touch any element when the values are equal.
    m_document->ClearChangeRecords();
    ASSERT_TRUE(qimsheet::SaveBuildRecord(m_document.get(), values));
    EXPECT_TRUE(m_document->GetChangedElementIds().empty());
}

// Documents built before kept the whole record in one element.
TEST_F(BuildRecordTest, ARecordInOneElementIsReadAndSplitOnTheNextSave) {
    const qimsheet::BuildValues values{
        {"project/name", "住宅楼"}, {"sheet/1/name", "建施-01"}, {"sheet/2/name", "建施-02"}};
    // Builds the single-element form by hand. The element's name, the GUID and the identity's text
    // must stay as stored documents have them, or loading would not find the record.
    kest::IGenericType* element = kest::IGenericType::Create(m_document.get(), L"qim-sheet build record");
    const kest::UniIdentity uid = kest::UniIdentity::Create(
        kest::GuidUtils::FromString("{6F1D2C7A-3B84-4E59-9A0C-52B7E1D4A8F3}"), "QimSheetBuildRecord");
    kest::OwnerPtr<kest::IParameter> record = kest::IParameter::CreateParameter(
        m_document.get(), kest::ParameterStorageType::String, kest::ParameterAttributes(false, false, false), uid,
        kest::ParameterProcessType::GeneralParameter);
    ASSERT_TRUE(record->SetValueAsString(kest::FromUtf8(qimsheet::FormatBuildValues(values))));
    ASSERT_TRUE(element->GetElementParameters()->SetParameter(record.get(), true));
    EXPECT_EQ(SavedAndOpened(), values);

    // Loading joins the values and saving spreads them out again; the file must read the same
    // before and after.
    ASSERT_TRUE(qimsheet::SaveBuildRecord(m_document.get(), qimsheet::LoadBuildRecord(m_document.get())));
    EXPECT_EQ(SavedAndOpened(), values);
    const kest::OwnerPtr<kest::IParameter> kept = element->GetElementParameters()->GetParameterByUid(uid);
    // The first element keeps only the project's line, as key, tab, value and newline; the sheets'
    // lines have left it.
    EXPECT_EQ(kest::ToUtf8(kept->GetValueAsString()), "project/name\t住宅楼\n");
}

}  // namespace
