// Building a described set into a document, and building it again.
#include <gtest/gtest.h>

#include "FrameBlock.h"
#include "QimDrawingLayoutUtils.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "SetBuilder.h"
#include "SetDescription.h"
#include "kest/Document.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementParameters.h"
#include "kest/ElementPosition.h"
#include "kest/ElementStatus.h"
#include "kest/FamilyParameters.h"
#include "kest/GenericElement.h"
#include "kest/ModelView.h"
#include "kest/ParameterDefinition.h"
#include "kest/ParameterPanel.h"
#include "qim/TextStyle.h"

namespace {

// The base text that tests alter by replacing exact pieces, so rewording a line here can break
// them. The plan view names no title type, and the detail has neither name nor place, which
// exercises the defaults. The text ends inside the second sheet, so a view appended to it belongs
// to that sheet.
const char* const kSet = R"(
[[title_type]]
name = "普通"
[[title_type]]
name = "索引"
style = 3
[[text_style]]
name = "窄"
height = 5
width_factor = 0.8

[[sheet]]
name = "建施-01"
number = 1
[[sheet.view]]
name = "一层平面图"
kind = "plan"
scale = "1:100"
size = [24000, 15000]
at = [40, 60]
name_style = "窄"
[[sheet.view]]
name = "1-1剖面图"
kind = "section"
scale = "1:50"
size = [12000, 7500]
at = [310, 60]
title_type = "索引"

[[sheet]]
name = "建施-02"
number = 2
[[sheet.view]]
kind = "detail"
scale = "1:20"
size = [3000, 2400]
)";

// A parse error is recorded as a failure but does not stop the test, which goes on with whatever
// description came back.
qimsheet::SetDescription Describe(const std::string& text) {
    const qimsheet::DescriptionResult result = qimsheet::ReadSetDescription(text, "set.toml");
    EXPECT_TRUE(result.Succeeded) << result.Error;
    return result.Description;
}

// Replaces the first occurrence only. If the piece is missing, find gives npos and replace throws
// std::out_of_range, so a stale pattern fails the test instead of quietly building the unchanged
// text.
std::string With(std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

class SetBuilderTest : public ::testing::Test {
protected:
    // Every test here starts from a document already built once, so a Build in a test body is a
    // rebuild.
    void SetUp() override { Build(kSet); }

    // Starts from a fresh report, so what it lists belongs to this build alone.
    qimsheet::BuildReport Build(const std::string& text) {
        qimsheet::BuildReport report;
        EXPECT_TRUE(qimsheet::BuildSet(m_document.get(), Describe(text), report)) << report.Error;
        return report;
    }

    std::vector<kest::IDrawingLayout*> Sheets() const {
        return kest::IDrawingLayoutManager::Get(m_document.get(), nullptr)->GetAllDrawingLayouts();
    }

    // Both indexes are checked by at(), so a missing sheet or viewport throws and fails the test.
    kest::IDrawingViewport* Viewport(size_t sheet, size_t index) const {
        return Sheets().at(sheet)->GetViewports().at(index);
    }

    qim::ViewportTitle* Title(const kest::IDrawingViewport* viewport) const {
        return qim::DrawingLayoutUtils::GetViewportAssociatedTitle(m_document.get(),
                                                                   viewport->GetOwnerElement()->GetElementId());
    }

    kest::IModelView* View(const kest::IDrawingViewport* viewport) const {
        return kest::ObjectCast<kest::IModelView>(m_document->GetElement(viewport->GetModelViewId()));
    }

    // Follows the type id on the title's element. A missing type gives an empty name, which fails
    // the comparison instead of dereferencing null.
    std::wstring TitleTypeName(const qim::ViewportTitle* title) const {
        const kest::IElement* type =
            m_document->GetElement(title->GetOwnerElement()->GetBasicInformation()->GetTypeId());
        return type ? type->GetBasicInformation()->GetName() : L"";
    }

    std::wstring StyleName(const kest::ElementId& id) const {
        const qim::TextStyle* style = qim::TextStyleManager::Get(m_document.get())->GetTextStyle(id);
        return style ? style->GetName() : L"";
    }

    kest::OwnerPtr<kest::IDocument> m_document = kest::IDocument::Create(L"set");
};

TEST_F(SetBuilderTest, BuildsTheSheetsViewsAndTitlesTheDescriptionGives) {
    ASSERT_EQ(Sheets().size(), 2U);
    EXPECT_EQ(Sheets()[0]->GetName(), L"建施-01");
    ASSERT_EQ(Sheets()[0]->GetViewports().size(), 2U);
    ASSERT_EQ(Sheets()[1]->GetViewports().size(), 1U);
    const kest::IDrawingViewport* plan = Viewport(0, 0);
    EXPECT_EQ(plan->GetLeftDownPoint(), kest::Vector3d(40, 60, 0));
    EXPECT_EQ(View(plan)->GetViewType(), L"PlanViewType");
    // A scale of "1:100" is stored as the quotient 1 / 100.
    EXPECT_DOUBLE_EQ(View(plan)->GetViewScale(), 0.01);
    const qim::ViewportTitle* planTitle = Title(plan);
    ASSERT_NE(planTitle, nullptr);
    EXPECT_EQ(planTitle->GetName(), L"一层平面图");
    EXPECT_EQ(StyleName(planTitle->GetNameTextStyleId()), L"窄");
    // The description sets only the name's style for this view, so the ratio keeps a default one.
    EXPECT_EQ(StyleName(planTitle->GetRatioTextStyleId()), L"黑体_3.0_黑");
    // The plan view names no title type and gets this one, while the section below asks for its
    // own.
    EXPECT_EQ(TitleTypeName(planTitle), L"普通");
    EXPECT_TRUE(planTitle->GetOwnerElement()->GetComponent<kest::IElementStatus>()->IsVisible());
    const qim::ViewportTitle* sectionTitle = Title(Viewport(0, 1));
    EXPECT_EQ(TitleTypeName(sectionTitle), L"索引");
    EXPECT_EQ(StyleName(sectionTitle->GetNameTextStyleId()), L"黑体_6.0_黑");
    // The unnamed detail takes the module's next detail name.
    EXPECT_EQ(View(Viewport(1, 0))->GetName(), L"门窗大样图");
}

TEST_F(SetBuilderTest, ASecondBuildOfTheSameDescriptionChangesNothing) {
    // Drops the changes recorded by SetUp's build; otherwise the final check would see those as
    // well.
    m_document->ClearChangeRecords();
    const qimsheet::BuildReport report = Build(kSet);
    EXPECT_TRUE(report.Created.empty());
    EXPECT_TRUE(report.Updated.empty());
    EXPECT_TRUE(m_document->GetChangedElementIds().empty());
    EXPECT_EQ(Sheets()[1]->GetViewports().size(), 1U);
}

TEST_F(SetBuilderTest, ARebuildKeepsWhatTheUserEditedAndWritesWhatTheDescriptionChanged) {
    kest::IDrawingViewport* plan = Viewport(0, 0);
    // Moves the viewport directly in the document, standing in for a user's edit between two
    // builds.
    plan->MoveTo({50, 70, 0});
    qim::ViewportTitle* sectionTitle = Title(Viewport(0, 1));
    sectionTitle->SetName(L"剖面");
    std::string changed = With(kSet, "scale = \"1:50\"", "scale = \"1:40\"");
    changed = With(changed, "at = [310, 60]", "at = [320, 70]");
    // Appended at the end, so it becomes the second view of the second sheet. It has no name,
    // which makes the build pick the next free one, ending in 1.
    changed += "[[sheet.view]]\nkind = \"detail\"\nscale = \"1:20\"\nsize = [2000, 2400]\n";
    const qimsheet::BuildReport report = Build(changed);
    // The user's move and name stay: the description did not change them.
    EXPECT_EQ(plan->GetLeftDownPoint(), kest::Vector3d(50, 70, 0));
    EXPECT_EQ(sectionTitle->GetName(), L"剖面");
    // What it changed is written, and the new view added.
    EXPECT_DOUBLE_EQ(View(Viewport(0, 1))->GetViewScale(), 1.0 / 40);
    EXPECT_EQ(Viewport(0, 1)->GetLeftDownPoint(), kest::Vector3d(320, 70, 0));
    ASSERT_EQ(Sheets()[1]->GetViewports().size(), 2U);
    EXPECT_EQ(View(Viewport(1, 1))->GetName(), L"门窗大样图1");
    // The description changed two values, the section's scale and its place, and the new view is
    // not counted among the updates.
    EXPECT_EQ(report.Updated.size(), 2U);
}

TEST_F(SetBuilderTest, AViewTheUserMovedMovesWhenTheDescriptionGivesItANewPlace) {
    kest::IDrawingViewport* plan = Viewport(0, 0);
    plan->MoveTo({50, 70, 0});
    // Three places are in play: (40, 60) from the last build, (50, 70) from the user and (45, 65)
    // from the new text. The described place differs from the last built one, so it wins over the
    // user's.
    Build(With(kSet, "at = [40, 60]", "at = [45, 65]"));
    EXPECT_EQ(plan->GetLeftDownPoint(), kest::Vector3d(45, 65, 0));
}

TEST_F(SetBuilderTest, SheetsAreMatchedByNumberSoARenamedSheetIsRenamed) {
    // The number stays 2 while the name changes, so the build must find the existing sheet and
    // neither add a third nor repeat its view.
    Build(With(kSet, "name = \"建施-02\"", "name = \"建施-09\""));
    ASSERT_EQ(Sheets().size(), 2U);
    EXPECT_EQ(Sheets()[1]->GetName(), L"建施-09");
    EXPECT_EQ(Sheets()[1]->GetViewports().size(), 1U);
}

TEST_F(SetBuilderTest, ATitleTypeStyleTheDescriptionChangesRedrawsItsTitles) {
    Build(With(kSet, "style = 3", "style = 1"));
    // Reaches the type through the title, so the check covers the type this title really uses
    // after the rebuild.
    const kest::IElement* type =
        m_document->GetElement(Title(Viewport(0, 1))->GetOwnerElement()->GetBasicInformation()->GetTypeId());
    const auto* data = kest::ObjectCast<qim::ViewportTitleType>(
        qim::ViewportTitleType::GetTitleType(m_document.get(), type->GetElementId()));
    ASSERT_NE(data, nullptr);
    // The cast is there only to call GetStyleType; nothing is written through it.
    EXPECT_EQ(const_cast<qim::ViewportTitleType*>(data)->GetStyleType(), qim::ViewportTitleStyle::Style1);
}

TEST_F(SetBuilderTest, AnotherPaperTakesTheTitleBlockToItsCornerAndLeavesTheViews) {
    // The same pointer is read again after the rebuild, so the frame has to be moved, not
    // replaced.
    const kest::IInstance* frame =
        qimsheet::FindFrame(m_document.get(), Sheets()[0]->GetOwnerElement()->GetElementId());
    ASSERT_NE(frame, nullptr);
    // The border's lower-right corner: 10 mm in from the right and lower edges of A1 and A2.
    EXPECT_EQ(frame->GetElementPosition()->GetPoint(), kest::Vector3d(841 - 10, 10, 0));
    // The newline in the pattern ties it to the whole number, and only the first sheet gets the
    // paper line.
    Build(With(kSet, "number = 1\n", "number = 1\npaper = \"A2\"\n"));
    double width = 0, height = 0;
    Sheets()[0]->GetPaperSize(width, height);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(594.0, 420.0));
    EXPECT_EQ(frame->GetElementPosition()->GetPoint(), kest::Vector3d(594 - 10, 10, 0));
    // The view's place is measured on the sheet and does not follow the paper's corner.
    EXPECT_EQ(Viewport(0, 0)->GetLeftDownPoint(), kest::Vector3d(40, 60, 0));
}

TEST_F(SetBuilderTest, ASheetFromBeforePapersTakesTheDescriptionsPaperAndItsFrameTheBordersCorner) {
    kest::IInstance* frame = qimsheet::FindFrame(m_document.get(), Sheets()[0]->GetOwnerElement()->GetElementId());
    ASSERT_NE(frame, nullptr);
    // A size of zero stands for a sheet with no paper recorded.
    Sheets()[0]->SetPaperSize(0, 0);
    // Puts the frame at 831 + 100 = 931 in X. The rebuild uses an unchanged description, yet must
    // set the paper and bring the frame back to 831.
    frame->GetElementPosition()->Translate({100, 0, 0});
    Build(kSet);
    double width = 0, height = 0;
    Sheets()[0]->GetPaperSize(width, height);
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(841.0, 594.0));
    EXPECT_EQ(frame->GetElementPosition()->GetPoint(), kest::Vector3d(841 - 10, 10, 0));
}

// The project's values as every sheet's frame carries them.
const char* const kProject = R"([project]
name = "示例住宅楼"
stage = "施工图"
designed_by = "王工"
drawn_by = "李工"
checked_by = "赵工"
approved_by = "陈工"
date = "2026-12"
revision = "A"
)";

// Each Line must repeat its line in kProject exactly, since tests search for it, and must end with
// the closing quote, since they insert a character just before it.
const struct {
    kest::TitleBlockField Field;
    const char* Line;  // as the description writes it
    const wchar_t* Value;
} kProjectFields[] = {
    {kest::TitleBlockField::Project, "name = \"示例住宅楼\"", L"示例住宅楼"},
    {kest::TitleBlockField::Stage, "stage = \"施工图\"", L"施工图"},
    {kest::TitleBlockField::DesignedBy, "designed_by = \"王工\"", L"王工"},
    {kest::TitleBlockField::DrawnBy, "drawn_by = \"李工\"", L"李工"},
    {kest::TitleBlockField::CheckedBy, "checked_by = \"赵工\"", L"赵工"},
    {kest::TitleBlockField::ApprovedBy, "approved_by = \"陈工\"", L"陈工"},
    {kest::TitleBlockField::Date, "date = \"2026-12\"", L"2026-12"},
    {kest::TitleBlockField::Revision, "revision = \"A\"", L"A"},
};

class FieldBuildTest : public SetBuilderTest {
protected:
    // Replaces the base's SetUp without calling it, so the document's first build already has the
    // project's values.
    void SetUp() override { Build(std::string(kProject) + kSet); }

    kest::IInstance* Frame(size_t sheet) const {
        return qimsheet::FindFrame(m_document.get(), Sheets().at(sheet)->GetOwnerElement()->GetElementId());
    }

    std::wstring Field(size_t sheet, kest::TitleBlockField field) const {
        const kest::OwnerPtr<kest::IParameter> value =
            Frame(sheet)->GetElementParameters()->GetParameterByUid(kest::GetParamDef_TitleBlockField(field)->GetUid());
        return value ? value->GetValueAsString() : L"<none>";
    }

    // As `qim-sheet set` edits it.
    void EditField(size_t sheet, kest::TitleBlockField field, const std::wstring& value) {
        kest::ParameterPanel panel(Frame(sheet));
        kest::ParameterPanelEntry entry;
        // Finds the entry by the definition's name, as the edit needs the panel's own id. A failed
        // assertion leaves only this helper; the calling test runs on.
        ASSERT_TRUE(panel.FindEntry(kest::GetParamDef_TitleBlockField(field)->GetName(), entry));
        ASSERT_TRUE(panel.Edit(entry.ParameterId, value).Succeeded);
    }
};

TEST_F(FieldBuildTest, EverySheetsFrameTakesEachProjectField) {
    // Runs over both sheets, so a value written to the first frame alone would fail.
    for (size_t sheet = 0; sheet < Sheets().size(); ++sheet)
        for (const auto& field : kProjectFields) EXPECT_EQ(Field(sheet, field.Field), field.Value) << field.Line;
}

TEST_F(FieldBuildTest, ARebuildLeavesTheFieldsAsTheyAre) {
    // Forgets the first build, so any element listed below was touched by the second.
    m_document->ClearChangeRecords();
    const qimsheet::BuildReport report = Build(std::string(kProject) + kSet);
    EXPECT_TRUE(report.Updated.empty());
    EXPECT_TRUE(m_document->GetChangedElementIds().empty());
}

// For each field: the user's edit on one sheet stays through a build that
// changes another field, and gives way when the description changes it.
TEST_F(FieldBuildTest, AFieldTheUserEditedStaysUntilTheDescriptionChangesIt) {
    const std::string set = std::string(kProject) + kSet;
    for (const auto& field : kProjectFields) {
        SCOPED_TRACE(field.Line);
        // Only the second sheet is edited; the first serves as the control that keeps the
        // described value.
        EditField(1, field.Field, L"用户");
        // Any field but the one under test will do: the first, or the second when the first is
        // being tested.
        const auto& other = &field == &kProjectFields[0] ? kProjectFields[1] : kProjectFields[0];
        // Inserts a 2 before the closing quote, so stage = "施工图" becomes stage = "施工图2".
        const std::string otherChanged = std::string(other.Line).insert(std::string(other.Line).size() - 1, "2");
        Build(With(set, other.Line, otherChanged));
        // The build did change something on this sheet, but not this field, so the user's text
        // stays.
        EXPECT_EQ(Field(1, field.Field), L"用户");
        EXPECT_EQ(Field(0, field.Field), field.Value);
        EXPECT_EQ(Field(1, other.Field), std::wstring(other.Value) + L"2");
        const std::string changed = std::string(field.Line).insert(std::string(field.Line).size() - 1, "9");
        // Starts from the original set, not from the text built just before, so the other field
        // returns to its first value in the same build. That makes two fields on two sheets, the
        // four updates expected below.
        const qimsheet::BuildReport report = Build(With(set, field.Line, changed));
        EXPECT_EQ(Field(1, field.Field), std::wstring(field.Value) + L"9");
        EXPECT_EQ(Field(0, field.Field), std::wstring(field.Value) + L"9");
        // Both sheets take the field's change and the other field back.
        EXPECT_EQ(report.Updated.size(), 4U);
        // Returns both sheets to the described values, so the next field does not inherit this
        // round's text.
        Build(set);
    }
}

TEST_F(FieldBuildTest, AFieldTheDescriptionDropsIsEmptied) {
    // The newline goes with the line, so the whole entry disappears from the project table.
    Build(With(std::string(kProject) + kSet, "revision = \"A\"\n", ""));
    EXPECT_EQ(Field(0, kest::TitleBlockField::Revision), L"");
    EXPECT_EQ(Field(1, kest::TitleBlockField::Revision), L"");
}

}  // namespace
