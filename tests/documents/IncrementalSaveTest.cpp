/*
 * Exercises repeated saves of one document to one file, where only the differences are written,
 * and the cases in which that must not happen. The tests edit elements through the document, save,
 * and then read the file back with SQL or by opening it, comparing it with the save report and
 * with the document's set of changed element ids. That set drives the sequence: an edit adds to
 * it, a successful save to the document's file empties it, and a failed save leaves it alone. The
 * file also has to be in the state the document last knew, or the save is refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "DocumentFileFixture.h"
#include "QimViewportTitleType.h"
#include "StoredProbe.h"
#include "kest/GenericElement.h"

namespace {

using qim::ViewportTitleType;

// Binary mode keeps the bytes as they are on disk, so two results are equal only if the file is
// unchanged byte for byte.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class IncrementalSave : public qimtest::DocumentFileTest {
protected:
    ViewportTitleType* AddType(kest::IDocument* document, const std::wstring& name) {
        return kest::ObjectCast<ViewportTitleType>(qim::IViewportTitleType::Create(document, name));
    }
    // The lookup yields a pointer to const; the cast is there because the tests edit the type they
    // find.
    static ViewportTitleType* TypeOf(kest::IDocument* document, int64_t id) {
        return const_cast<ViewportTitleType*>(
            kest::ObjectCast<ViewportTitleType>(ViewportTitleType::GetTitleType(document, kest::ElementId(id))));
    }
    // Reads the value from the file and not from an open document, as the text SQLite gives, such
    // as "5.0". A missing row gives "none", so that a comparison fails with a readable message
    // instead of indexing an empty vector.
    static std::string IndexCharSize(const std::string& path, int64_t id) {
        const auto rows = Rows(
            path, "SELECT value FROM property WHERE name = 'IndexCharSize' AND element_id = " + std::to_string(id));
        return rows.empty() ? "none" : rows[0];
    }
};

TEST_F(IncrementalSave, RewritesOnlyTheChangedElementsAndRemovesTheDeletedOnes) {
    // A new document already holds the host's standard elements.
    const int standard = static_cast<int>(m_document->GetAllElements().size());
    // The three types play different parts: a is edited, b is left alone and c is deleted.
    const int64_t a = AddType(m_document.get(), L"甲")->GetElementId().AsInt64();
    const int64_t b = AddType(m_document.get(), L"乙")->GetElementId().AsInt64();
    const int64_t c = AddType(m_document.get(), L"丙")->GetElementId().AsInt64();
    const std::string path = Path("doc.qimdoc");
    kest::DocumentFileResult first = Save(m_document.get(), path);
    ASSERT_TRUE(first.Succeeded);
    EXPECT_FALSE(first.Report.Incremental);
    EXPECT_EQ(first.Report.ElementsWritten, standard + 3);

    // A mark on b's row in the file: a rewrite of b would replace it.
    Sql(path,
        "UPDATE object SET data = json_set(data, '$[' || (SELECT j.key FROM layout l, json_each(l.names) j WHERE "
        "l.id = object.layout AND j.value = 'IndexCharSize') || ']', 77.0) WHERE layout IN (SELECT l.id FROM layout l, "
        "json_each(l.names) j WHERE j.value = 'IndexCharSize') AND element_id = " +
            std::to_string(b));
    // The mark on b was made by plain SQL, behind the document's back, and does not make the next
    // save refuse the file. The edit of a and the deletion of c are what that save has to carry
    // over.
    TypeOf(m_document.get(), a)->SetIndexCharSize(5.0);
    m_document->DeleteElement(kest::ElementId(c));
    kest::DocumentFileResult second = Save(m_document.get(), path);
    ASSERT_TRUE(second.Succeeded) << kest::ToUtf8(second.Error);
    EXPECT_TRUE(second.Report.Incremental);
    EXPECT_EQ(second.Report.ElementsWritten, 1);
    EXPECT_EQ(second.Report.ElementsRemoved, 1);
    // A successful save clears the change records; if they stayed, the third save below would
    // write a again.
    EXPECT_TRUE(m_document->GetChangedElementIds().empty());

    EXPECT_EQ(IndexCharSize(path, a), "5.0");
    // 77.0 exists only in the file, so finding it there proves that b's row was not rewritten from
    // the document.
    EXPECT_EQ(IndexCharSize(path, b), "77.0");
    const std::string cId = std::to_string(c);
    // Counts cannot be negative, so a sum of 0 means that none of the four holds a row for c.
    EXPECT_EQ(Rows(path, "SELECT (SELECT count(*) FROM element WHERE id = " + cId +
                             ") + (SELECT count(*) FROM element_value WHERE element_id = " + cId +
                             ") + (SELECT count(*) FROM object WHERE element_id = " + cId +
                             ") + (SELECT count(*) FROM property WHERE element_id = " + cId + ")"),
              std::vector<std::string>{"0"});
    kest::DocumentFileResult opened = Open(path);
    ASSERT_TRUE(opened.Succeeded);
    EXPECT_EQ(opened.Document->GetAllElements().size(), static_cast<size_t>(standard + 2));

    // Nothing changed: nothing written.
    kest::DocumentFileResult third = Save(m_document.get(), path);
    EXPECT_TRUE(third.Report.Incremental);
    EXPECT_EQ(third.Report.ElementsWritten, 0);
}

TEST_F(IncrementalSave, AFailedSaveLeavesTheFileAndTheChangeRecordsAsTheyWere) {
    AddType(m_document.get(), L"甲");
    const std::string path = Path("doc.qimdoc");
    ASSERT_TRUE(Save(m_document.get(), path).Succeeded);
    const std::string before = Bytes(path);

    // The element's external object is of a class that cannot be saved, which makes the save fail
    // at a known element and slot.
    auto* element = kest::IGenericElement::Create(m_document.get(), L"无法保存", kest::UniIdentity::InvalidUid);
    element->SetExternalObject(kest::OwnerPtr<kest::IExternalObject>(new qimtest::UnregisteredProbe()));
    // The same failure is tried on the file saved before and on a path that does not exist yet;
    // the error must name the target, the element and the slot in both cases.
    for (const std::string& target : {path, Path("new.qimdoc")}) {
        kest::DocumentFileResult failed = Save(m_document.get(), target);
        EXPECT_FALSE(failed.Succeeded);
        EXPECT_NE(failed.Error.find(kest::FromUtf8(target)), std::wstring::npos);
        EXPECT_NE(failed.Error.find(L"element " + std::to_wstring(element->GetElementId().AsInt64()) +
                                    L", slot \"ExternalObject\""),
                  std::wstring::npos)
            << kest::ToUtf8(failed.Error);
    }
    EXPECT_EQ(Bytes(path), before);
    // A failed first save must not leave a partial file behind.
    EXPECT_FALSE(std::ifstream(Path("new.qimdoc")).good());
    // The element is still recorded as changed, so a later save will not skip it.
    EXPECT_TRUE(m_document->GetChangedElementIds().count(element->GetElementId()));
}

// An incremental save writes the layouts the file does not hold yet, under
// new ids, and reuses the others.
TEST_F(IncrementalSave, AddsTheLayoutsOfNewClassesAndReusesTheOthers) {
    AddType(m_document.get(), L"甲");
    const std::string path = Path("layouts.qimdoc");
    ASSERT_TRUE(Save(m_document.get(), path).Succeeded);
    const std::vector<std::string> before = Rows(path, "SELECT * FROM main.layout ORDER BY id");
    // A second title type needs no layout of its own, as the first one's is already in the file;
    // the two added layouts come from the generic element alone.
    AddType(m_document.get(), L"乙");
    auto* element = kest::IGenericElement::Create(m_document.get(), L"探针", kest::UniIdentity::InvalidUid);
    element->SetExternalObject(kest::OwnerPtr<kest::IExternalObject>(new qimtest::StoredProbe()));
    const kest::DocumentFileResult saved = Save(m_document.get(), path);
    ASSERT_TRUE(saved.Succeeded) << kest::ToUtf8(saved.Error);
    EXPECT_TRUE(saved.Report.Incremental);
    const std::vector<std::string> after = Rows(path, "SELECT * FROM main.layout ORDER BY id");
    // This has to be an ASSERT: the std::equal below reads as many rows from after as before
    // holds, and would run past the end if after were shorter.
    ASSERT_EQ(after.size(), before.size() + 2);  // the generic element's values and the probe's
    // Ordered by id, the old rows must form an unchanged prefix, so new layouts get higher ids and
    // existing ones are not renumbered.
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
    EXPECT_EQ(Rows(path,
                   "SELECT count(*) FROM main.object o JOIN main.layout l ON l.id = o.layout WHERE "
                   "l.class_name = 'StoredProbe'"),
              std::vector<std::string>{"1"});
    kest::DocumentFileResult opened = Open(path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    EXPECT_EQ(opened.Document->GetAllElements().size(), m_document->GetAllElements().size());
}

// Two documents opened from one file: the second save would undo the first,
// so it is refused and writes nothing; saved elsewhere it is written whole.
TEST_F(IncrementalSave, AFileSavedSinceItWasOpenedIsNotOverwritten) {
    const int64_t a = AddType(m_document.get(), L"甲")->GetElementId().AsInt64();
    const int64_t b = AddType(m_document.get(), L"乙")->GetElementId().AsInt64();
    const std::string path = Path("shared.qimdoc"), other = Path("other.qimdoc");
    ASSERT_TRUE(Save(m_document.get(), path).Succeeded);
    // The second file is written now so that the last save of this test meets an existing file.
    ASSERT_TRUE(Save(m_document.get(), other).Succeeded);
    // Both are opened before either is saved, so they start from the same state of the file.
    kest::DocumentFileResult one = Open(path), two = Open(path);
    ASSERT_TRUE(one.Succeeded && two.Succeeded);

    TypeOf(one.Document.get(), a)->SetIndexCharSize(5.0);
    EXPECT_TRUE(Save(one.Document.get(), path).Report.Incremental);
    TypeOf(two.Document.get(), b)->SetIndexCharSize(6.0);
    kest::DocumentFileResult refused = Save(two.Document.get(), path);
    EXPECT_FALSE(refused.Succeeded);
    EXPECT_EQ(kest::ToUtf8(refused.Error), "\"" + path +
                                               "\": changed since it was opened (saved by another program); nothing "
                                               "was written");
    EXPECT_EQ(IndexCharSize(path, a), "5.0");
    // 3.0 is the value b had when first saved; the 6.0 of the refused save must not have reached
    // the file.
    EXPECT_EQ(IndexCharSize(path, b), "3.0");
    // Refused again, however often it is tried: the edit stays in the document.
    EXPECT_FALSE(Save(two.Document.get(), path).Succeeded);

    kest::DocumentFileResult elsewhere = Save(two.Document.get(), other);
    ASSERT_TRUE(elsewhere.Succeeded) << kest::ToUtf8(elsewhere.Error);
    // The target exists, but this document was not opened from it, so its change records say
    // nothing about what that file lacks and the whole document is written.
    EXPECT_FALSE(elsewhere.Report.Incremental);
    EXPECT_EQ(IndexCharSize(other, b), "6.0");
}

}  // namespace
