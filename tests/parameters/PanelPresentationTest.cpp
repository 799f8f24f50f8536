// The property panel as the application presents the module's parameters:
// what it shows, what it takes and what it refuses, with the stored values
// untouched by a refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../titles/TitleFixture.h"
#include "PanelPresentations.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutComponent.h"
#include "QimViewPortParametersCustomizer.h"
#include "kest/ElementParameters.h"
#include "kest/ModelView.h"
#include "kest/ParameterDefinition.h"
#include "kest/ParameterPanel.h"
#include "kest/ParameterPresentation.h"

namespace {

using kest::OwnerPtr;

// Public, so that the tables' setters and element getters reach it.
class PanelPresentation : public titletest::TitleTest {
public:
    using TitleTest::m_title;
    using TitleTest::m_type;
    using TitleTest::m_view;

    // The table tests also call this by hand for each row, so it has to rebuild the whole starting
    // state and not just add to it. The base call comes first because the lines after it use the
    // title and viewport. The customizer goes on the viewport's element, while the title
    // parameters are installed on the title's own element.
    void SetUp() override {
        TitleTest::SetUp();
        m_title->SetName(L"一层平面图");
        m_title->SetDefaultBoundingBox();
        ASSERT_TRUE(qim::InstallViewportTitleParameters(m_title->GetOwnerElement()));
        auto customizer = OwnerPtr<kest::IElementParametersCustomizer>(new qim::ViewPortParametersCustomizer());
        // The raw pointer is taken before the move, because the move on the next line leaves the
        // local owner empty. The viewport's parameters own the customizer from then on.
        m_customizer = static_cast<qim::ViewPortParametersCustomizer*>(customizer.get());
        m_viewport->GetOwnerElement()->GetElementParameters()->SetElementParametersCustomizer(std::move(customizer));
        ClearWarnings();
    }

    kest::IElement* Title() const { return m_title->GetOwnerElement(); }
    kest::IElement* Type() const { return m_type->GetOwnerElement(); }
    kest::IElement* Viewport() const { return m_viewport->GetOwnerElement(); }

    // Looks the entry up by parameter name in a panel built with the application's presentations.
    // A missing entry is recorded as a failure without stopping the test, since a fatal assertion
    // cannot be used in a function that returns a value.
    static std::wstring Shown(kest::IElement* element, const std::wstring& name) {
        kest::ParameterPanelEntry entry;
        EXPECT_TRUE(kest::ParameterPanel(element, &qimsheet::ModulePresentations()).FindEntry(name, entry))
            << kest::ToUtf8(name);
        return entry.ValueText;
    }
    // The panel edits by id, so the name is first resolved through its entry. An unknown name
    // comes back as a failed result with its own message, which fails the success check in one
    // table and the exact message comparison in the other.
    static kest::ParameterEditResult Edit(kest::IElement* element, const std::wstring& name,
                                          const std::wstring& value) {
        kest::ParameterPanel panel(element, &qimsheet::ModulePresentations());
        kest::ParameterPanelEntry entry;
        if (!panel.FindEntry(name, entry)) return {false, L"no parameter " + name};
        return panel.Edit(entry.ParameterId, value);
    }

    // What the panel's edits can change, as stored.
    std::string Stored() const {
        // The order is position, style, view scale, name text style id, ratio text style id, title
        // visibility. to_string writes a double with six decimals, so 0.01 becomes "0.010000" and
        // 1:100000 becomes "0.000010", and a smaller difference in scale would not show. The flag
        // is written as 0 or 1.
        return std::to_string(static_cast<int>(m_title->GetPositionType())) + " " +
               std::to_string(static_cast<int>(m_type->GetStyleType())) + " " + std::to_string(m_view->GetViewScale()) +
               " " + std::to_string(m_title->GetNameTextStyleId().AsInt64()) + " " +
               std::to_string(m_title->GetRatioTextStyleId().AsInt64()) + " " +
               std::to_string(static_cast<bool>(m_customizer->GetTitleVisible()));
    }

    // Not owned. Each SetUp points it at the customizer just installed, so a copy kept from before
    // a later SetUp must not be used.
    qim::ViewPortParametersCustomizer* m_customizer = nullptr;
};

TEST_F(PanelPresentation, ValuesAreShownAsADrafterReadsThem) {
    // The element is held as a member function and not as a pointer, because SetUp runs for each
    // row after the table is built and the elements must be fetched from the new state. The
    // setters are lambdas without captures, which convert to plain function pointers and receive
    // the fixture as an argument.
    struct Case {
        const char* what;
        void (*store)(PanelPresentation&);
        kest::IElement* (PanelPresentation::*element)() const;
        std::wstring parameter, shown;
    };
    // Rows with an empty setter show what the fixture starts with. A value that has no name falls
    // back to its number: position 7 shows "7" and text style id 999 shows "999". A scale below
    // one is shown by its reciprocal, so 0.02 gives 1/0.02 = 50 and "1:50", and 0.03 gives
    // "1:33.3333". The scale -1 has no ratio and is shown as the plain number.
    const Case cases[] = {
        {"left", [](PanelPresentation& t) { t.m_title->SetPositionType(qim::ViewportTitlePositionType::Left); },
         &PanelPresentation::Title, L"位置", L"左对齐"},
        {"centre", [](PanelPresentation& t) { t.m_title->SetPositionType(qim::ViewportTitlePositionType::Center); },
         &PanelPresentation::Title, L"位置", L"居中"},
        {"right", [](PanelPresentation& t) { t.m_title->SetPositionType(qim::ViewportTitlePositionType::Right); },
         &PanelPresentation::Title, L"位置", L"右对齐"},
        {"a position without a name",
         [](PanelPresentation& t) { t.m_title->SetPositionType(qim::ViewportTitlePositionType(7)); },
         &PanelPresentation::Title, L"位置", L"7"},
        {"name style", [](PanelPresentation&) {}, &PanelPresentation::Title, L"图名文字样式", L"名称"},
        {"ratio style", [](PanelPresentation&) {}, &PanelPresentation::Title, L"比例文字样式", L"比例"},
        {"a style id of no text style",
         [](PanelPresentation& t) { t.m_title->SetRatioTextStyleId(kest::ElementId(999)); }, &PanelPresentation::Title,
         L"比例文字样式", L"999"},
        {"style 1", [](PanelPresentation&) {}, &PanelPresentation::Type, L"标题样式", L"样式1"},
        {"style 3", [](PanelPresentation& t) { t.m_type->SetStyleType(qim::ViewportTitleStyle::Style3); },
         &PanelPresentation::Type, L"标题样式", L"样式3"},
        {"a style without a name", [](PanelPresentation& t) { t.m_type->SetStyleType(qim::ViewportTitleStyle(7)); },
         &PanelPresentation::Type, L"标题样式", L"7"},
        {"1:100", [](PanelPresentation&) {}, &PanelPresentation::Viewport, L"视图比例", L"1:100"},
        {"1:50", [](PanelPresentation& t) { t.m_view->SetViewScale(0.02); }, &PanelPresentation::Viewport, L"视图比例",
         L"1:50"},
        {"enlarged", [](PanelPresentation& t) { t.m_view->SetViewScale(2.0); }, &PanelPresentation::Viewport,
         L"视图比例", L"2:1"},
        {"an uneven ratio", [](PanelPresentation& t) { t.m_view->SetViewScale(0.03); }, &PanelPresentation::Viewport,
         L"视图比例", L"1:33.3333"},
        {"a scale of no ratio", [](PanelPresentation& t) { t.m_view->SetViewScale(-1); }, &PanelPresentation::Viewport,
         L"视图比例", L"-1"},
        {"titles hidden", [](PanelPresentation&) {}, &PanelPresentation::Viewport, L"标题显示", L"否"},
        {"titles shown", [](PanelPresentation& t) { t.m_customizer->SetTitleVisible(true); },
         &PanelPresentation::Viewport, L"标题显示", L"是"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting each row from a fresh state keeps a value stored by one row out of the next, so
        // rows can be added or reordered freely.
        SetUp();
        c.store(*this);
        EXPECT_EQ(Shown((this->*c.element)(), c.parameter), c.shown);
    }
}

TEST_F(PanelPresentation, NamesRatiosAndNumbersAreTakenAsTheirValues) {
    // These ids are read once, before the loop rebuilds everything, and the expected texts are
    // made from them. The table therefore relies on each SetUp giving the two text styles the same
    // ids again.
    const std::string name = std::to_string(m_nameStyle->GetOwnerElementId().AsInt64());
    const std::string ratio = std::to_string(m_ratioStyle->GetOwnerElementId().AsInt64());
    struct Case {
        kest::IElement* (PanelPresentation::*element)() const;
        std::wstring parameter, input;
        std::string stored;  // as Stored() writes it
    };
    // An enumerated value is taken by its shown name, its English name or its stored number. The
    // numbers count from zero, so "Style2" stores 1 while the input "2" stores 2, the same as 样式3.
    // A ratio is stored as its quotient: 1:200 gives 0.005. The full-width colon in "1：50" is
    // accepted as well. A text style is taken by name or by the digits of its id.
    const Case cases[] = {
        {&PanelPresentation::Title, L"位置", L"左对齐", "0 0 0.010000 " + name + " " + ratio + " 0"},
        {&PanelPresentation::Title, L"位置", L"Right", "2 0 0.010000 " + name + " " + ratio + " 0"},
        {&PanelPresentation::Title, L"位置", L"1", "1 0 0.010000 " + name + " " + ratio + " 0"},
        {&PanelPresentation::Type, L"标题样式", L"样式3", "0 2 0.010000 " + name + " " + ratio + " 0"},
        {&PanelPresentation::Type, L"标题样式", L"Style2", "0 1 0.010000 " + name + " " + ratio + " 0"},
        {&PanelPresentation::Type, L"标题样式", L"2", "0 2 0.010000 " + name + " " + ratio + " 0"},
        {&PanelPresentation::Viewport, L"视图比例", L"1:200", "0 0 0.005000 " + name + " " + ratio + " 0"},
        {&PanelPresentation::Viewport, L"视图比例", L"1：50", "0 0 0.020000 " + name + " " + ratio + " 0"},
        {&PanelPresentation::Viewport, L"视图比例", L"0.05", "0 0 0.050000 " + name + " " + ratio + " 0"},
        {&PanelPresentation::Viewport, L"视图比例", L"10:1", "0 0 10.000000 " + name + " " + ratio + " 0"},
        {&PanelPresentation::Viewport, L"视图比例", L"1:100000", "0 0 0.000010 " + name + " " + ratio + " 0"},
        {&PanelPresentation::Viewport, L"标题显示", L"是", "0 0 0.010000 " + name + " " + ratio + " 1"},
        {&PanelPresentation::Viewport, L"标题显示", L"true", "0 0 0.010000 " + name + " " + ratio + " 1"},
        {&PanelPresentation::Viewport, L"标题显示", L"1", "0 0 0.010000 " + name + " " + ratio + " 1"},
        {&PanelPresentation::Title, L"图名文字样式", L"比例", "0 0 0.010000 " + ratio + " " + ratio + " 0"},
        {&PanelPresentation::Title, L"比例文字样式", kest::FromUtf8(name), "0 0 0.010000 " + name + " " + name + " 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kest::ToUtf8(c.parameter + L" " + c.input));
        SetUp();
        // Fixes the first number of Stored() at 0, so the rows that edit something other than the
        // position can all expect the same leading value.
        m_title->SetPositionType(qim::ViewportTitlePositionType::Left);
        const kest::ParameterEditResult edited = Edit((this->*c.element)(), c.parameter, c.input);
        EXPECT_TRUE(edited.Succeeded) << kest::ToUtf8(edited.Message);
        EXPECT_EQ(Stored(), c.stored);
    }
    // A switch turned off by each of its words.
    for (const std::wstring off : {L"否", L"false", L"0"}) {
        // Turned on again before each word, so that the check for false can only pass through the
        // edit and not through the previous pass.
        m_customizer->SetTitleVisible(true);
        EXPECT_TRUE(Edit(Viewport(), L"标题显示", off).Succeeded);
        EXPECT_FALSE(m_customizer->GetTitleVisible());
    }
}

TEST_F(PanelPresentation, WhatWouldBreakTheSheetIsRefusedSayingWhatIsAllowed) {
    const std::wstring styles = L"; allowed: 样式1, 样式2, 样式3";
    const std::wstring positions = L"; allowed: 左对齐, 居中, 右对齐";
    // Both ends belong to the range: the table of accepted values takes 10:1 and 1:100000, while
    // the one below refuses 11:1 and 1:1000000.
    const std::wstring scales =
        L"; allowed: a scale from 10:1 to 1:100000, as a ratio such as 1:100 or a decimal such as 0.01";
    // Text styles are looked up in the document and are not a fixed list, so this refusal has an
    // extra clause and then names the two styles the fixture holds.
    const std::wstring textStyles = L"; no text style has that name or id; allowed: 名称, 比例";
    struct Case {
        kest::IElement* (PanelPresentation::*element)() const;
        std::wstring parameter, input, allowed;
    };
    // The scale rows cover different ways to fail: zero and negative values, values beyond either
    // end, a zero or absent second term, words, and "inf" and "nan", which common number
    // conversions accept as numbers. An empty input is refused for the position and does not mean
    // a default.
    const Case cases[] = {
        {&PanelPresentation::Type, L"标题样式", L"7", styles},
        {&PanelPresentation::Type, L"标题样式", L"-1", styles},
        {&PanelPresentation::Type, L"标题样式", L"样式4", styles},
        {&PanelPresentation::Title, L"位置", L"7", positions},
        {&PanelPresentation::Title, L"位置", L"abc", positions},
        {&PanelPresentation::Title, L"位置", L"", positions},
        {&PanelPresentation::Viewport, L"视图比例", L"0", scales},
        {&PanelPresentation::Viewport, L"视图比例", L"-1", scales},
        {&PanelPresentation::Viewport, L"视图比例", L"1e9", scales},
        {&PanelPresentation::Viewport, L"视图比例", L"1:0", scales},
        {&PanelPresentation::Viewport, L"视图比例", L"-1:100", scales},
        {&PanelPresentation::Viewport, L"视图比例", L"1:1000000", scales},
        {&PanelPresentation::Viewport, L"视图比例", L"11:1", scales},
        {&PanelPresentation::Viewport, L"视图比例", L"inf", scales},
        {&PanelPresentation::Viewport, L"视图比例", L"nan", scales},
        {&PanelPresentation::Viewport, L"视图比例", L"1:", scales},
        {&PanelPresentation::Viewport, L"视图比例", L"百分之一", scales},
        {&PanelPresentation::Viewport, L"标题显示", L"2", L"; allowed: 是, 否, true, false, 1, 0"},
        {&PanelPresentation::Title, L"图名文字样式", L"999", textStyles},
        {&PanelPresentation::Title, L"图名文字样式", L"-1", textStyles},
        {&PanelPresentation::Title, L"比例文字样式", L"黑体", textStyles},
    };
    // Taken once, with no SetUp inside the loop, because refused edits must leave the state as it
    // was. If a row did write something, that row and the ones after it would differ from this
    // text.
    const std::string before = Stored();
    for (const Case& c : cases) {
        SCOPED_TRACE(kest::ToUtf8(c.parameter + L" " + c.input));
        const kest::ParameterEditResult refused = Edit((this->*c.element)(), c.parameter, c.input);
        EXPECT_FALSE(refused.Succeeded);
        // The message quotes the input exactly as typed, then names the parameter, then lists what
        // is allowed. For the input 7 it begins with "7" in quotes and ends with the three style
        // names.
        EXPECT_EQ(refused.Message, L"\"" + c.input + L"\" is not a value of the parameter " + c.parameter + c.allowed);
        EXPECT_EQ(Stored(), before);
    }
}

// A panel without the application's presentations: the host's view scale as
// a ratio, any boolean as a switch, other values as stored.
TEST_F(PanelPresentation, TheHostsOwnPresentationsNeedNoApplication) {
    struct Case {
        const char* what;
        const kest::IParameterDefinition* definition;
        kest::ParameterStorageType storage;
        // One double carries the stored value for all three storage types: for a boolean anything
        // but 0 means true, and for an integer it is cast, so 7.0 is stored as 7. The field read
        // is compared through GetValueAsDouble in the same way, with false as 0.
        double stored;
        std::wstring shown, input;
        bool taken;
        double read;
    };
    const kest::IParameterDefinition* scale = kest::GetParamDef_ViewScaleBuiltInParameter();
    // Used as a definition with no host presentation of its own, so the storage type alone decides
    // the text. The same 0.02 reads "1:50" under the view scale and "0.02" under this one, and 1e9
    // is refused there but taken here.
    const kest::IParameterDefinition* style = GetParamDef_ViewportTitleStyleBuiltInParameter();
    using S = kest::ParameterStorageType;
    const Case cases[] = {
        {"a view scale", scale, S::Double, 0.02, L"1:50", L"1:25", true, 0.04},
        {"an absurd view scale", scale, S::Double, 0.02, L"1:50", L"1e9", false, 0.02},
        {"another decimal", style, S::Double, 0.02, L"0.02", L"1e9", true, 1e9},
        {"a boolean", style, S::Bool, 1, L"是", L"否", true, 0},
        {"not a boolean", style, S::Bool, 0, L"否", L"也许", false, 0},
        {"an integer", style, S::Int, 7, L"7", L"8", true, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parameter =
            kest::IParameter::CreateParameter(m_document.get(), c.storage, {true, false, true}, c.definition->GetUid(),
                                              kest::ParameterProcessType::GeneralParameter);
        if (c.storage == S::Double) parameter->SetValueAsDouble(c.stored);
        if (c.storage == S::Bool) parameter->SetValueAsBool(c.stored != 0);
        if (c.storage == S::Int) parameter->SetValueAsInt(static_cast<int>(c.stored));
        // The null first argument means that no application presentations take part, which leaves
        // the host's own to answer.
        const kest::ParameterPresentation shown =
            kest::ParameterPresentations::Of(nullptr, c.definition->GetUid(), *parameter);
        EXPECT_EQ(shown.Format(*parameter, m_document.get()), c.shown);
        std::wstring refusal;
        EXPECT_EQ(shown.Parse(c.input, *parameter, m_document.get(), refusal), c.taken);
        // The refusal text is filled exactly when the input is not taken. The line after it checks
        // that a refused input leaves the old value: 0.02 stays 0.02 after 1e9, while 1:25 is
        // written as 0.04.
        EXPECT_EQ(refusal.empty(), c.taken);
        EXPECT_DOUBLE_EQ(parameter->GetValueAsDouble(), c.read);
    }
}

TEST(ScaleText, RatiosReadTheWayDraftersWriteThem) {
    // Scales from one upwards are written n:1 and smaller ones 1:n, and a fraction is kept where
    // needed, as in 2.5:1. The value 1e-5 must come out as 1:100000 without an exponent or a
    // rounding tail. Zero, negative and infinite scales give an empty text.
    const std::pair<double, std::wstring> cases[] = {
        {0.01, L"1:100"}, {0.5, L"1:2"},       {1.0, L"1:1"},
        {5.0, L"5:1"},    {1e-5, L"1:100000"}, {2.5, L"2.5:1"},
        {0.0, L""},       {-0.01, L""},        {std::numeric_limits<double>::infinity(), L""},
    };
    for (const auto& [scale, text] : cases) EXPECT_EQ(kest::ParameterPresentation::FormatScale(scale), text) << scale;
}

}  // namespace
