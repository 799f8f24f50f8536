/*
 * Opens files whose stored title type has an older class version and checks what the upgrade
 * changes, keeps and reports. Each test builds an empty file, inserts element 1 with hand-written
 * property rows in the layout of version 1 or 2, and reads the type back through a shared helper.
 * Class versions, which end at 3 here, are separate from the version of the file format, which the
 * last save raises to 2.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "DocumentFileFixture.h"
#include "QimViewportTitleType.h"

namespace {

using qim::ViewportTitleType;

const char* const kTitleTypeClass = "52A1BA16 - 08AC - 4BC1 - 95BF - 7D8363D5B6D1";

class LayoutUpgrade : public qimtest::DocumentFileTest {
protected:
    // The result is passed in by the caller because it holds the document in which the returned
    // type lives; a local one would leave the pointer dangling. Failure is reported with EXPECT
    // and a null return, since ASSERT cannot be used in a function that returns a value.
    const ViewportTitleType* OpenType(kest::DocumentFileResult& opened, const std::string& path) {
        opened = Open(path);
        EXPECT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
        if (!opened.Succeeded) return nullptr;
        return kest::ObjectCast<ViewportTitleType>(
            ViewportTitleType::GetTitleType(opened.Document.get(), kest::ElementId(1)));
    }
};

TEST_F(LayoutUpgrade, VersionOneGetsTheThreeDistancesOfItsUpgrader) {
    const std::string path = Path("v1.qimdoc");
    CreateEmptyDocumentFile(path);
    // Each entry is a name, a type and a value. Version 1 has no DistanceBetweenLineLine, and the
    // other two distances are stored as 5.0 and 9.0 so that they differ from what the upgrader
    // sets.
    InsertTypeElement(
        path, 1, kTitleTypeClass, 1,
        {"'pOwnerElement', 'kest::IElement*', NULL", "'StyleType', 'ViewportTitleStyle', 2",
         "'IndexCharSize', 'double', 4.0", "'NameCharSize', 'double', 7.0", "'RatioCharSize', 'double', 3.5",
         "'DistanceBetweenNameLine', 'double', 5.0", "'DistanceBetweenNameRatio', 'double', 9.0"});
    auto bytes = [&] {
        std::stringstream s;
        s << std::ifstream(path, std::ios::binary).rdbuf();
        return s.str();
    };
    const std::string before = bytes();
    kest::DocumentFileResult opened;
    const ViewportTitleType* type = OpenType(opened, path);
    ASSERT_NE(type, nullptr);
    // Opening upgrades in memory only.
    EXPECT_EQ(bytes(), before);
    // The stored 5.0 and 9.0 are replaced by 2.0 and 6.0, and the distance missing from the file
    // becomes 1.2.
    EXPECT_EQ(type->GetDistanceBetweenNameLine(), 2.0);
    EXPECT_EQ(type->GetDistanceBetweenLineLine(), 1.2);
    EXPECT_EQ(type->GetDistanceBetweenNameRatio(), 6.0);
    // The values the upgrader leaves alone are the stored ones.
    EXPECT_EQ(const_cast<ViewportTitleType*>(type)->GetStyleType(), qim::ViewportTitleStyle::Style3);
    EXPECT_EQ(type->GetIndexCharSize(), 4.0);
    // The object is reported once, with its first and last version, and not once per step.
    ASSERT_EQ(opened.Report.UpgradedObjects.size(), 1u);
    EXPECT_EQ(opened.Report.UpgradedObjects[0].ClassName, "ViewportTitleType");
    EXPECT_EQ(opened.Report.UpgradedObjects[0].FromVersion, 1);
    EXPECT_EQ(opened.Report.UpgradedObjects[0].ToVersion, 3);
    // The element counts as changed although nobody edited it, so the next save knows it must be
    // written.
    EXPECT_TRUE(opened.Document->GetChangedElementIds().count(kest::ElementId(1)));
}

TEST_F(LayoutUpgrade, VersionTwoDropsTheCharacterSizesAndTheNextSaveWritesTheNewLayout) {
    const std::string path = Path("v2.qimdoc");
    CreateEmptyDocumentFile(path);
    InsertTypeElement(path, 1, kTitleTypeClass, 2,
                      {"'pOwnerElement', 'kest::IElement*', NULL", "'StyleType', 'ViewportTitleStyle', 0",
                       "'IndexCharSize', 'double', 4.0", "'NameCharSize', 'double', 7.0",
                       "'RatioCharSize', 'double', 3.5", "'DistanceBetweenNameLine', 'double', 5.0",
                       "'DistanceBetweenLineLine', 'double', 1.5", "'DistanceBetweenNameRatio', 'double', 9.0"});
    kest::DocumentFileResult opened;
    const ViewportTitleType* type = OpenType(opened, path);
    ASSERT_NE(type, nullptr);
    // Unlike version 1, version 2 already stores all three distances, and they come through as
    // they are.
    EXPECT_EQ(type->GetDistanceBetweenNameLine(), 5.0);
    EXPECT_EQ(type->GetDistanceBetweenLineLine(), 1.5);
    EXPECT_EQ(type->GetDistanceBetweenNameRatio(), 9.0);

    // A version 1 file is written whole, in version 2.
    kest::DocumentFileResult saved = Save(opened.Document.get(), path);
    ASSERT_TRUE(saved.Succeeded) << kest::ToUtf8(saved.Error);
    EXPECT_FALSE(saved.Report.Incremental);
    EXPECT_EQ(Rows(path, "PRAGMA user_version"), std::vector<std::string>{"2"});
    EXPECT_EQ(Rows(path, "SELECT version FROM object"), std::vector<std::string>{"3"});
    // NameCharSize and RatioCharSize have no place in version 3, so the saved object keeps one of
    // its three character sizes.
    EXPECT_EQ(Rows(path, "SELECT name FROM property WHERE name LIKE '%CharSize' ORDER BY ord"),
              std::vector<std::string>{"IndexCharSize"});
    EXPECT_TRUE(Open(path).Report.UpgradedObjects.empty());
}

}  // namespace
