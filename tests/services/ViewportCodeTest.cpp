/*
 * Checks the texts handed out for viewports, sheets and detail views, and the placing of a view on
 * a sheet. GetCurDrawingLayoutViewPortCode counts on from the viewport before the last one, while
 * GenViewPortCode gives "1" if the sheet does not use it yet and otherwise takes values from a
 * counter shared by the whole process. That counter and the one for sheet codes outlive a single
 * test, so their values are compared with the first one taken. CreateViewPort brings these parts
 * together: it picks a code, asks the layout for a viewport and installs the parameters
 * customizer. Scripted layouts and viewports without an element stand in where a real sheet could
 * not produce the failure.
 */
#include <algorithm>
#include <string>

#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutUtils.h"
#include "QimViewPortParametersCustomizer.h"
#include "ServicesFixture.h"
#include "kest/DebugMode.h"

namespace servicestest {
namespace {

using qim::DrawingLayoutUtils;
using Strings = std::vector<std::wstring>;

class ViewportCodeTest : public SheetTest {
protected:
    // A viewport placed as the application places it, with the viewport code `code`.
    kest::IDrawingViewport* Place(const std::wstring& code) {
        kest::IDrawingViewport* viewport =
            DrawingLayoutUtils::CreateViewPort(m_sheetView, m_view->GetElementId(), {0, 0, 0}, nullptr);
        // EXPECT with an explicit return, because ASSERT cannot be used in a function that returns
        // a value.
        EXPECT_NE(viewport, nullptr);
        if (!viewport) return nullptr;
        kest::IElementParameters* parameters = viewport->GetOwnerElement()->GetElementParameters();
        // This is the code kept by the customizer, which is empty after placement. It is separate
        // from the one viewport->GetCode() returns, which is already set by then.
        auto parameter = parameters->GetParameterByUid(::GetParamDef_ViewportCodeBuiltInParameter()->GetUid());
        EXPECT_TRUE(kest::IParameter::IsValidParameter(parameter));
        if (!parameter) return viewport;
        parameter->SetValueAsString(code);
        EXPECT_TRUE(parameters->SetParameter(parameter.get(), false));
        return viewport;
    }
    // std::stoi throws when the text does not start with a number, which also fails the test.
    int CodeNumber(const std::wstring& code) { return std::stoi(code); }
};

// One row: the code given to the last viewport but one, how many viewports the sheet gets, and the
// code expected next.
struct FollowOnCase {
    std::wstring Previous;
    int Viewports;
    std::wstring Expected;
};

// The code of the viewport before the last one counts on.
TEST_F(ViewportCodeTest, FollowOnCodesCountNumbersAndLettersOn) {
    // A whole number, blanks around it ignored, goes up by one. A single character moves to the
    // next one if that is a letter and to "A" otherwise: "`" comes just before "a" and gives "a",
    // while "Z", "z" and "#" are followed by no letter and give "A". Other text, such as "3a",
    // gives the number of viewports, here 5.
    const std::vector<FollowOnCase> cases = {
        {L"1", 2, L"2"},
        {L"9", 2, L"10"},
        {L" 12 ", 2, L"13"},
        {L"A", 2, L"B"},
        {L"Z", 2, L"A"},
        {L"z", 2, L"A"},
        {L"b", 2, L"c"},
        {L"`", 2, L"a"},
        {L"#", 2, L"A"},
        {L"3a", 5, L"5"},
        {L"-5", 2, L"-4"},
        // The largest int counts on past it instead of overflowing.
        {L"2147483647", 2, L"2147483648"},
        // Beyond an int the text is no number: the count of viewports.
        {L"2147483648", 3, L"3"},
    };
    for (const FollowOnCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "previous code of " << c.Viewports << " viewports");
        // Every row gets its own sheet, so viewports of earlier rows are not counted.
        kest::IDrawingLayout* sheet = m_manager->CreateDrawingLayout(L"图纸" + c.Previous, nullptr);
        ASSERT_NE(sheet, nullptr);
        // Place puts its viewport on m_sheetView, so the member has to point to the new sheet
        // first.
        m_sheetView = sheet->GetModelView();
        // With five viewports only index 3 gets the code under test and the others get "x".
        // Reading the first or the last viewport would therefore give a wrong result.
        for (int i = 0; i < c.Viewports; ++i) Place(i == c.Viewports - 2 ? c.Previous : L"x");
        EXPECT_EQ(DrawingLayoutUtils::GetCurDrawingLayoutViewPortCode(m_sheetView), c.Expected);
    }
    EXPECT_EQ(Warnings(), Strings());
}

TEST_F(ViewportCodeTest, FollowOnCodeIsOneWithoutAPreviousViewportOrSheet) {
    EXPECT_EQ(DrawingLayoutUtils::GetCurDrawingLayoutViewPortCode(nullptr), L"1");
    EXPECT_EQ(DrawingLayoutUtils::GetCurDrawingLayoutViewPortCode(m_sheetView), L"1");
    Place(L"7");
    // The last viewport counts as the one being numbered, so a single one has no predecessor and
    // its "7" is not used.
    EXPECT_EQ(DrawingLayoutUtils::GetCurDrawingLayoutViewPortCode(m_sheetView), L"1");
    // A view that belongs to no sheet is treated like a sheet without viewports, with no warning.
    EXPECT_EQ(DrawingLayoutUtils::GetCurDrawingLayoutViewPortCode(m_view), L"1");
    EXPECT_EQ(Warnings(), Strings());
}

TEST_F(ViewportCodeTest, FollowOnCodeFailuresGiveAnEmptyTextWithAWarning) {
    // A previous viewport without customizer has no code parameter.
    AddViewport(m_layout, L"1");
    // Two viewports are needed, since with one the code would be "1" before any parameter is read.
    AddViewport(m_layout, L"2");
    EXPECT_EQ(DrawingLayoutUtils::GetCurDrawingLayoutViewPortCode(m_sheetView), L"");
    EXPECT_EQ(Warnings(), Strings{L"parametersByUid为空"});

    ClearWarnings();
    // Index 0 is the last but one of two, the viewport whose parameters are read.
    m_layout->GetViewports()[0]->GetOwnerElement()->SetComponent(kest::IElementParameters::ClassType(), nullptr);
    EXPECT_EQ(DrawingLayoutUtils::GetCurDrawingLayoutViewPortCode(m_sheetView), L"");
    EXPECT_EQ(Warnings(), Strings{L"pElementParameters为空"});

    ClearWarnings();
    ScriptedLayout* scripted = AddScriptedLayout(L"图纸二");
    LooseViewport loose(L"1");
    // The list decides which entry is read: first a null one, then, below, a viewport that has no
    // owner element.
    scripted->m_viewports = {nullptr, &loose};
    EXPECT_EQ(DrawingLayoutUtils::GetCurDrawingLayoutViewPortCode(scripted->m_sheetView), L"");
    scripted->m_viewports = {&loose, &loose};
    EXPECT_EQ(DrawingLayoutUtils::GetCurDrawingLayoutViewPortCode(scripted->m_sheetView), L"");
    EXPECT_EQ(Warnings(), (Strings{L"pViewPort为空", L"pOwnerElement为空"}));

    ClearWarnings();
    // Comes last because the steps above still need the manager.
    qimtest::RemoveDrawingLayoutManager(m_document.get());
    EXPECT_EQ(DrawingLayoutUtils::GetCurDrawingLayoutViewPortCode(m_sheetView), L"");
    // The two functions fail differently: this one falls back to "1", the other to an empty text.
    EXPECT_EQ(DrawingLayoutUtils::GenViewPortCode(m_document.get(), m_sheetView->GetElementId()), L"1");
    EXPECT_EQ(Warnings(), (Strings{L"pDrawingLayoutMgr为空", L"获取图纸管理器失败"}));
}

// The counter is process-wide: values are compared with the first one taken.
TEST_F(ViewportCodeTest, ViewportCodesShareOneCounterAcrossSheets) {
    kest::IDrawingLayout* second = m_manager->CreateDrawingLayout(L"图纸二", nullptr);
    EXPECT_EQ(DrawingLayoutUtils::GenViewPortCode(m_document.get(), m_sheetView->GetElementId()), L"1");

    // With "1" taken on this sheet, the next request has to go to the counter.
    AddViewport(m_layout, L"1");
    const int first = CodeNumber(DrawingLayoutUtils::GenViewPortCode(m_document.get(), m_sheetView->GetElementId()));
    EXPECT_GT(first, 1);
    // Every ask past a taken "1" advances the counter, used or not.
    EXPECT_EQ(CodeNumber(DrawingLayoutUtils::GenViewPortCode(m_document.get(), m_sheetView->GetElementId())),
              first + 1);

    // Texts the sheet already uses are passed over.
    AddViewport(m_layout, std::to_wstring(first + 2));
    AddViewport(m_layout, std::to_wstring(first + 3));
    // If first were 7, the second request gave 8, the sheet now uses 9 and 10, and this one must
    // give 11.
    EXPECT_EQ(CodeNumber(DrawingLayoutUtils::GenViewPortCode(m_document.get(), m_sheetView->GetElementId())),
              first + 4);

    // The other sheet only uses "1", and still gets the next value, not "2".
    EXPECT_EQ(DrawingLayoutUtils::GenViewPortCode(m_document.get(), second->GetModelView()->GetElementId()), L"1");
    // The "1" handed out just above did not advance the counter, so the next value taken from it
    // is first + 5.
    AddViewport(second, L"1");
    EXPECT_EQ(CodeNumber(DrawingLayoutUtils::GenViewPortCode(m_document.get(), second->GetModelView()->GetElementId())),
              first + 5);
    // A view that is no sheet's.
    EXPECT_EQ(DrawingLayoutUtils::GenViewPortCode(m_document.get(), m_view->GetElementId()), L"1");
    EXPECT_EQ(Warnings(), Strings());
}

TEST_F(ViewportCodeTest, ViewportCodeFailuresGiveOneWithAWarning) {
    EXPECT_EQ(DrawingLayoutUtils::GenViewPortCode(nullptr, m_sheetView->GetElementId()), L"1");
    // An id that is meant to name no element, so the view cannot be found.
    EXPECT_EQ(DrawingLayoutUtils::GenViewPortCode(m_document.get(), kest::ElementId(987654)), L"1");
    EXPECT_EQ(Warnings(), (Strings{L"pDoc为空", L"pModelView为空"}));

    ClearWarnings();
    ScriptedLayout* scripted = AddScriptedLayout(L"图纸二");
    LooseViewport one(L"1");
    // The null entry is skipped with a warning and the search goes on: the "1" of the second
    // viewport still counts as taken.
    scripted->m_viewports = {nullptr, &one};
    const std::wstring code =
        DrawingLayoutUtils::GenViewPortCode(m_document.get(), scripted->m_sheetView->GetElementId());
    // Only the difference from "1" is checked, because the exact value depends on how often the
    // counter was used before.
    EXPECT_NE(code, L"1");
    EXPECT_EQ(Warnings(), Strings{L"pViewPort为空"});
}

TEST_F(ViewportCodeTest, SheetCodesCountOnWhateverTheArguments) {
    const std::wstring first = DrawingLayoutUtils::GenLayoutCode(nullptr, kest::ElementId::InvalidID);
    // Asserted before the number is parsed, so a text without the prefix ends the test here.
    ASSERT_EQ(first.substr(0, 1), L"A");
    const int n = std::stoi(first.substr(1));
    EXPECT_GE(n, 1);
    // The arguments change from call to call, yet the number goes up by one each time: neither the
    // document nor the view has a counter of its own.
    EXPECT_EQ(DrawingLayoutUtils::GenLayoutCode(m_document.get(), m_view->GetElementId()),
              L"A" + std::to_wstring(n + 1));
    EXPECT_EQ(DrawingLayoutUtils::GenLayoutCode(nullptr, kest::ElementId(5)), L"A" + std::to_wstring(n + 2));
}

TEST_F(ViewportCodeTest, DetailViewNamesTakeTheFirstFreeNameAmongDetailViews) {
    EXPECT_EQ(DrawingLayoutUtils::GenDoorWindowDetailViewName(m_document.get()), L"门窗大样图");
    // A plan view of that name does not count.
    AddView(L"门窗大样图", L"PlanViewType");
    EXPECT_EQ(DrawingLayoutUtils::GenDoorWindowDetailViewName(m_document.get()), L"门窗大样图");
    AddView(L"门窗大样图", L"DetailViewType");
    AddView(L"门窗大样图1", L"DetailViewType");
    AddView(L"门窗大样图3", L"DetailViewType");
    // The bare name, 1 and 3 are taken, so the first gap is 2. Once 2 is taken as well, the search
    // passes 3 and arrives at 4.
    EXPECT_EQ(DrawingLayoutUtils::GenDoorWindowDetailViewName(m_document.get()), L"门窗大样图2");
    AddView(L"门窗大样图2", L"DetailViewType");
    EXPECT_EQ(DrawingLayoutUtils::GenDoorWindowDetailViewName(m_document.get()), L"门窗大样图4");
    EXPECT_EQ(Warnings(), Strings());

    // Without a document there is nothing to compare with, so the bare name is returned along with
    // a warning.
    EXPECT_EQ(DrawingLayoutUtils::GenDoorWindowDetailViewName(nullptr), L"门窗大样图");
    EXPECT_EQ(Warnings(), Strings{L"pDoc为空"});
}

// Runs the placement tests with the helpers of the code tests and makes sure the debug switch is
// off afterwards.
class CreateViewPortTest : public ViewportCodeTest {
protected:
    void TearDown() override {
        // The switch is shared state that outlives the test. TearDown also runs after a failed
        // ASSERT, so a test that stops halfway does not leave it on for the next one.
        kest::DebugModes::Get()->SetOn(L"CloseViewPortAutoSize", false);
        ViewportCodeTest::TearDown();
    }
};

TEST_F(CreateViewPortTest, PlacesTheViewSizedByItsExtentWithACodeAndCustomizer) {
    // Takes "1" on the sheet, so that the new viewport's code must come from the counter.
    AddViewport(m_layout, L"1");
    // Filled in beforehand to show that a successful call leaves the error text alone.
    std::wstring error = L"untouched";
    kest::IDrawingViewport* viewport =
        DrawingLayoutUtils::CreateViewPort(m_sheetView, m_view->GetElementId(), {30, 40, 0}, &error);
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(error, L"untouched");
    EXPECT_EQ(m_layout->GetViewports().back(), viewport);
    EXPECT_EQ(viewport->GetModelViewId(), m_view->GetElementId());
    EXPECT_EQ(viewport->GetLeftDownPoint(), kest::Vector3d(30, 40, 0));
    EXPECT_NE(viewport->GetCode(), L"1");
    EXPECT_TRUE(viewport->IsAutoSize());
    double width = 0, height = 0;
    viewport->GetWidthAndHeight(width, height);
    EXPECT_DOUBLE_EQ(width, 200.0);
    EXPECT_DOUBLE_EQ(height, 100.0);

    const auto* customizer = dynamic_cast<const qim::ViewPortParametersCustomizer*>(
        viewport->GetOwnerElement()->GetElementParameters()->GetElementParametersCustomizer());
    ASSERT_NE(customizer, nullptr);
    // The customizer starts without a code and with the title hidden, even though the viewport
    // itself already has a code.
    EXPECT_EQ(customizer->GetViewPortCode(), L"");
    EXPECT_FALSE(customizer->GetTitleVisible());
    EXPECT_EQ(Warnings(), Strings());
}

// The switch is read on every call.
TEST_F(CreateViewPortTest, TheDebugModeSwitchesAutomaticSizingOff) {
    kest::DebugModes::Get()->SetOn(L"CloseViewPortAutoSize", true);
    kest::IDrawingViewport* fixed =
        DrawingLayoutUtils::CreateViewPort(m_sheetView, m_view->GetElementId(), {}, nullptr);
    ASSERT_NE(fixed, nullptr);
    EXPECT_FALSE(fixed->IsAutoSize());
    // Switched back while the first viewport exists; it stays fixed, because the switch matters
    // only at placement.
    kest::DebugModes::Get()->SetOn(L"CloseViewPortAutoSize", false);
    kest::IDrawingViewport* automatic =
        DrawingLayoutUtils::CreateViewPort(m_sheetView, m_view->GetElementId(), {}, nullptr);
    ASSERT_NE(automatic, nullptr);
    EXPECT_TRUE(automatic->IsAutoSize());

    // A fixed viewport keeps the size it was placed with; an automatic one follows the view.
    m_view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {5000, 3000, 0}));
    // Both viewports were placed when the view measured 200 by 100, so any difference now comes
    // from the new extent.
    double width = 0, height = 0;
    fixed->GetWidthAndHeight(width, height);
    EXPECT_DOUBLE_EQ(width, 200.0);
    EXPECT_DOUBLE_EQ(height, 100.0);
    automatic->GetWidthAndHeight(width, height);
    // A model extent of 5000 by 3000 comes out as 50 by 30 on the sheet, one hundredth of it.
    EXPECT_DOUBLE_EQ(width, 50.0);
    EXPECT_DOUBLE_EQ(height, 30.0);
}

// Re-measuring keeps the view's size and marks the position data once it changed.
TEST_F(CreateViewPortTest, UpdatingTheSizeMarksPositionOnlyWhenTheMeasureChanged) {
    kest::IDrawingViewport* viewport = AddViewport(m_layout, L"1");
    // Marks left by placing the viewport are dropped, so only those from UpdateSize are counted.
    m_regen->Clear();
    viewport->UpdateSize();
    // Counts at the moment it is called, so the same lambda serves after each Clear.
    const auto marks = [&] {
        return std::count(m_regen->MarkedIds().begin(), m_regen->MarkedIds().end(), viewport->GetPositionRdId());
    };
    EXPECT_EQ(marks(), 0);
    m_view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {5000, 3000, 0}));
    // Cleared after the extent change, so that a mark caused by the change itself is not mistaken
    // for one from UpdateSize.
    m_regen->Clear();
    viewport->UpdateSize();
    EXPECT_EQ(marks(), 1);
    // Setting another size does not count as a new measure: the view still measures 50 by 30 as at
    // the last update, so no mark follows.
    viewport->SetWidthAndHeight(10, 10);
    m_regen->Clear();
    viewport->UpdateSize();
    EXPECT_EQ(marks(), 0);
}

TEST_F(CreateViewPortTest, FailuresWarnAndGiveNull) {
    // A negative id is refused before the sheet is looked at.
    EXPECT_EQ(DrawingLayoutUtils::CreateViewPort(m_view, kest::ElementId::InvalidID, {}, nullptr), nullptr);
    EXPECT_EQ(DrawingLayoutUtils::CreateViewPort(nullptr, m_view->GetElementId(), {}, nullptr), nullptr);
    EXPECT_EQ(DrawingLayoutUtils::CreateViewPort(m_view, m_view->GetElementId(), {}, nullptr), nullptr);
    EXPECT_EQ(DrawingLayoutUtils::CreateViewPort(m_sheetView, kest::ElementId(987654), {}, nullptr), nullptr);
    // An element that exists but is no view gets the same warning as an id without an element.
    const kest::ElementId notAView = m_layout->GetOwnerElement()->GetElementId();
    EXPECT_EQ(DrawingLayoutUtils::CreateViewPort(m_sheetView, notAView, {}, nullptr), nullptr);
    EXPECT_EQ(Warnings(),
              (Strings{L"参数不合法", L"参数不合法", L"当前不是图纸", L"pModelView为空", L"pModelView为空"}));
    // None of the refused calls may leave a viewport on the sheet.
    EXPECT_TRUE(m_layout->GetViewports().empty());

    // The host's refusal: its text, no warning.
    ClearWarnings();
    ScriptedLayout* scripted = AddScriptedLayout(L"图纸二");
    scripted->m_errorText = L"主机拒绝";
    std::wstring error;
    EXPECT_EQ(DrawingLayoutUtils::CreateViewPort(scripted->m_sheetView, m_view->GetElementId(), {}, &error), nullptr);
    EXPECT_EQ(error, L"主机拒绝");
    // The code was already chosen when the layout refused: "1", as the scripted sheet had no
    // viewports.
    EXPECT_EQ(scripted->m_createdCodes, Strings{L"1"});
    EXPECT_EQ(Warnings(), Strings());

    // A viewport without element cannot take the customizer.
    LooseViewport loose(L"1");
    scripted->m_created = &loose;
    // The layout did deliver a viewport this time, but the answer is still null because the
    // customizer could not be installed.
    EXPECT_EQ(DrawingLayoutUtils::CreateViewPort(scripted->m_sheetView, m_view->GetElementId(), {}, nullptr), nullptr);
    EXPECT_EQ(Warnings(), Strings{L"pElementParameters为空"});
}

}  // namespace
}  // namespace servicestest
