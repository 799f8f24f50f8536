/*
 * Checks three registries that are reached through global accessors: the tree of implementation
 * uids, the debug modes and the translation tables. Each is shared by the whole process, so a test
 * that changes one puts it back before it ends. The tree tests avoid this by working on a manager
 * of their own, and only the helper test swaps the installed one.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "kest/DebugMode.h"
#include "kest/ImplementationUidTree.h"
#include "kest/Translator.h"

namespace {

// Joins a guid text and a name into an identity. A malformed text would give an invalid guid, and
// registrations with it would be refused.
kest::UniIdentity Uid(const char* guid, const char* name) {
    return kest::UniIdentity(kest::GuidUtils::FromString(guid), name);
}

const kest::UniIdentity kBase = Uid("{10000000-0000-0000-0000-000000000001}", "Base");
const kest::UniIdentity kMiddle = Uid("{10000000-0000-0000-0000-000000000002}", "Middle");
const kest::UniIdentity kLeaf = Uid("{10000000-0000-0000-0000-000000000003}", "Leaf");
const kest::UniIdentity kOther = Uid("{10000000-0000-0000-0000-000000000004}", "Other");

TEST(ImplementationUidTree, DerivationFollowsTheParents) {
    auto tree = kest::IImplementationUidTreeManager::Create();
    // The parent comes first and the child second, here and in the register helper.
    EXPECT_TRUE(tree->RegisterImplementationUid(kBase, kMiddle));
    EXPECT_TRUE(tree->RegisterImplementationUid(kMiddle, kLeaf));
    // There is no direct entry for this pair. The walk goes from Leaf to Middle and from there to
    // Base.
    EXPECT_TRUE(tree->IsDerivedFrom(kLeaf, kBase));
    // A uid counts as derived from itself, while the relation does not hold from parent to child,
    // nor for a uid that was not registered.
    EXPECT_TRUE(tree->IsDerivedFrom(kLeaf, kLeaf));
    EXPECT_FALSE(tree->IsDerivedFrom(kBase, kLeaf));
    EXPECT_FALSE(tree->IsDerivedFrom(kOther, kBase));
    // A uid cannot be its own parent, and an invalid parent is refused. Neither attempt leaves an
    // entry, so the count below stays at two.
    EXPECT_FALSE(tree->RegisterImplementationUid(kLeaf, kLeaf));
    EXPECT_FALSE(tree->RegisterImplementationUid(kest::UniIdentity::InvalidUid, kOther));
    EXPECT_EQ(tree->GetRegistrations().size(), 2u);
}

TEST(ImplementationUidTree, RegisteringAgainKeepsOneEntryWithTheNewParent) {
    auto tree = kest::IImplementationUidTreeManager::Create();
    tree->RegisterImplementationUid(kBase, kLeaf);
    tree->RegisterImplementationUid(kBase, kMiddle);
    // False here means that the child was already known, not that nothing happened: the new parent
    // replaces the old one, as the entries below show.
    EXPECT_FALSE(tree->RegisterImplementationUid(kOther, kLeaf));
    const auto registrations = tree->GetRegistrations();
    ASSERT_EQ(registrations.size(), 2u);
    // The replaced entry keeps its place at the front, although its parent was set last.
    EXPECT_EQ(registrations[0].Child, kLeaf);
    EXPECT_EQ(registrations[0].Parent, kOther);
    EXPECT_FALSE(tree->IsDerivedFrom(kLeaf, kBase));

    // A cycle made by registering a parent under its child ends the walk.
    tree->RegisterImplementationUid(kLeaf, kOther);
    // Leaf now leads to Other and Other back to Leaf. Base is not on that ring, so the walk has to
    // notice the repetition and answer false instead of running on.
    EXPECT_FALSE(tree->IsDerivedFrom(kLeaf, kBase));
}

class RegisterHelper : public qimtest::DocumentTest {};

TEST_F(RegisterHelper, RegistersWithTheInstalledManagerOrWarns) {
    // Install hands back the manager it replaces. It is kept here and put back at the end, because
    // the registrations made at program start may live in it.
    auto original = kest::IImplementationUidTreeManager::Install(kest::IImplementationUidTreeManager::Create());
    // The temporary does its work in the constructor and is gone at the end of the statement. The
    // registration stays in the manager.
    kest::ImplementationUidTreeRegisterHelper{kBase, kLeaf};
    EXPECT_TRUE(kest::IImplementationUidTreeManager::Get()->IsDerivedFrom(kLeaf, kBase));

    // Installing null returns the manager from above, so it can still be questioned after it was
    // taken out.
    auto fresh = kest::IImplementationUidTreeManager::Install(nullptr);
    EXPECT_EQ(kest::IImplementationUidTreeManager::Get(), nullptr);
    kest::ImplementationUidTreeRegisterHelper{kBase, kMiddle};
    EXPECT_EQ(Warnings(), (std::vector<std::wstring>{L"Implementation uid tree manager is null."}));
    // The registration made without a manager must not reach the former one either. It is dropped
    // with a warning.
    EXPECT_FALSE(fresh->IsDerivedFrom(kMiddle, kBase));
    kest::IImplementationUidTreeManager::Install(std::move(original));
}

TEST(DebugModes, ListedWhileTheyLiveAndSwitchedByName) {
    kest::DebugModes* modes = kest::DebugModes::Get();
    // Other modes may be registered already, so the test compares with this count and not with a
    // fixed number.
    const size_t before = modes->GetAll().size();
    {
        kest::DebugMode mode(L"ProbeMode", L"标题", kest::DebugModeGroup::DMGT_Graphics, L"qim", L"2026-12-22",
                             L"说明");
        // The register holds the address of the mode itself, not a copy, which is why the mode has
        // to leave the register when it ends with the block.
        ASSERT_EQ(modes->Find(L"ProbeMode"), &mode);
        EXPECT_EQ(modes->GetAll().size(), before + 1);
        EXPECT_FALSE(mode.IsOn());
        EXPECT_TRUE(modes->SetOn(L"ProbeMode", true));
        EXPECT_TRUE(mode.IsOn());
        // An unknown name is reported by the result and does not create a mode.
        EXPECT_FALSE(modes->SetOn(L"NoSuchMode", true));
    }
    EXPECT_EQ(modes->Find(L"ProbeMode"), nullptr);
    EXPECT_EQ(modes->GetAll().size(), before);
}

TEST(Translator, TranslatesOnlyWhatTheModulesTableHolds) {
    kest::TranslatorManager* translator = kest::TranslatorManager::Get();
    // Without a table the source text itself comes back, so the caller has something to show in
    // every case tested here. The same holds for a missing entry and for another module.
    EXPECT_EQ(translator->Translate("Probe", L"比例"), L"比例");
    translator->LoadTable("Probe", {{L"比例", L"Scale"}});
    EXPECT_EQ(translator->Translate("Probe", L"比例"), L"Scale");
    EXPECT_EQ(translator->Translate("Probe", L"图号"), L"图号");
    EXPECT_EQ(translator->Translate("Elsewhere", L"比例"), L"比例");
    // Unloading both checks the way back to the source text and leaves the shared manager without
    // this test's table.
    translator->UnloadTable("Probe");
    EXPECT_EQ(translator->Translate("Probe", L"比例"), L"比例");
}

}  // namespace
