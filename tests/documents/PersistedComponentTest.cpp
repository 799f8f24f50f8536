/*
 * Follows components attached to elements through saving and opening. A persisted component is
 * stored as an object row under a slot named after its interface, with its properties as further
 * rows, and is bound to its element again on opening. A component that is not a persisted object
 * is left out without failing the save, and one of an unknown class is carried along as raw rows
 * until something else fills its slot. The tests compare the rows of that slot before and after
 * each round trip.
 */
#include <gtest/gtest.h>

#include "DocumentFileFixture.h"
#include "Fakes.h"
#include "StoredProbe.h"
#include "kest/GenericElement.h"
#include "kest/NdbObject.h"

namespace {

using qimtest::ComponentProbe;
using qimtest::IProbeComponent;

const char* const kProbeSlot = "Component:qimtest::IProbeComponent";
// The id stands in the file for a class this program does not have, so the object can be kept but
// not built.
const char* const kUnknownClass = "DEADBEEF - 0000 - 4000 - 8000 - 000000000002";

// A component of the tests' own kind that is not a persisted object.
class LooseComponent final : public qimtest::FakeComponent<IProbeComponent> {
public:
};

class PersistedComponent : public qimtest::DocumentFileTest {
protected:
    // CreateNdbObject returns an owner of a more general type; release and the cast hand the same
    // object to an owner of the concrete type, so that its setters can be called. SetComponent
    // then takes it over by move.
    kest::IElement* AddElementWithProbe(double width, const std::wstring& label) {
        kest::IElement* element = kest::IGenericElement::Create(m_document.get(), L"带组件", kest::UniIdentity());
        auto probe =
            kest::OwnerPtr<ComponentProbe>(static_cast<ComponentProbe*>(ComponentProbe::CreateNdbObject().release()));
        probe->SetWidth(width);
        probe->SetLabel(label);
        EXPECT_TRUE(element->SetComponent<IProbeComponent>(std::move(probe)));
        return element;
    }
    // Gives one string per property, with columns joined by "|". typeof and quote show the SQLite
    // storage class and the exact literal, so a value that changed from integer to real would be
    // noticed even if it compared equal.
    static std::vector<std::string> ComponentRows(const std::string& path, const std::string& slot) {
        return Rows(path,
                    "SELECT o.element_id, o.class_id, o.class_name, o.version, p.ord, p.name, p.type, "
                    "typeof(p.value), quote(p.value) FROM object o JOIN property p ON p.element_id = o.element_id "
                    "AND p.object_ord = o.ord WHERE o.slot = '" +
                        slot + "' ORDER BY o.element_id, p.ord");
    }
};

TEST_F(PersistedComponent, IsSavedAndOpenedWithItsElementAndBoundToIt) {
    const kest::ElementId id = AddElementWithProbe(2.75, L"一层 ✓")->GetElementId();
    const std::string path = Path("component.qimdoc");
    ASSERT_TRUE(Save(m_document.get(), path).Succeeded);
    const std::vector<std::string> rows = ComponentRows(path, kProbeSlot);
    // Rows are sorted by ord, so index 1 is the property with ord 1: Width, declared double,
    // stored as real, 2.75.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], std::to_string(id.AsInt64()) +
                           "|1F1E1D1C - 1B1A - 4919 - 9817 - 161514131213|ComponentProbe|1|1|Width|double|real|2.75");

    kest::DocumentFileResult opened = Open(path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    EXPECT_TRUE(opened.Report.MissingClasses.empty());
    kest::IElement* element = opened.Document->GetElement(id);
    ASSERT_NE(element, nullptr);
    auto* probe = kest::ObjectCast<ComponentProbe>(element->GetComponent<IProbeComponent>());
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->GetWidth(), 2.75);
    EXPECT_EQ(probe->GetLabel(), L"一层 ✓");
    // Both back pointers must lead to the element of the newly opened document, which is a
    // different object from the one that was saved.
    EXPECT_EQ(probe->GetOwnerElement(), element);
    EXPECT_EQ(probe->GetHostElement__(), element);
    // What was read is the file's state: nothing to save.
    EXPECT_TRUE(opened.Document->GetChangedElementIds().empty());

    const std::string copy = Path("copy.qimdoc");
    ASSERT_TRUE(Save(opened.Document.get(), copy).Succeeded);
    // Writing the opened document to a new file must give identical rows, so nothing is lost or
    // altered by reading.
    EXPECT_EQ(ComponentRows(copy, kProbeSlot), rows);
}

TEST_F(PersistedComponent, OneThatIsNotAPersistedObjectIsNotStored) {
    kest::IElement* element = kest::IGenericElement::Create(m_document.get(), L"e", kest::UniIdentity());
    ASSERT_TRUE(element->SetComponent<IProbeComponent>(kest::OwnerPtr<IProbeComponent>(new LooseComponent())));
    const std::string path = Path("loose.qimdoc");
    ASSERT_TRUE(Save(m_document.get(), path).Succeeded);
    EXPECT_TRUE(ComponentRows(path, kProbeSlot).empty());
    kest::DocumentFileResult opened = Open(path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    // The element itself is stored and found again; only its component slot is empty.
    EXPECT_EQ(opened.Document->GetElement(element->GetElementId())->GetComponent<IProbeComponent>(), nullptr);
}

TEST_F(PersistedComponent, OfAnUnknownClassIsKeptUnchangedUntilTheSlotIsFilled) {
    const std::string path = Path("unknown.qimdoc");
    CreateEmptyDocumentFile(path);
    InsertTypeElement(path, 1, "52A1BA16 - 08AC - 4BC1 - 95BF - 7D8363D5B6D1", 3, CurrentTitleTypeProperties());
    // The five properties cover each SQLite storage class once: null, real, text, blob and
    // integer. Keeping them unchanged therefore tests all of them.
    Sql(path, std::string("INSERT INTO object VALUES(1, 1, '") + kProbeSlot + "', '" + kUnknownClass +
                  "', 'Elsewhere', 2);"
                  "INSERT INTO property VALUES(1, 1, 0, 'pOwnerElement', 'kest::IElement*', NULL),"
                  "(1, 1, 1, 'Ratio', 'double', 2.5), (1, 1, 2, 'Text', 'std::wstring', '中文'),"
                  "(1, 1, 3, 'Bytes', 'Blob', x'00ff10'), (1, 1, 4, 'Count', 'int', 42);");
    const std::vector<std::string> stored = ComponentRows(path, kProbeSlot);
    ASSERT_EQ(stored.size(), 5u);

    kest::DocumentFileResult opened = Open(path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    // The unknown class does not make opening fail; it is listed in the report, and the unread
    // object is listed with its slot.
    EXPECT_EQ(opened.Report.MissingClasses, std::vector<std::string>{kUnknownClass});
    ASSERT_EQ(opened.Report.UnreadObjects.size(), 1u);
    EXPECT_EQ(opened.Report.UnreadObjects[0].Slot, kProbeSlot);
    kest::IElement* element = opened.Document->GetElement(kest::ElementId(1));
    EXPECT_EQ(element->GetComponent<IProbeComponent>(), nullptr);
    // The rename gives the element a change to save, so the unread rows have to survive a rewrite
    // of their own element, both in the same file and in a copy.
    element->GetBasicInformation()->SetName(L"改名");
    ASSERT_TRUE(Save(opened.Document.get(), path).Succeeded);
    const std::string copy = Path("copy.qimdoc");
    ASSERT_TRUE(Save(opened.Document.get(), copy).Succeeded);
    EXPECT_EQ(ComponentRows(path, kProbeSlot), stored);
    EXPECT_EQ(ComponentRows(copy, kProbeSlot), stored);

    // A component put in that slot since takes its place.
    auto probe =
        kest::OwnerPtr<ComponentProbe>(static_cast<ComponentProbe*>(ComponentProbe::CreateNdbObject().release()));
    probe->SetWidth(4.5);
    ASSERT_TRUE(element->SetComponent<IProbeComponent>(std::move(probe)));
    ASSERT_TRUE(Save(opened.Document.get(), copy).Succeeded);
    const std::vector<std::string> replaced = ComponentRows(copy, kProbeSlot);
    // The three rows of the probe replace the five kept ones; a count of eight would mean that
    // both objects were written to one slot.
    ASSERT_EQ(replaced.size(), 3u);
    EXPECT_EQ(replaced[1], "1|1F1E1D1C - 1B1A - 4919 - 9817 - 161514131213|ComponentProbe|1|1|Width|double|real|4.5");
    kest::DocumentFileResult reopened = Open(copy);
    ASSERT_TRUE(reopened.Succeeded) << kest::ToUtf8(reopened.Error);
    // With the unknown object gone from the file, opening has no class left to miss.
    EXPECT_TRUE(reopened.Report.MissingClasses.empty());
}

}  // namespace
