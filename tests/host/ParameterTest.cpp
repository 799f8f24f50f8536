/*
 * Checks parameters from definition to value: the library of a document hands out ids for
 * definition uids, a parameter is created for a uid with a storage type, and its value is then
 * read and written through accessors for each type. The last test turns to the process-wide
 * register of built-in definitions, which outlives the objects registered with it.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "kest/Parameter.h"
#include "kest/ParameterDefinition.h"

namespace {

class Parameters : public qimtest::DocumentTest {
protected:
    // One uid serves all tests of the fixture. Ids are given out per document, so a test must ask
    // its own document's library for the id.
    const kest::UniIdentity m_uid =
        kest::UniIdentity::Create(kest::GuidUtils::FromString("{11111111-2222-3333-4444-555555555555}"), "PD - Probe");
};

TEST_F(Parameters, LibraryGivesOneStableIdPerUidAndDocument) {
    kest::IParameterDefinitionLibrary* library = kest::IParameterDefinitionLibrary::Get(m_document.get());
    ASSERT_NE(library, nullptr);
    const int id = library->GetParameterDefinitionIdByUid(m_uid);
    // The first request gives the uid an id, and a repeated one must return the same id instead of
    // using up another.
    EXPECT_EQ(library->GetParameterDefinitionIdByUid(m_uid), id);
    EXPECT_EQ(library->GetParameterDefinitionUidById(id), m_uid);
    // This id was not handed out. The answer is the invalid uid, not a failure, and in the same
    // way a null document gives a null library.
    EXPECT_EQ(library->GetParameterDefinitionUidById(-5), kest::UniIdentity::InvalidUid);
    EXPECT_EQ(kest::IParameterDefinitionLibrary::Get(nullptr), nullptr);
}

TEST_F(Parameters, ValuesFollowTheStorageType) {
    const kest::ParameterAttributes attributes(true, false, true);
    auto number = kest::IParameter::CreateParameter(m_document.get(), kest::ParameterStorageType::Int, attributes,
                                                    m_uid, kest::ParameterProcessType::GeneralParameter);
    ASSERT_TRUE(kest::IParameter::IsValidParameter(number));
    // Creating a parameter uses the same library, so the ids agree whichever of the two asks
    // first.
    EXPECT_EQ(number->GetParameterDefinitionId(),
              kest::IParameterDefinitionLibrary::Get(m_document.get())->GetParameterDefinitionIdByUid(m_uid));
    EXPECT_TRUE(number->SetValueAsInt(7));
    EXPECT_EQ(number->GetValueAsInt(), 7);
    // A setter for another type is refused and leaves the value alone. Reading is more lenient:
    // the 7 set above comes back as the text "7".
    EXPECT_FALSE(number->SetValueAsString(L"x"));
    EXPECT_FALSE(number->SetValueAsDouble(1.5));
    EXPECT_EQ(number->GetValueAsString(), L"7");

    auto id = kest::IParameter::CreateParameter(m_document.get(), kest::ParameterStorageType::ElementId, attributes,
                                                m_uid, kest::ParameterProcessType::GeneralParameter);
    EXPECT_TRUE(id->SetValueAsElementId(kest::ElementId(12)));
    // The storage object is of a kind that matches the storage type, so the cast succeeds for the
    // id parameter and gives null for the integer one.
    const auto* storage = kest::ObjectCast<kest::IParameterValueElementId>(id->GetParameterValueStorage());
    ASSERT_NE(storage, nullptr);
    EXPECT_EQ(storage->GetValue(), kest::ElementId(12));
    EXPECT_EQ(kest::ObjectCast<kest::IParameterValueElementId>(number->GetParameterValueStorage()), nullptr);
    // The clone is a temporary that lives until the end of this statement, long enough to read the
    // copied value.
    EXPECT_EQ(id->Clone()->GetValueAsElementId(), kest::ElementId(12));
}

TEST_F(Parameters, InvalidParameterAndNoDocument) {
    // A parameter can be unusable in two ways, as an object marked invalid or as a null pointer.
    // The check takes both, so callers need no null test of their own before it.
    EXPECT_FALSE(kest::IParameter::IsValidParameter(kest::IParameter::CreateInvalidParameter()));
    EXPECT_FALSE(kest::IParameter::IsValidParameter(nullptr));
    EXPECT_FALSE(kest::IParameter::IsValidParameter(kest::IParameter::CreateParameter(
        nullptr, kest::ParameterStorageType::Int, {}, m_uid, kest::ParameterProcessType::GeneralParameter)));
}

TEST(BuiltInParameterDefinitions, KeepTheirOwnCopy) {
    const auto uid =
        kest::UniIdentity::Create(kest::GuidUtils::FromString("{99999999-2222-3333-4444-555555555555}"), "PD - Copy");
    {
        auto definition = kest::IParameterDefinition::CreateParameterDefinition(
            uid, L"名", L"组", L"说明", kest::ParameterStorageType::String, kest::ParameterUnitType::NoUnit,
            kest::ParameterDisplayType::TextBox);
        // The definition and this registration object both end with the block. What Find returns
        // afterwards must therefore be a copy held by the register, or the names read below would
        // come from freed memory.
        kest::BuiltInParameterDefinitionInitializer registered(definition.get());
    }
    const kest::IParameterDefinition* kept = kest::BuiltInParameterDefinitions::Get()->Find(uid);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetName(), L"名");
    EXPECT_EQ(kept->GetDescription(), L"说明");
}

}  // namespace
