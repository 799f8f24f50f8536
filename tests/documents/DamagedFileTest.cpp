/*
 * Damages saved document files and checks that opening them is refused with an error that says
 * what is wrong and where. A good file is written from the fixture's document, copied, altered
 * with SQL and opened again, so each case starts from a file known to be good. Other tests use up
 * the element ids, open paths that are no readable file, and save over a file that is not a
 * document. The fixture's document is the source of the saves, and failed openings must leave its
 * number of elements as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DocumentFileFixture.h"
#include "QimViewportTitleType.h"
#include "StoredProbe.h"
#include "kest/DrawingLayout.h"
#include "kest/GenericElement.h"
#include "kest/GraphicsStyle.h"
#include "kest/ModelView.h"
#include "qim/TextStyle.h"

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class DamagedFile : public qimtest::DocumentFileTest {};

// Texts of the damage table name the title type's element as {T}, the probe's
// as {P} and an id no element has as {X}.
std::string WithIds(std::string text, int64_t type, int64_t probe) {
    // {X} lies well past the probe, the last element the test creates, so that its rows belong to
    // no element.
    const std::pair<const char*, int64_t> ids[] = {{"{T}", type}, {"{P}", probe}, {"{X}", probe + 100}};
    // Each search starts again from the front and ends because the digits put in hold no mark.
    // With a type id of 12, "id = {T}" becomes "id = 12". The 3 is the length of a mark, so a
    // longer mark would need another count.
    for (const auto& [mark, id] : ids)
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.replace(at, 3, std::to_string(id));
    return text;
}

// Each damage is done to a good file holding a title type and a probe;
// opening must fail with an error naming the file and the place.
TEST_F(DamagedFile, FailsCleanlyNamingTheFileAndTheObject) {
    // The ids go into the SQL as well as into the expected errors, which relies on a saved file
    // keeping the ids of the live document.
    const int64_t typeId = qim::IViewportTitleType::Create(m_document.get(), L"类型")->GetElementId().AsInt64();
    auto* probeElement = kest::IGenericElement::Create(m_document.get(), L"探针", kest::UniIdentity::InvalidUid);
    // The element owns the probe from here on and stores it in the slot "ExternalObject", which
    // the errors about the probe name.
    probeElement->SetExternalObject(kest::OwnerPtr<kest::IExternalObject>(new qimtest::StoredProbe()));
    const std::string good = Path("good.qimdoc"), good1 = Path("good1.qimdoc");
    const int64_t probeId = probeElement->GetElementId().AsInt64();
    // One document in both formats: version 1 keeps a row for each property, version 2 one list of
    // values for each object. SQL written for one does not fit the tables of the other.
    ASSERT_TRUE(SaveVersion1(m_document.get(), good1).Succeeded);
    ASSERT_TRUE(Save(m_document.get(), good).Succeeded);
    // Taken before any damaged file is opened, to compare with at the end.
    const size_t elementsBefore = m_document->GetAllElements().size();

    // One damage and a part of the error it has to cause. The marks of WithIds may stand in both
    // sql and expected.
    struct Case {
        const char* name;
        const char* sql;  // null: the file is replaced by text
        const char* expected;
        // An entry that gives no version damages the version 1 file, so a case about layouts or
        // value lists has to end in 2.
        int version = 1;  // of the good file damaged
    };
    // Each damage should leave one thing wrong, or another error may come first. So a new element
    // id is written to the other tables too, which keeps the rows with their element, and a
    // repeated property gets ord 99 to make it a new row. For the repeated element id the table is
    // first rebuilt with CREATE TABLE AS, which copies no key constraint; SQLite would otherwise
    // refuse the row. Positions such as $[1] count from zero in a layout's names: 1 is "Width" and
    // 5 is "Box". The largest id, 9223372036854775807, is 2^63 - 1, beyond which a 64-bit integer
    // cannot be incremented.
    const Case cases[] = {
        {"not a database", nullptr, "not a document file"},
        {"another database", "PRAGMA application_id = 0", "not a document file"},
        {"newer format", "PRAGMA user_version = 3", "written in a newer format (version 3)"},
        {"missing table", "DROP TABLE property", "a table is missing or damaged"},
        {"missing record", "DELETE FROM meta WHERE key = 'name'", "the document's record has no valid \"name\""},
        {"wrong value type", "UPDATE property SET value = 'abc' WHERE name = 'IndexCharSize'",
         "element {T}, slot \"ExternalData:QvEntityExternalDataId\" (ViewportTitleType): property \"IndexCharSize\" is "
         "not a number"},
        {"wrong type string", "UPDATE property SET type = 'Bool' WHERE name = 'IndexCharSize'",
         "property \"IndexCharSize\" is stored as \"Bool\", expected \"double\""},
        {"enumeration out of range", "UPDATE property SET value = 1e20 WHERE name = 'StyleType'",
         "property \"StyleType\" is not a 32-bit integer"},
        {"truncated value", "UPDATE property SET value = substr(value, 1, 10) WHERE name = 'Box'",
         "element {P}, slot \"ExternalObject\" (StoredProbe): property \"Box\" has 10 bytes, needs 48"},
        {"unknown property", "UPDATE property SET name = 'Colour' WHERE name = 'IndexCharSize'",
         "unknown property \"Colour\""},
        {"missing property", "DELETE FROM property WHERE name = 'IndexCharSize'",
         "property \"IndexCharSize\" is missing"},
        {"duplicate property",
         "INSERT INTO property SELECT element_id, object_ord, 99, name, type, value FROM property WHERE name = 'Width'",
         "element {P}, slot \"ExternalObject\" (StoredProbe): property \"Width\" stored twice"},
        {"duplicate element id",
         "CREATE TABLE e2 AS SELECT * FROM element; DROP TABLE element; ALTER TABLE e2 RENAME TO element;"
         "INSERT INTO element VALUES({T}, 99, 'kest::IGenericType')",
         "element {T}: stored twice"},
        {"unknown host value", "UPDATE element_value SET name = 'Colour' WHERE name = 'TypeId' AND element_id = {P}",
         "element {P}: unknown value \"Colour\""},
        {"unknown element kind", "UPDATE element SET kind = 'kest::IStairs' WHERE id = {P}",
         "element {P}: kind \"kest::IStairs\" is not known to this host"},
        {"fractional key", "UPDATE element_value SET element_id = {P} + 0.5 WHERE element_id = {P}",
         "element_value: a row's key is not a whole number"},
        {"rows without element", "INSERT INTO element_value VALUES({X}, 0, 'Name', 'std::wstring', 'x')",
         "element_value rows for element {X}, which is not stored"},
        {"newer layout", "UPDATE object SET version = 9 WHERE element_id = {T}",
         "layout version 9 is newer than this host's 3"},
        {"object in the wrong slot", "UPDATE object SET slot = 'ExternalObject' WHERE element_id = {T}",
         "(ViewportTitleType): the element has no such slot"},
        {"object in a component slot of another kind",
         "UPDATE object SET slot = 'Component:kest::IElementPosition' WHERE element_id = {T}",
         "(ViewportTitleType): the class cannot be held in this slot"},
        {"colour out of range", "UPDATE element_value SET value = -95 WHERE name = 'Color'",
         "value \"Color\" is not a whole number from 0 to 4294967295"},
        {"bad identity",
         "UPDATE element_value SET value = 'GenericType' WHERE name = 'ImplementationUid' AND element_id = {T}",
         "element {T}: value \"ImplementationUid\" is not an identity"},
        {"text not UTF-8", "UPDATE property SET value = CAST(x'61ff62' AS TEXT) WHERE name = 'Label'",
         "element {P}, slot \"ExternalObject\" (StoredProbe): property \"Label\" is not valid UTF-8 text"},
        {"negative element id",
         "UPDATE element SET id = -5 WHERE id = {P}; UPDATE element_value SET element_id = -5 WHERE element_id = {P};"
         "UPDATE object SET element_id = -5 WHERE element_id = {P}; UPDATE property SET element_id = -5 WHERE "
         "element_id = {P}",
         "element -5: not a valid element id"},
        {"negative object ord", "UPDATE object SET ord = -1 WHERE element_id = {P}",
         "element {P}, slot \"ExternalObject\" (StoredProbe): -1 is not a valid object ord"},
        {"negative property ord", "UPDATE property SET ord = -1 WHERE element_id = {P} AND ord = 0",
         "property \"pOwnerElement\" has a negative ord"},
        // Version 2: values in one row per object, names and types per layout.
        {"newer format than 2", "PRAGMA user_version = 3", "written in a newer format (version 3)", 2},
        {"missing layouts", "DROP TABLE layout", "a table is missing or damaged", 2},
        {"damaged layout",
         "UPDATE layout SET names = '[\"Width\"' WHERE id = (SELECT layout FROM object WHERE "
         "element_id = {P})",
         "is damaged", 2},
        {"layout not stored", "UPDATE object SET layout = 999 WHERE element_id = {P}",
         "element {P}, slot \"ExternalObject\": its layout is not stored", 2},
        {"values not a list", "UPDATE object SET data = '[1.5,' WHERE element_id = {P}",
         "element {P}, slot \"ExternalObject\": its values are not a list of stored values", 2},
        {"values not JSON", "UPDATE object SET data = '[1.5, true]' WHERE element_id = {P}",
         "its values are not a list of stored values", 2},
        {"too few values", "UPDATE object SET data = '[null]' WHERE element_id = {P}", "1 values stored for 10 names",
         2},
        {"wrong value type v2", "UPDATE object SET data = json_set(data, '$[1]', 'abc') WHERE element_id = {P}",
         "element {P}, slot \"ExternalObject\" (StoredProbe): property \"Width\" is not a number", 2},
        {"wrong type string v2",
         "UPDATE layout SET types = json_set(types, '$[1]', 'Bool') WHERE id = (SELECT layout FROM object WHERE "
         "element_id = {P})",
         "property \"Width\" is stored as \"Bool\", expected \"double\"", 2},
        {"truncated value v2",
         "UPDATE object SET data = json_set(data, '$[5]', json('{\"blob\":\"0102\"}')) WHERE element_id = {P}",
         "property \"Box\" has 2 bytes, needs 48", 2},
        {"object slot stored twice",
         "INSERT INTO object SELECT element_id, 99, slot, layout, data FROM object WHERE element_id = {P} AND "
         "slot = 'ExternalObject'",
         "element {P}, slot \"ExternalObject\": stored twice", 2},
        {"integer beyond 64 bits",
         "UPDATE object SET data = replace(data, '1.5,', '99999999999999999999,') WHERE "
         "element_id = {P}",
         "its values are not a list of stored values", 2},
        {"element name not UTF-8",
         "UPDATE element SET data = replace(data, '探针', CAST(x'e68ec2' AS TEXT)) WHERE id = {P}",
         "element {P}: value \"Name\" is not valid UTF-8 text", 2},
        {"values in another kind's layout",
         "UPDATE element SET (layout, data) = (SELECT layout, data FROM object WHERE element_id = {P}) WHERE id = {P}",
         "element {P}: its values are stored in another kind's layout", 2},
        // Counters and ids that cannot be incremented.
        {"next element id at the maximum", "UPDATE meta SET value = 9223372036854775807 WHERE key = 'next_element_id'",
         "\"next_element_id\" 9223372036854775807, which is not a valid next element id", 2},
        {"negative next element id", "UPDATE meta SET value = -3 WHERE key = 'next_element_id'",
         "\"next_element_id\" -3, which is not a valid next element id", 2},
        {"element id at the maximum",
         "UPDATE object SET element_id = 9223372036854775807 WHERE element_id = {P};"
         "UPDATE element SET id = 9223372036854775807 WHERE id = {P}",
         "element 9223372036854775807: not a valid element id", 2},
        {"sequence at the maximum", "UPDATE element SET seq = 9223372036854775807 WHERE id = {P}",
         "element {P}: 9223372036854775807 is not a valid sequence number", 2},
        {"negative sequence", "UPDATE element SET seq = -1 WHERE id = {P}",
         "element {P}: -1 is not a valid sequence number", 2},
    };
    for (const Case& c : cases) {
        // Puts the case's name into each failure below, since all cases share the same checks.
        SCOPED_TRACE(c.name);
        // The case's name is the file's name, so two cases of one name would clash: copy_file
        // fails when its target exists.
        const std::string path = Path(std::string(c.name) + ".qimdoc");
        if (c.sql) {
            std::filesystem::copy_file(c.version == 1 ? good1 : good, path);
            // The string WithIds returns lives until the end of this statement, long enough for
            // the pointer passed to Sql.
            Sql(path, WithIds(c.sql, typeId, probeId).c_str());
        } else {
            // The unnamed stream is destroyed at the end of the statement, so the text is written
            // and the file closed before Open reads it.
            std::ofstream(path) << "这不是一个文档\n";
        }
        kest::DocumentFileResult opened = Open(path);
        EXPECT_FALSE(opened.Succeeded);
        // A refused file gives no half-read document either.
        EXPECT_EQ(opened.Document, nullptr);
        // The error has to begin with the quoted path, then a colon and a space; rfind from
        // position 0 matches nowhere else.
        EXPECT_EQ(opened.Error.rfind(L"\"" + kest::FromUtf8(path) + L"\": ", 0), 0u) << kest::ToUtf8(opened.Error);
        // Goes through the same ids as the SQL, so "element {P}" is looked for with the probe's
        // real number.
        const std::wstring expected = kest::FromUtf8(WithIds(c.expected, typeId, probeId));
        EXPECT_NE(opened.Error.find(expected), std::wstring::npos) << kest::ToUtf8(opened.Error);
    }
    EXPECT_FALSE(Open(Path("absent.qimdoc")).Succeeded);
    // Failed openings must not have touched the live document.
    EXPECT_EQ(m_document->GetAllElements().size(), elementsBefore);
    // Both originals still open, so the refusals above come from the damage and not from the files
    // it was done to.
    EXPECT_TRUE(Open(good).Succeeded);
    EXPECT_TRUE(Open(good1).Succeeded);
}

// A document whose ids are used up creates nothing more (each way of creating
// answers null), and what it saves opens again.
TEST_F(DamagedFile, ADocumentWithItsIdsUsedUpCreatesNothingAndStillOpens) {
    const std::string path = Path("full.qimdoc");
    ASSERT_TRUE(Save(m_document.get(), path).Succeeded);
    // One below the maximum, the highest counter that still opens. Handing out this id would move
    // the counter to 9223372036854775807, which the damage table shows to be refused as a next id;
    // so creating has to stop one earlier.
    Sql(path, "UPDATE meta SET value = 9223372036854775806 WHERE key = 'next_element_id'");
    kest::DocumentFileResult opened = Open(path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    // A plain pointer into opened, which has to outlive it.
    kest::IDocument* document = opened.Document.get();
    // Compared again after the attempts: a null answer alone would not show that no element was
    // left behind.
    const size_t elements = document->GetAllElements().size();
    EXPECT_EQ(qim::IViewportTitleType::Create(document, L"类型"), nullptr);
    EXPECT_EQ(kest::IGenericElement::Create(document, L"元素", kest::UniIdentity::InvalidUid), nullptr);
    EXPECT_EQ(kest::IModelView::Create(document, L"视图", L"PlanViewType", 100.0), nullptr);
    EXPECT_EQ(kest::IGraphicsStyleManager::Get(document)->CreateGraphicsStyle(L"样式", kest::UniIdentity::InvalidUid),
              nullptr);
    // Only the name is set; the rest stays as TextStyleInput has it.
    qim::TextStyleInput text;
    text.Name = L"文字";
    EXPECT_EQ(qim::TextStyleManager::Get(document)->AddTextStyle(text), nullptr);
    std::wstring why;
    EXPECT_EQ(kest::IDrawingLayoutManager::Get(document, &why)->CreateDrawingLayout(L"图纸", &why), nullptr);
    EXPECT_EQ(document->GetAllElements().size(), elements);
    // Writes over the file it came from. The counter saved here has to be one that Open accepts,
    // or a full document would be lost by saving it.
    ASSERT_TRUE(Save(document, path).Succeeded);
    EXPECT_TRUE(Open(path).Succeeded);
}

// A path that is not a readable file is reported as what it is.
TEST_F(DamagedFile, APathThatIsNoReadableFileIsReportedAsWhatItIs) {
    const std::string good = Path("good.qimdoc"), unreadable = Path("unreadable.qimdoc"), folder = Path("folder");
    ASSERT_TRUE(Save(m_document.get(), good).Succeeded);
    std::filesystem::copy_file(good, unreadable);
    // Takes away all permissions, after the copy is complete, so that opening fails although the
    // file is there and good.
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    std::filesystem::create_directory(folder);
    // Root can read the file in spite of its permissions, so this tries it out instead of asking
    // who is running the test.
    const bool canReadAnyway = static_cast<bool>(std::ifstream(unreadable));  // as root
    // A null instead of an error means that the case has no fixed outcome on this machine.
    const std::pair<std::string, const char*> cases[] = {
        {Path("absent.qimdoc"), "cannot open: no such file"},
        {folder, "cannot open: it is a folder, not a file"},
        {unreadable, canReadAnyway ? nullptr : "cannot open: Permission denied"},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        const kest::DocumentFileResult opened = Open(path);
        // The path has still been opened, but whether that succeeded is not judged.
        if (!expected) continue;
        EXPECT_FALSE(opened.Succeeded);
        // Compares the whole error, not a part of it, so nothing may follow the reason.
        EXPECT_EQ(kest::ToUtf8(opened.Error), "\"" + path + "\": " + expected);
    }
    // Gives the file back its permissions. The checks in the loop are EXPECTs, which do not leave
    // the test, so a failure there still gets here.
    std::filesystem::permissions(unreadable, std::filesystem::perms::owner_all);
}

// A file that is not a document is never overwritten by a save.
TEST_F(DamagedFile, IsNotOverwrittenBySaving) {
    const std::string path = Path("notes.txt");
    // Closed at the end of the statement, so the text is on disk before the save looks at the
    // file.
    std::ofstream(path) << "笔记";
    kest::DocumentFileResult saved = Save(m_document.get(), path);
    EXPECT_FALSE(saved.Succeeded);
    // The refusal depends on what the file holds: a document file may be saved over, as the test
    // with the used-up ids does.
    EXPECT_NE(saved.Error.find(L"not a document file; it was not overwritten"), std::wstring::npos);
    // The error alone does not prove the file was left alone, so its text is read back. It is a
    // single line, which one getline takes in.
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "笔记");
}

}  // namespace
