/*
 * Checks how a title type offers its style as a native integer parameter: reporting the
 * definition's id, reading the value, writing it and refusing foreign input. Each test works on a
 * title type in a fresh document. The regeneration recorder m_regen shows the side effects, since
 * a read validates the style's regeneration id and a write marks it. The recorder collects over
 * time, so it has to be cleared before the step whose effect is compared.
 */
#include <gtest/gtest.h>

#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimViewportTitleType.h"
#include "TestSupport.h"
#include "kest/NdbDataChangeUtils.h"
#include "kest/Parameter.h"
#include "kest/Regeneration.h"

namespace {

using qim::ViewportTitleStyle;
using qim::ViewportTitleType;

// The id depends on the document, so the same definition must be looked up again for each one.
int IdOf(kest::IDocument* document, const kest::IParameterDefinition* definition) {
    return kest::IParameterDefinitionLibrary::Get(document)->GetParameterDefinitionIdByUid(definition->GetUid());
}

// m_type is a borrowed pointer to the data created in the test's document; m_styleId is valid for
// that document only.
class StyleParameter : public qimtest::DocumentTest {
protected:
    void SetUp() override {
        qimtest::DocumentTest::SetUp();
        m_type = kest::ObjectCast<ViewportTitleType>(qim::IViewportTitleType::Create(m_document.get(), L"标题类型"));
        ASSERT_NE(m_type, nullptr);
        m_styleId = IdOf(m_document.get(), GetParamDef_ViewportTitleStyleBuiltInParameter());
        // Drops what creating the type has recorded, so the tests see only their own marks and
        // validations.
        m_regen->Clear();
    }

    kest::OwnerPtr<kest::IParameter> IntParameter(const kest::IParameterDefinition* definition, int value) {
        auto p =
            kest::IParameter::CreateParameter(m_document.get(), kest::ParameterStorageType::Int, {true, false, true},
                                              definition->GetUid(), kest::ParameterProcessType::GeneralParameter);
        p->SetValueAsInt(value);
        return p;
    }

    ViewportTitleType* m_type = nullptr;
    int m_styleId = -1;
};

TEST_F(StyleParameter, ReportsTheDocumentsIdOfTheStyleDefinition) {
    // The 7 must stay in front: ids are appended to the caller's list.
    std::vector<int> ids{7};
    m_type->ReportParameterDefinitions(&ids);
    EXPECT_EQ(ids, (std::vector<int>{7, m_styleId}));

    // Another document numbers the definitions its own way.
    kest::OwnerPtr<kest::IDocument> other = kest::IDocument::Create(L"other");
    // The result is not needed. Asking for another definition first takes up a number in the new
    // document, so the style gets a different id there than m_styleId.
    IdOf(other.get(), GetParamDef_ViewportTitleNameBuiltInParameter());
    auto* otherType = kest::ObjectCast<ViewportTitleType>(qim::IViewportTitleType::Create(other.get(), L"其他"));
    std::vector<int> otherIds;
    otherType->ReportParameterDefinitions(&otherIds);
    EXPECT_EQ(otherIds, (std::vector<int>{IdOf(other.get(), GetParamDef_ViewportTitleStyleBuiltInParameter())}));
    EXPECT_NE(otherIds[0], m_styleId);
}

TEST_F(StyleParameter, GetBuildsTheStyleAsAnIntegerParameter) {
    m_type->SetStyleType(ViewportTitleStyle::Style3);
    // Setting the style leaves its own trace in the recorder, which must not mix with that of the
    // read below.
    m_regen->Clear();
    kest::OwnerPtr<kest::IParameter> p = m_type->GetNativeParameter(m_styleId);
    ASSERT_TRUE(kest::IParameter::IsValidParameter(p));
    EXPECT_EQ(p->GetParameterDefinitionId(), m_styleId);
    EXPECT_EQ(p->GetParameterDefinitionUid(), GetParamDef_ViewportTitleStyleBuiltInParameter()->GetUid());
    EXPECT_EQ(p->GetStorageType(), kest::ParameterStorageType::Int);
    EXPECT_EQ(p->GetAttributes(), kest::ParameterAttributes(true, false, true));
    EXPECT_EQ(p->GetProcessType(), kest::ParameterProcessType::GeneralParameter);
    // The parameter holds the enumerator's integer value: Style2 is 1 and Style3 is 2.
    EXPECT_EQ(p->GetValueAsInt(), 2);
    // Exactly one id is validated, so reading the parameter touches no other regeneration data.
    EXPECT_EQ(m_regen->ValidatedIds(), (std::vector<kest::RegenDataId>{m_type->GetStyleTypeRdId()}));

    // A known definition of something else and two numbers that are not the style's all give an
    // invalid parameter, without a warning.
    const int otherIds[] = {IdOf(m_document.get(), GetParamDef_ViewportTitlePositionTypeBuiltInParameter()), -1, 0};
    for (int id : otherIds) EXPECT_FALSE(kest::IParameter::IsValidParameter(m_type->GetNativeParameter(id))) << id;
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(StyleParameter, SetStoresAnyIntegerAndMarksIt) {
    // The values 7 and -3 match none of the styles used here and are still stored unchanged: the
    // write does no range check.
    for (int value : {1, 0, 7, -3}) {
        // Without clearing in each round the marks would add up and the comparison with a single
        // id would fail.
        m_regen->Clear();
        EXPECT_TRUE(m_type->SetNativeParameter(
            IntParameter(GetParamDef_ViewportTitleStyleBuiltInParameter(), value).get(), nullptr));
        EXPECT_EQ(static_cast<int>(m_type->GetStyleType()), value);
        EXPECT_EQ(m_regen->MarkedIds(), (std::vector<kest::RegenDataId>{m_type->GetStyleTypeRdId()}));
    }
    m_type->SetNativeParameter(IntParameter(GetParamDef_ViewportTitleStyleBuiltInParameter(), 1).get(), nullptr);
    EXPECT_EQ(m_type->GetStyleType(), ViewportTitleStyle::Style2);
}

TEST_F(StyleParameter, SetWithAnotherDefinitionWritesNothing) {
    // Has to exist before the writes, as it records the changes made while it is alive.
    qimtest::ChangeRecorder changes;
    std::wstring message = L"untouched";
    EXPECT_FALSE(m_type->SetNativeParameter(
        IntParameter(GetParamDef_ViewportTitlePositionTypeBuiltInParameter(), 2).get(), &message));
    // Null is refused just like a foreign definition. In both cases the caller's message is left
    // alone, so the false result is the only sign.
    EXPECT_FALSE(m_type->SetNativeParameter(nullptr, &message));
    EXPECT_EQ(m_type->GetStyleType(), ViewportTitleStyle::Style1);
    EXPECT_TRUE(changes.Events().empty());
    EXPECT_TRUE(m_regen->MarkedIds().empty());
    EXPECT_EQ(message, L"untouched");
    EXPECT_TRUE(m_type->IsParameterModifiable(m_styleId));
    // The id is not looked at: even -1 counts as modifiable.
    EXPECT_TRUE(m_type->IsParameterModifiable(-1));
}

TEST_F(StyleParameter, DataWithoutTypeElementHasNoParameter) {
    // This data belongs to no element and so has no document in which the definition could have an
    // id. Reporting, reading and writing all come out empty or false.
    ViewportTitleType loose;
    std::vector<int> ids;
    loose.ReportParameterDefinitions(&ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_FALSE(kest::IParameter::IsValidParameter(loose.GetNativeParameter(m_styleId)));
    EXPECT_FALSE(
        loose.SetNativeParameter(IntParameter(GetParamDef_ViewportTitleStyleBuiltInParameter(), 2).get(), nullptr));
    EXPECT_EQ(loose.GetStyleType(), ViewportTitleStyle::Style1);
    // A null list must be accepted even when there is an id to report.
    m_type->ReportParameterDefinitions(nullptr);
}

}  // namespace
