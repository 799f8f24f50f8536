/*
 * Checks the module's built-in parameter definitions by calling their functions directly, without
 * opening the library by hand. One table pairs each function with the identity, texts and kinds it
 * must answer, and the tests walk that table. They check the contents, then that repeated calls
 * give the same object without new translations, and finally that a document maps each identity to
 * one id and back. The definitions are built while the module loads, so the tests only read them.
 */
#include <gtest/gtest.h>

#include <set>

#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "TestSupport.h"
#include "kest/Translator.h"

namespace {

using Storage = kest::ParameterStorageType;
using Display = kest::ParameterDisplayType;

// The rows are filled by position, so the order of the members must match the table. The rows are
// sorted by function name and not by registration order, which no test here relies on.
struct Row {
    const kest::IParameterDefinition* (*Function)();
    const char* Guid;
    const char* UidName;
    const wchar_t* Name;
    const wchar_t* Group;
    const wchar_t* Description;
    Storage StorageType;
    Display DisplayType;
};

// The identities as the host's documents store them.
const Row kRows[] = {
    {&GetParamDef_DrawingLayoutCodeBuiltInParameter, "{7253C8F9-8CB3-493C-8386-F8ADC4CCA126}",
     "PD - Drawing Layout Code", L"图纸规格", L"图纸信息", L"图纸图号", Storage::String, Display::TextBox},
    {&GetParamDef_DrawingLayoutNameBuiltInParameter, "{7253C8F9-8CB3-493C-8386-F8ADC4CCA127}",
     "PD - Drawing Layout Name", L"图纸名称", L"图纸信息", L"图纸图名", Storage::String, Display::TextBox},
    {&GetParamDef_DrawingLayoutNumberBuiltInParameter, "{41FF370D-C5F8-49A8-A2D2-CEF854F09420}",
     "PD - Drawing Layout Number", L"图号", L"图纸信息", L"图号", Storage::String, Display::TextBox},
    {&GetParamDef_DrawingLayoutScaleBuiltInParameter, "{7253C8F9-8CB3-493C-8386-F8ADC4CCA125}",
     "PD - Drawing Layout Scale", L"比例", L"图纸信息", L"图纸缩放比例", Storage::String, Display::TextBox},
    {&GetParamDef_ViewportCodeBuiltInParameter, "{8253C8F9-8CB3-493C-8386-F8ADC4CCA127}", "PD - Viewport Code",
     L"视口编号", L"基本属性", L"视口编号", Storage::String, Display::TextBox},
    {&GetParamDef_ViewportTitleNameBuiltInParameter, "{9374F6D1-3509-4E0C-9CA1-5E5B867BAE05}",
     "PD - Viewport Title Name", L"标题名称", L"标题内容", L"标题名称", Storage::String, Display::TextBox},
    {&GetParamDef_ViewportTitleNameTextStyleBuiltInParameter, "{D7F8DA35-2EA1-47DF-B8CB-0241D9BE045D}",
     "PD - Viewport Title Name - Text Style", L"图名文字样式", L"标题内容", L"图名文字样式", Storage::ElementId,
     Display::ComboBox},
    {&GetParamDef_ViewportTitlePositionTypeBuiltInParameter, "{755183FC-C2F3-4CB3-A85D-5F9F584784C0}",
     "PD - Viewport Title Position Type", L"位置", L"标题定位", L"位置", Storage::Int, Display::ComboBox},
    {&GetParamDef_ViewportTitleRatioBuiltInParameter, "{21BFE592-E11B-4432-84C0-D9183C1182CB}",
     "PD - Viewport Title Ratio", L"比例", L"标题内容", L"比例", Storage::String, Display::TextBox},
    {&GetParamDef_ViewportTitleRatioTextStyleBuiltInParameter, "{27D96C67-EBF2-45EF-8C74-618AF23DE43C}",
     "PD - Viewport Title Ratio  - Text Style", L"比例文字样式", L"标题内容", L"比例文字样式", Storage::ElementId,
     Display::ComboBox},
    {&GetParamDef_ViewportTitleStyleBuiltInParameter, "{A3CD9756-FBF8-4AC4-99F4-03BA5D1ED19C}",
     "PD - Viewport Title Style", L"标题样式", L"标题表现", L"标题样式", Storage::Int, Display::ComboBox},
    {&GetParamDef_ViewportTitleVisibleBuiltInParameter, "{9253C8F9-8CB3-493C-8386-F8ADC4CCA127}",
     "PD - Viewport Title Visible", L"标题显示", L"基本属性", L"标题显示", Storage::Int, Display::ComboBox},
    {&GetParamDef_ViewportViewNameBuiltInParameter, "{0253C8F9-8CB3-493C-8386-F8ADC4CCA127}", "PD - Viewport View Name",
     L"视图名称", L"基本属性", L"视图名称", Storage::String, Display::TextBox},
};

// The base fixture supplies the document and the recorded warnings used below.
class BuiltInDefinitions : public qimtest::DocumentTest {};

TEST_F(BuiltInDefinitions, IdentitiesTextsAndKinds) {
    // Four of the identities end in CCA127 and differ only in their first digit: 7, 8, 9 and 0. A
    // copied row with an unchanged GUID would make this set smaller than the table.
    std::set<kest::Guid> guids;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.UidName);
        const kest::IParameterDefinition* d = row.Function();
        ASSERT_NE(d, nullptr);
        // Compared as text, so the table has to use the form ToString writes: braces and capital
        // letters.
        EXPECT_EQ(kest::GuidUtils::ToString(d->GetUid().GetGuid()), row.Guid);
        EXPECT_EQ(d->GetUid().GetName(), row.UidName);
        EXPECT_EQ(d->GetName(), row.Name);
        EXPECT_EQ(d->GetGroupName(), row.Group);
        EXPECT_EQ(d->GetDescription(), row.Description);
        EXPECT_EQ(d->GetStorageType(), row.StorageType);
        // There is no column for the unit because it is the same for all rows.
        EXPECT_EQ(d->GetUnitType(), kest::ParameterUnitType::NoUnit);
        EXPECT_EQ(d->GetDisplayType(), row.DisplayType);
        guids.insert(d->GetUid().GetGuid());
    }
    // GUIDs that differ in one digit are still thirteen identities.
    EXPECT_EQ(guids.size(), std::size(kRows));
    // A definition that could not be made would have left a warning.
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(BuiltInDefinitions, EveryCallAnswersTheObjectBuiltOnce) {
    kest::TranslatorManager* translator = kest::TranslatorManager::Get();
    // Requests recorded earlier are dropped first, so that the list holds only what the calls in
    // this loop cause.
    translator->ClearRequests();
    translator->SetRecording(true);
    for (const Row& row : kRows) {
        const kest::IParameterDefinition* first = row.Function();
        // The addresses are compared, not the contents: an equal but newly built definition would
        // fail. With two calls a row, 26 calls must leave the request list empty.
        EXPECT_EQ(row.Function(), first) << row.UidName;
    }
    translator->SetRecording(false);
    // Built while the module loaded: no call translates anything again.
    EXPECT_TRUE(translator->GetRequests().empty());
}

TEST_F(BuiltInDefinitions, OneStableIdPerDefinitionInEachDocument) {
    std::set<int> ids;
    for (const Row& row : kRows) {
        const kest::UniIdentity& uid = row.Function()->GetUid();
        // The library is obtained for this test's document, so the ids are checked within that one
        // document.
        kest::IParameterDefinitionLibrary* library = kest::IParameterDefinitionLibrary::Get(m_document.get());
        const int id = library->GetParameterDefinitionIdByUid(uid);
        // Asking again must not hand out a new id, and the next line checks that the id leads back
        // to the same identity.
        EXPECT_EQ(library->GetParameterDefinitionIdByUid(uid), id);
        EXPECT_TRUE(library->GetParameterDefinitionUidById(id).HasSameGUID(uid));
        ids.insert(id);
    }
    // Thirteen distinct ids: two definitions sharing one would shrink the set, even if each lookup
    // on its own looked right.
    EXPECT_EQ(ids.size(), std::size(kRows));
}

}  // namespace
