// The office fields a frame instance carries as host family parameters: shown
// and edited through the panel, kept across a save, empty in files that never
// had them, and refused when they are no sane text.
#include <gtest/gtest.h>

#include "DocumentFileFixture.h"
#include "kest/ElementParameters.h"
#include "kest/FamilyParameters.h"
#include "kest/GenericElement.h"
#include "kest/Parameter.h"
#include "kest/ParameterDefinition.h"
#include "kest/ParameterPanel.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace {

using kest::TitleBlockField;
using Categories = qim::BuiltInCategoryUniIdentities;

// Ties each field to the name the panel shows and to a sample value. The values all differ, so two
// fields swapped on the way through a save would be noticed.
const struct {
    TitleBlockField Field;
    const wchar_t* Name;
    const wchar_t* Value;
} kFields[] = {
    {TitleBlockField::Project, L"项目名称", L"示例住宅楼"}, {TitleBlockField::Stage, L"设计阶段", L"施工图"},
    {TitleBlockField::DesignedBy, L"设计", L"张三"},        {TitleBlockField::DrawnBy, L"制图", L"李四"},
    {TitleBlockField::CheckedBy, L"校对", L"王五"},         {TitleBlockField::ApprovedBy, L"审定", L"赵六"},
    {TitleBlockField::Date, L"日期", L"2026-12-25"},        {TitleBlockField::Revision, L"版本", L"B 修改"},
};

class FamilyFields : public qimtest::DocumentFileTest {
protected:
    // The name is the same for every category, so where two instances behave differently it is the
    // category that decides, not the name.
    kest::IInstance* AddInstance(const kest::UniIdentity& category) {
        kest::IInstanceType* type = kest::IInstanceType::Create(m_document.get(), L"图框", category);
        return type->CreateInstance(L"图框", kest::InstanceCreationFlag::Normal, kest::ElementCreationOptions::Normal,
                                    false);
    }

    // EXPECT is used because ASSERT cannot leave a function that returns a value. If the name is
    // missing, the test is marked failed and the caller goes on with a default entry.
    static kest::ParameterPanelEntry Entry(kest::IElement* element, const std::wstring& name) {
        kest::ParameterPanelEntry entry;
        EXPECT_TRUE(kest::ParameterPanel(element).FindEntry(name, entry)) << kest::ToUtf8(name);
        return entry;
    }

    static std::wstring Value(const kest::IElement* element, TitleBlockField field) {
        const kest::OwnerPtr<kest::IParameter> parameter =
            element->GetElementParameters()->GetParameterByUid(kest::GetParamDef_TitleBlockField(field)->GetUid());
        return parameter ? parameter->GetValueAsString() : L"<none>";
    }

    // Looks the name up first, because the panel edits by parameter id. The panel is built anew
    // for each call, so no entry from before an earlier edit is reused.
    static kest::ParameterEditResult Edit(kest::IElement* element, const std::wstring& name,
                                          const std::wstring& value) {
        return kest::ParameterPanel(element).Edit(Entry(element, name).ParameterId, value);
    }
};

TEST_F(FamilyFields, AFrameInstanceShowsEveryFieldEmptyAndEditableUnderTheTitleBlockGroup) {
    kest::IInstance* frame = AddInstance(Categories::BICU_QIM_DRWAING_LAYOUT_FRAME);
    for (const auto& field : kFields) {
        SCOPED_TRACE(kest::ToUtf8(field.Name));
        const kest::ParameterPanelEntry entry = Entry(frame, field.Name);
        EXPECT_EQ(entry.GroupName, L"图签");
        EXPECT_EQ(entry.ValueText, L"");
        EXPECT_TRUE(entry.IsVisible);
        EXPECT_TRUE(entry.IsModifiable);
        // All fields are empty at this point, so only the uid shows that a label belongs to the
        // right field and not to its neighbour.
        EXPECT_EQ(entry.DefinitionUid.GetGuid(), kest::GetParamDef_TitleBlockField(field.Field)->GetUid().GetGuid());
    }
    // Reading an unset field stores nothing.
    EXPECT_TRUE(frame->GetElementParameters()->GetStoredParameters().empty());
}

TEST_F(FamilyFields, OnlyInstancesOfTheFrameFamilyHaveThem) {
    kest::IInstance* other = AddInstance(Categories::BICU_VIEWPORT_TITLE);
    kest::IInstanceType* frameType =
        kest::IInstanceType::Create(m_document.get(), L"图框类型", Categories::BICU_QIM_DRWAING_LAYOUT_FRAME);
    // The two elements each lack one condition: the first is an instance of another category, the
    // second has the frame category but is a type. The list type is spelled out because the
    // pointers differ in type and could not be deduced from bare braces.
    for (kest::IElement* element : std::initializer_list<kest::IElement*>{other, frameType}) {
        kest::ParameterPanelEntry entry;
        // Calls FindEntry directly, since the Entry helper would fail the test when nothing is
        // found.
        EXPECT_FALSE(kest::ParameterPanel(element).FindEntry(L"设计", entry));
        EXPECT_EQ(Value(element, TitleBlockField::DesignedBy), L"<none>");
    }
}

TEST_F(FamilyFields, EachFieldSetThroughThePanelReadsBackAfterSavingAndOpening) {
    kest::IInstance* frame = AddInstance(Categories::BICU_QIM_DRWAING_LAYOUT_FRAME);
    // All fields are set on one frame before the single save, so a value that overwrote another
    // would show up when they are read back.
    for (const auto& field : kFields) {
        const kest::ParameterEditResult edited = Edit(frame, field.Name, field.Value);
        EXPECT_TRUE(edited.Succeeded) << kest::ToUtf8(field.Name) << ": " << kest::ToUtf8(edited.Message);
    }
    // The opened document has objects of its own; the id is what links the saved frame to its
    // counterpart there.
    const kest::ElementId id = frame->GetElementId();
    const std::string path = Path("fields.qimdoc");
    ASSERT_TRUE(Save(m_document.get(), path).Succeeded);
    kest::DocumentFileResult opened = Open(path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    kest::IElement* reopened = opened.Document->GetElement(id);
    ASSERT_NE(reopened, nullptr);
    for (const auto& field : kFields) {
        EXPECT_EQ(Value(reopened, field.Field), field.Value) << kest::ToUtf8(field.Name);
        EXPECT_EQ(Entry(reopened, field.Name).ValueText, field.Value);
    }
}

TEST_F(FamilyFields, AFrameSavedWithoutFieldsInEitherLayoutOpensWithThemEmpty) {
    const kest::ElementId id = AddInstance(Categories::BICU_QIM_DRWAING_LAYOUT_FRAME)->GetElementId();
    // Both passes save the same untouched frame. The edit further down goes to the opened copy, so
    // the second pass again starts from a frame without values.
    for (const bool version1 : {false, true}) {
        SCOPED_TRACE(version1 ? "version 1 layout" : "current layout");
        const std::string path = Path(version1 ? "v1.qimdoc" : "v2.qimdoc");
        ASSERT_TRUE((version1 ? SaveVersion1(m_document.get(), path) : Save(m_document.get(), path)).Succeeded);
        kest::DocumentFileResult opened = Open(path);
        ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
        kest::IElement* frame = opened.Document->GetElement(id);
        ASSERT_NE(frame, nullptr);
        for (const auto& field : kFields) EXPECT_EQ(Value(frame, field.Field), L"") << kest::ToUtf8(field.Name);
        // And takes a value from there on.
        EXPECT_TRUE(Edit(frame, L"校对", L"王五").Succeeded);
        EXPECT_EQ(Value(frame, TitleBlockField::CheckedBy), L"王五");
    }
}

TEST_F(FamilyFields, TextThatIsNoSaneFieldValueIsRefusedWithItsReasonAndWritesNothing) {
    kest::IInstance* frame = AddInstance(Categories::BICU_QIM_DRWAING_LAYOUT_FRAME);
    // Gives the field a valid value first, so that each refused edit can be seen to leave it in
    // place.
    ASSERT_TRUE(Edit(frame, L"设计", L"张三").Succeeded);
    const struct {
        const char* Case;
        std::wstring Text;
        const wchar_t* Reason;
    } refused[] = {
        {"one character too long", std::wstring(kest::FamilyParameters::kMaxTextLength + 1, L'字'), L"longer than"},
        {"a line end", L"张\n三", L"control character"},
        {"a tab", L"张\t三", L"control character"},
        {"a C1 control", L"张\u0085三", L"control character"},
        {"a lone surrogate", std::wstring(L"张") + static_cast<wchar_t>(0xD800), L"not valid UTF-8"},
        {"a bad byte as decoded", L"张\uFFFD", L"not valid UTF-8"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.Case);
        const kest::ParameterEditResult edited = Edit(frame, L"设计", c.Text);
        EXPECT_FALSE(edited.Succeeded);
        EXPECT_NE(edited.Message.find(c.Reason), std::wstring::npos) << kest::ToUtf8(edited.Message);
        EXPECT_EQ(Value(frame, TitleBlockField::DesignedBy), L"张三");
    }
    // The limit itself is still accepted and one more is refused above. This character takes three
    // bytes in UTF-8, so the length is counted in characters; a count of bytes would refuse this
    // text.
    const std::wstring longest(kest::FamilyParameters::kMaxTextLength, L'字');
    EXPECT_TRUE(Edit(frame, L"设计", longest).Succeeded);
    EXPECT_EQ(Value(frame, TitleBlockField::DesignedBy), longest);
}

TEST_F(FamilyFields, AFieldGivenAnotherKindOfValueIsRefused) {
    kest::IInstance* frame = AddInstance(Categories::BICU_QIM_DRWAING_LAYOUT_FRAME);
    // Built by hand under the uid of a text field, because the panel's Edit only takes text and
    // could not present a stored integer.
    kest::OwnerPtr<kest::IParameter> number =
        kest::IParameter::CreateParameter(m_document.get(), kest::ParameterStorageType::Int, {true, false, true},
                                          kest::GetParamDef_TitleBlockField(TitleBlockField::Revision)->GetUid(),
                                          kest::ParameterProcessType::GeneralParameter);
    number->SetValueAsInt(3);
    std::wstring message;
    // Both ways of setting a parameter have to refuse the integer, and the field must afterwards
    // still read as empty, not as 3 and not as missing.
    EXPECT_FALSE(frame->GetElementParameters()->SetParameterWithMessage(number.get(), &message));
    EXPECT_FALSE(message.empty());
    EXPECT_FALSE(frame->GetElementParameters()->SetParameter(number.get(), true));
    EXPECT_EQ(Value(frame, TitleBlockField::Revision), L"");
}

}  // namespace
