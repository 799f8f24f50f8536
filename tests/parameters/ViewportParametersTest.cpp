// The viewport's four parameters: its code and title visibility, and the
// shown view's name and scale.
#include <gtest/gtest.h>

#include "../titles/TitleFixture.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimViewPortParametersCustomizer.h"
#include "kest/ElementParameters.h"
#include "kest/ElementStatus.h"
#include "kest/ParameterPanel.h"

namespace {

using kest::OwnerPtr;
using kest::ParameterProcessType;
using kest::ParameterStorageType;
using qim::ViewPortParametersCustomizer;

// Each test starts with a new customizer on the fixture's viewport. m_customizer is borrowed from
// the viewport's element, which owns it.
class ViewportParameters : public titletest::TitleTest {
protected:
    void SetUp() override {
        TitleTest::SetUp();
        m_customizer = Install(m_viewport);
        ClearWarnings();
    }
    ViewPortParametersCustomizer* Install(kest::IDrawingViewport* viewport) {
        auto customizer = OwnerPtr<kest::IElementParametersCustomizer>(new ViewPortParametersCustomizer());
        // The plain pointer is taken before the move, because the owning pointer is empty
        // afterwards.
        auto* raw = static_cast<ViewPortParametersCustomizer*>(customizer.get());
        viewport->GetOwnerElement()->GetElementParameters()->SetElementParametersCustomizer(std::move(customizer));
        return raw;
    }
    int Id(const kest::IParameterDefinition* d) const {
        return kest::IParameterDefinitionLibrary::Get(m_document.get())->GetParameterDefinitionIdByUid(d->GetUid());
    }
    // The first attribute is false here, as for the viewport's own parameters; the scale, which
    // comes from the view, reports true.
    OwnerPtr<kest::IParameter> Parameter(const kest::IParameterDefinition* d, ParameterStorageType storage) {
        return kest::IParameter::CreateParameter(m_document.get(), storage, {false, false, true}, d->GetUid(),
                                                 ParameterProcessType::GeneralParameter);
    }
    // Visibility is kept as an integer and only set and read as a bool.
    OwnerPtr<kest::IParameter> Visibility(bool visible) {
        auto p = Parameter(GetParamDef_ViewportTitleVisibleBuiltInParameter(), ParameterStorageType::Int);
        p->SetValueAsBool(visible);
        return p;
    }
    // Asks the status of the title's element, which is separate from the flag stored in the
    // customizer.
    bool Shown(const qim::ViewportTitle* title) {
        return kest::IElementStatus::IsElementShown(title->GetOwnerElement());
    }

    ViewPortParametersCustomizer* m_customizer = nullptr;
};

// The rows stand in the order of reporting. Code and title visibility belong to the customizer,
// while the name and scale are fetched from the shown view.
TEST_F(ViewportParameters, TheFourParametersInTheirOrder) {
    m_customizer->SetViewPortCode(L"A-1");
    struct Row {
        const kest::IParameterDefinition* definition;
        ParameterStorageType storage;
        ParameterProcessType process;
        kest::ParameterAttributes attributes;
        std::wstring value;
        bool modifiable;
    };
    // The scale's text is the raw factor, 0.010000 for 1:100. The visibility reads 0 because a new
    // customizer starts with its flag at false.
    const Row rows[] = {
        {GetParamDef_ViewportCodeBuiltInParameter(),
         ParameterStorageType::String,
         ParameterProcessType::GeneralParameter,
         {false, false, true},
         L"A-1",
         true},
        {GetParamDef_ViewportViewNameBuiltInParameter(),
         ParameterStorageType::String,
         ParameterProcessType::DerivedParameter,
         {false, false, true},
         L"一层平面图",
         false},
        // The view's own parameter.
        {kest::GetParamDef_ViewScaleBuiltInParameter(),
         ParameterStorageType::Double,
         ParameterProcessType::GeneralParameter,
         {true, false, true},
         L"0.010000",
         true},
        {GetParamDef_ViewportTitleVisibleBuiltInParameter(),
         ParameterStorageType::Int,
         ParameterProcessType::GeneralParameter,
         {false, false, true},
         L"0",
         true},
    };
    // One old entry plus four definitions makes five, so row i is found at ids[i + 1].
    std::vector<int> ids{3};
    m_customizer->ReportParameterDefinitions(&ids);
    ASSERT_EQ(ids.size(), 5u);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(kest::ToUtf8(row.definition->GetName()));
        EXPECT_EQ(ids[i + 1], Id(row.definition));
        OwnerPtr<kest::IParameter> p = m_customizer->GetNativeParameter(Id(row.definition));
        ASSERT_TRUE(kest::IParameter::IsValidParameter(p));
        EXPECT_EQ(p->GetStorageType(), row.storage);
        EXPECT_EQ(p->GetProcessType(), row.process);
        EXPECT_EQ(p->GetAttributes(), row.attributes);
        EXPECT_EQ(p->GetValueAsString(), row.value);
        EXPECT_EQ(m_customizer->IsParameterModifiable(Id(row.definition)), row.modifiable);
    }
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(ViewportParameters, TheTitleSwitchShowsAndHidesOnlyThisViewportsTitles) {
    // This viewport shows the same view, so the test can tell a switch that goes by viewport from
    // one that goes by view.
    kest::IDrawingViewport* other = m_layout->CreateViewport(m_view->GetElementId(), L"2", {0, 0, 0}, nullptr, true);
    titletest::TitleProbe* second = CreateTitle();
    titletest::TitleProbe* elsewhere = CreateTitle();
    // Moved to the other viewport, this title must keep its status while the two titles on
    // m_viewport change.
    elsewhere->SetViewportElementId(other->GetOwnerElement()->GetElementId());
    // An element of the title category that holds no title is passed over.
    kest::IGenericElement::Create(m_document.get(), L"别的", qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE);

    // The flag is already false at this point, yet the titles are still hidden: the write applies
    // the status to them whether or not the flag changes.
    EXPECT_TRUE(m_customizer->SetNativeParameter(Visibility(false).get(), nullptr));
    EXPECT_FALSE(Shown(m_title));
    EXPECT_FALSE(Shown(second));
    EXPECT_TRUE(Shown(elsewhere));
    EXPECT_FALSE(m_customizer->GetTitleVisible());

    auto five = Parameter(GetParamDef_ViewportTitleVisibleBuiltInParameter(), ParameterStorageType::Int);
    // Any value but 0 is meant to count as true; 5 stands for those other than 1.
    five->SetValueAsInt(5);
    EXPECT_TRUE(m_customizer->SetNativeParameter(five.get(), nullptr));
    EXPECT_TRUE(m_customizer->GetTitleVisible());
    EXPECT_TRUE(Shown(m_title));
    EXPECT_TRUE(Shown(second));
    // Reads the flag back as a parameter as well, so that getter and parameter cannot drift apart.
    EXPECT_TRUE(
        m_customizer->GetNativeParameter(Id(GetParamDef_ViewportTitleVisibleBuiltInParameter()))->GetValueAsBool());
    EXPECT_TRUE(Warnings().empty());
}

// The switch ends at the first title without a status and answers false. Titles after it keep
// their old state, so a failed switch can leave some titles changed and others not.
TEST_F(ViewportParameters, ATitleWithoutStatusStopsTheSwitch) {
    // Created after m_title. That it is still shown at the end means that the switch did not go on
    // past m_title.
    titletest::TitleProbe* second = CreateTitle();
    m_title->GetOwnerElement()->SetComponent<kest::IElementStatus>(nullptr);
    EXPECT_FALSE(m_customizer->SetNativeParameter(Visibility(false).get(), nullptr));
    EXPECT_EQ(Warnings(), (std::vector<std::wstring>{L"pGenericElementStatus为空"}));
    // The flag was false before the call too, so this does not show whether the failed switch
    // stored it.
    EXPECT_FALSE(m_customizer->GetTitleVisible());
    EXPECT_TRUE(Shown(second));
}

// Foreign definitions and the derived view name are accepted with true and then ignored. Only a
// null parameter gives false, and none of these warn.
TEST_F(ViewportParameters, UnknownIdsAndTheViewNameChangeNothing) {
    const int unknown = Id(GetParamDef_ViewportTitleNameBuiltInParameter());
    EXPECT_EQ(m_customizer->GetNativeParameter(unknown), nullptr);
    auto name = Parameter(GetParamDef_ViewportTitleNameBuiltInParameter(), ParameterStorageType::String);
    EXPECT_TRUE(m_customizer->SetNativeParameter(name.get(), nullptr));
    auto viewName = Parameter(GetParamDef_ViewportViewNameBuiltInParameter(), ParameterStorageType::String);
    viewName->SetValueAsString(L"改名");
    EXPECT_TRUE(m_customizer->SetNativeParameter(viewName.get(), nullptr));
    // Renaming through the viewport must not reach the view, although the write above answered
    // true.
    EXPECT_EQ(m_view->GetName(), L"一层平面图");
    EXPECT_FALSE(m_customizer->SetNativeParameter(nullptr, nullptr));
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(ViewportParameters, TheScaleIsTheViewsAndARefusedScaleReadsFalse) {
    auto scale = Parameter(kest::GetParamDef_ViewScaleBuiltInParameter(), ParameterStorageType::Double);
    // The scale is a factor: 0.02 is 1/50, which the title shows as 1:50.
    scale->SetValueAsDouble(0.02);
    EXPECT_TRUE(m_customizer->SetNativeParameter(scale.get(), nullptr));
    EXPECT_DOUBLE_EQ(m_view->GetViewScale(), 0.02);
    // The title's ratio text follows the view at once, with no further call from the test.
    EXPECT_EQ(m_title->GetAssociatedViewRatio(), L"1:50");

    // The view takes only a double.
    auto wrongKind = Parameter(kest::GetParamDef_ViewScaleBuiltInParameter(), ParameterStorageType::Int);
    wrongKind->SetValueAsInt(1);
    // The view's refusal is passed on to the caller, unlike the ignored view name, which answers
    // true. The old scale stays.
    EXPECT_FALSE(m_customizer->SetNativeParameter(wrongKind.get(), nullptr));
    EXPECT_DOUBLE_EQ(m_view->GetViewScale(), 0.02);
}

// The lookup goes from the document to the generic element and then to the viewport, and the first
// missing piece names itself in the warning.
TEST_F(ViewportParameters, MissingPiecesWarnAndGiveTheNeutralResult) {
    const int code = Id(GetParamDef_ViewportCodeBuiltInParameter());
    auto codeParameter = Parameter(GetParamDef_ViewportCodeBuiltInParameter(), ParameterStorageType::String);
    // A generic element that holds no viewport, so the lookup fails only at its last step.
    kest::IGenericElement* bare =
        kest::IGenericElement::Create(m_document.get(), L"空", qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE);
    struct Case {
        const char* what;
        kest::IElement* owner;
        std::wstring warning;
    };
    // A null owner stops already at the document here, one step before the model view, which has a
    // document but is no generic element.
    const Case cases[] = {
        {"no owner", nullptr, L"pDoc为空"},
        {"a model view", m_view, L"pGenericElement为空"},
        {"no viewport", bare, L"pViewPort为空"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewPortParametersCustomizer customizer;
        customizer.SetOwnerElement(c.owner);
        ClearWarnings();
        EXPECT_EQ(customizer.GetNativeParameter(code), nullptr);
        EXPECT_FALSE(customizer.SetNativeParameter(codeParameter.get(), nullptr));
        // One warning from the read and one from the write, and nothing else.
        EXPECT_EQ(Warnings(), (std::vector<std::wstring>{c.warning, c.warning}));
    }
    ViewPortParametersCustomizer orphan;
    std::vector<int> ids;
    // Without an owner there is no document to give ids, so the list stays empty.
    orphan.ReportParameterDefinitions(&ids);
    m_customizer->ReportParameterDefinitions(nullptr);
    EXPECT_TRUE(ids.empty());
}

TEST_F(ViewportParameters, AMissingViewGivesNoNameAndNoScale) {
    // The ids and the scale parameter are prepared while the view is still complete; the steps
    // below take it apart piece by piece.
    const int name = Id(GetParamDef_ViewportViewNameBuiltInParameter());
    const int scale = Id(kest::GetParamDef_ViewScaleBuiltInParameter());
    auto scaleParameter = Parameter(kest::GetParamDef_ViewScaleBuiltInParameter(), ParameterStorageType::Double);

    // The name needs the view's basic information and the scale needs its parameters. They are
    // removed one after the other, so each missing component shows its own warning.
    m_view->SetComponent<kest::IElementBasicInformation>(nullptr);
    EXPECT_EQ(m_customizer->GetNativeParameter(name), nullptr);
    m_view->SetComponent<kest::IElementParameters>(nullptr);
    EXPECT_EQ(m_customizer->GetNativeParameter(scale), nullptr);
    EXPECT_FALSE(m_customizer->SetNativeParameter(scaleParameter.get(), nullptr));
    // In order: reading the name, reading the scale and writing the scale.
    EXPECT_EQ(Warnings(), (std::vector<std::wstring>{L"pModelViewBasicInfo为空", L"pModelViewParameters为空",
                                                     L"pModelViewParameters为空"}));

    ClearWarnings();
    // With the view itself gone, all three calls stop earlier, at the view, and give the same
    // warning. m_view must not be used after this line.
    ASSERT_TRUE(m_document->RemoveElement__(m_view->GetElementId()));
    EXPECT_EQ(m_customizer->GetNativeParameter(name), nullptr);
    EXPECT_EQ(m_customizer->GetNativeParameter(scale), nullptr);
    EXPECT_FALSE(m_customizer->SetNativeParameter(scaleParameter.get(), nullptr));
    EXPECT_EQ(Warnings(), std::vector<std::wstring>(3, L"pModelView为空"));
    // The code does not need the view.
    EXPECT_NE(m_customizer->GetNativeParameter(Id(GetParamDef_ViewportCodeBuiltInParameter())), nullptr);
}

// Runs the same rules from the user's side, where values are entered as text and a write that
// would be ignored shows up as a failure.
TEST_F(ViewportParameters, ThroughThePanel) {
    kest::ParameterPanel panel(m_viewport->GetOwnerElement());
    kest::ParameterPanelEntry entry;
    ASSERT_TRUE(panel.FindEntry(L"视图名称", entry));
    EXPECT_TRUE(entry.IsVisible);
    EXPECT_FALSE(entry.IsModifiable);
    // The customizer alone would answer true and ignore the new name; the panel reports that the
    // edit did not succeed.
    EXPECT_FALSE(panel.Edit(entry.ParameterId, L"改名").Succeeded);
    EXPECT_EQ(m_view->GetName(), L"一层平面图");

    ASSERT_TRUE(panel.FindEntry(L"视图比例", entry));
    // The panel shows the scale as a ratio, although the parameter's own text is the factor
    // 0.010000.
    EXPECT_EQ(entry.ValueText, L"1:100");
    // Input is the factor and not the ratio: 0.005 is 1/200, which the title then shows as 1:200.
    EXPECT_TRUE(panel.Edit(entry.ParameterId, L"0.005").Succeeded);
    EXPECT_DOUBLE_EQ(m_view->GetViewScale(), 0.005);
    EXPECT_EQ(m_title->GetAssociatedViewRatio(), L"1:200");

    ASSERT_TRUE(panel.FindEntry(L"视口编号", entry));
    EXPECT_TRUE(panel.Edit(entry.ParameterId, L"B-2").Succeeded);
    EXPECT_EQ(m_customizer->GetViewPortCode(), L"B-2");

    ASSERT_TRUE(panel.FindEntry(L"标题显示", entry));
    // The text 0 becomes the integer 0, which hides the viewport's title just as a direct write
    // does.
    EXPECT_TRUE(panel.Edit(entry.ParameterId, L"0").Succeeded);
    EXPECT_FALSE(Shown(m_title));
    // The visibility is an integer, so a word in place of a number is refused.
    EXPECT_FALSE(panel.Edit(entry.ParameterId, L"否").Succeeded);
}

}  // namespace
