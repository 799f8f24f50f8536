/*
 * Checks that a stored object of an unregistered class neither stops a document from opening nor
 * gets lost when it is saved. The fixture builds a file with SQL, giving a readable element one
 * extra object. One test opens it, edits the element, saves twice and compares the raw rows with
 * those read before the open. The other puts a known object into the same slot and expects the
 * unread one to be gone from the saved file.
 */
#include <gtest/gtest.h>

#include "DocumentFileFixture.h"
#include "QimViewportTitleType.h"
#include "kest/GenericElement.h"

namespace {

// The open report is expected to give this id back in exactly this text, spaces included.
const char* const kUnknownClass = "DEADBEEF - 0000 - 4000 - 8000 - 000000000001";

class UnknownClass : public qimtest::DocumentFileTest {
protected:
    // A title type element whose second object is of a class no module registered.
    std::string FileWithUnknownObject() {
        const std::string path = Path("unknown.qimdoc");
        CreateEmptyDocumentFile(path);
        InsertTypeElement(path, 1, "52A1BA16 - 08AC - 4BC1 - 95BF - 7D8363D5B6D1", 3, CurrentTitleTypeProperties());
        // The part of the slot after "ExternalData:" is the name the tests pass to GetExternalData
        // and SetExternalData. The object hangs on element 1 as number 1, and its properties run
        // from 0 to 14.
        Sql(path,
            std::string("INSERT INTO object VALUES(1, 1, 'ExternalData:Other', '") + kUnknownClass +
                "', 'Elsewhere', 4);"
                "INSERT INTO property VALUES(1, 1, 0, 'Ratio', 'double', 2.5), (1, 1, 1, 'Text', 'std::wstring', "
                "'中文'),"
                "(1, 1, 2, 'Bytes', 'Blob', x'00ff10'), (1, 1, 3, 'Count', 'int', 42), (1, 1, 4, 'Link', "
                "'Other*', NULL),"
                // Cells at the edges of what each storage class holds.
                "(1, 1, 5, 'Big', 'int', 9223372036854775807), (1, 1, 6, 'Small', 'int', -9223372036854775808),"
                "(1, 1, 7, 'Tiny', 'double', 1e-300), (1, 1, 8, 'Huge', 'double', 1e308 * 10),"
                "(1, 1, 9, 'Whole', 'double', 3.0), (1, 1, 10, 'NaNBytes', 'Blob', x'000000000000f87f'),"
                "(1, 1, 11, 'Empty', 'Blob', x''), (1, 1, 12, 'Doubles', 'Blob', x'000000000000f03f000000000000f0bf'),"
                "(1, 1, 13, 'NotUtf8', 'std::wstring', CAST(x'61ff62' AS TEXT)),"
                "(1, 1, 14, 'Escapes', 'text', 'a\"b\\c' || char(10) || char(1) || '\u00e9');");
        return path;
    }
    static std::vector<std::string> UnknownRows(const std::string& path) {
        // typeof keeps a real 3.0 apart from an integer 3, and quote turns blobs into hex text, so
        // a change of storage class shows as well as a change of value. The join yields nothing
        // for an object without properties.
        return Rows(
            path,
            "SELECT o.slot, o.class_id, o.class_name, o.version, p.ord, p.name, p.type, typeof(p.value), quote(p.value)"
            " FROM object o JOIN property p ON p.element_id = o.element_id AND p.object_ord = o.ord"
            " WHERE o.class_name = 'Elsewhere' ORDER BY p.ord");
    }
};

TEST_F(UnknownClass, IsReportedKeptAndWrittenBackUnchanged) {
    const std::string path = FileWithUnknownObject();
    const std::vector<std::string> stored = UnknownRows(path);
    // Makes sure the later comparisons are not between empty lists.
    ASSERT_EQ(stored.size(), 15u);

    kest::DocumentFileResult opened = Open(path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    EXPECT_EQ(opened.Report.MissingClasses, std::vector<std::string>{kUnknownClass});
    ASSERT_EQ(opened.Report.UnreadObjects.size(), 1u);
    EXPECT_EQ(opened.Report.UnreadObjects[0].Element, kest::ElementId(1));
    EXPECT_EQ(opened.Report.UnreadObjects[0].Slot, "ExternalData:Other");
    kest::IElement* element = opened.Document->GetElement(kest::ElementId(1));
    // The slot looks empty to callers, although its object is kept for saving.
    EXPECT_EQ(element->GetExternalDataComponent()->GetExternalData(L"Other"), nullptr);
    EXPECT_NE(qim::ViewportTitleType::GetTitleType(opened.Document.get(), kest::ElementId(1)), nullptr);

    // The element is rewritten in place, and written whole to another file.
    element->GetBasicInformation()->SetName(L"改名");
    ASSERT_TRUE(Save(opened.Document.get(), path).Succeeded);
    const std::string copy = Path("copy.qimdoc");
    ASSERT_TRUE(Save(opened.Document.get(), copy).Succeeded);
    EXPECT_EQ(UnknownRows(path), stored);
    EXPECT_EQ(UnknownRows(copy), stored);

    // The new name must be in the copy too, which shows that the rows stayed the same through a
    // save that did write the element.
    kest::DocumentFileResult reopened = Open(copy);
    ASSERT_TRUE(reopened.Succeeded);
    EXPECT_EQ(reopened.Report.MissingClasses, std::vector<std::string>{kUnknownClass});
    EXPECT_EQ(reopened.Document->GetElement(kest::ElementId(1))->GetBasicInformation()->GetName(), L"改名");
}

TEST_F(UnknownClass, GivesWayToAnObjectPutInItsSlotSince) {
    kest::DocumentFileResult opened = Open(FileWithUnknownObject());
    ASSERT_TRUE(opened.Succeeded);
    kest::IElement* element = opened.Document->GetElement(kest::ElementId(1));
    auto* type =
        kest::ObjectCast<qim::ViewportTitleType>(qim::IViewportTitleType::Create(opened.Document.get(), L"另"));
    kest::OwnerPtr<kest::NdbObject> copy = type->GetCloneBehavior()->Clone(type);
    // release() gives up the clone and the new OwnerPtr takes over the same object through its
    // IExternalData interface, so it has one owner throughout.
    element->GetExternalDataComponent()->SetExternalData(
        L"Other", kest::OwnerPtr<kest::IExternalData>(kest::ObjectCast<kest::IExternalData>(copy.release())));

    const std::string path = Path("replaced.qimdoc");
    ASSERT_TRUE(Save(opened.Document.get(), path).Succeeded);
    EXPECT_TRUE(UnknownRows(path).empty());
    kest::DocumentFileResult reopened = Open(path);
    ASSERT_TRUE(reopened.Succeeded) << kest::ToUtf8(reopened.Error);
    EXPECT_TRUE(reopened.Report.MissingClasses.empty());
}

}  // namespace
