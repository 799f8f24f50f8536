// The title's five parameters, the name validator and its override, and a
// title edited through the property panel.
#include <gtest/gtest.h>

#include <cstdio>

#include "../titles/TitleFixture.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutComponent.h"
#include "QimDrawingLayoutUtils.h"
#include "QimViewPortParametersCustomizer.h"
#include "kest/DocumentFile.h"
#include "kest/ElementParameters.h"
#include "kest/ElementStatus.h"
#include "kest/ParameterPanel.h"

namespace {

using kest::OwnerPtr;
using kest::ParameterProcessType;
using kest::ParameterStorageType;
using qim::ViewPortTitleNameValidator;
using qim::ViewportTitleParametersCustomizer;
using qim::ViewPortValidatorCustomizedOverride;
using titletest::ExpectBox;

// Every test starts with the title's parameters already installed. m_customizer is a borrowed
// pointer into the element's parameters, so it is good only while that customizer stays installed
// and the element exists.
class TitleParameters : public titletest::TitleTest {
protected:
    void SetUp() override {
        TitleTest::SetUp();
        m_title->SetName(L"一层平面图");
        m_title->SetDefaultBoundingBox();
        ASSERT_TRUE(qim::InstallViewportTitleParameters(m_title->GetOwnerElement()));
        // The cast is unchecked and relies on the install above having put this type in place. If
        // that ASSERT fails, SetUp returns early and gtest skips the test body, so no test runs
        // with a null m_customizer.
        m_customizer = static_cast<ViewportTitleParametersCustomizer*>(
            m_title->GetOwnerElement()->GetElementParameters()->GetElementParametersCustomizer());
        // Several tests compare the complete list of warnings, so whatever the setup reported is
        // dropped here.
        ClearWarnings();
    }

    // A definition's id is a number given out by the document, so it is looked up by uid at run
    // time and never written as a constant.
    int Id(const kest::IParameterDefinition* d) const {
        return kest::IParameterDefinitionLibrary::Get(m_document.get())->GetParameterDefinitionIdByUid(d->GetUid());
    }
    // Builds the input for SetNativeParameter. The caller sets the value afterwards, with the
    // setter that fits the storage type. The process type is GeneralParameter even for the ratio,
    // which the customizer itself reports as derived.
    OwnerPtr<kest::IParameter> Parameter(const kest::IParameterDefinition* d, ParameterStorageType storage) {
        return kest::IParameter::CreateParameter(m_document.get(), storage, {true, false, true}, d->GetUid(),
                                                 ParameterProcessType::GeneralParameter);
    }
    OwnerPtr<kest::IParameter> IntParameter(const kest::IParameterDefinition* d, int value) {
        auto p = Parameter(d, ParameterStorageType::Int);
        p->SetValueAsInt(value);
        return p;
    }
    OwnerPtr<kest::IParameter> TextParameter(const kest::IParameterDefinition* d, const std::wstring& value) {
        auto p = Parameter(d, ParameterStorageType::String);
        p->SetValueAsString(value);
        return p;
    }

    ViewportTitleParametersCustomizer* m_customizer = nullptr;
};

// The rows stand in the order in which the definitions must be reported. The attributes are the
// same for all five; only the ratio is derived and not modifiable.
TEST_F(TitleParameters, TheFiveParametersInTheirOrderWithTheirValues) {
    struct Row {
        const kest::IParameterDefinition* definition;
        ParameterStorageType storage;
        ParameterProcessType process;
        std::wstring value;
        bool modifiable;
    };
    const Row rows[] = {
        {GetParamDef_ViewportTitleNameBuiltInParameter(), ParameterStorageType::String,
         ParameterProcessType::GeneralParameter, L"一层平面图", true},
        {GetParamDef_ViewportTitleRatioBuiltInParameter(), ParameterStorageType::String,
         ParameterProcessType::DerivedParameter, L"1:100", false},
        {GetParamDef_ViewportTitleNameTextStyleBuiltInParameter(), ParameterStorageType::ElementId,
         ParameterProcessType::GeneralParameter, std::to_wstring(m_nameStyle->GetOwnerElementId().AsInt64()), true},
        {GetParamDef_ViewportTitleRatioTextStyleBuiltInParameter(), ParameterStorageType::ElementId,
         ParameterProcessType::GeneralParameter, std::to_wstring(m_ratioStyle->GetOwnerElementId().AsInt64()), true},
        {GetParamDef_ViewportTitlePositionTypeBuiltInParameter(), ParameterStorageType::Int,
         ParameterProcessType::GeneralParameter, L"1", true},
    };
    // Center has the integer value 1, which the last row expects as the text "1".
    m_title->SetPositionType(qim::ViewportTitlePositionType::Center);
    // The leading -5 shows that reporting appends to the list and does not clear it: one old entry
    // plus five definitions makes six, and row i is found at ids[i + 1].
    std::vector<int> ids{-5};
    m_customizer->ReportParameterDefinitions(&ids);
    ASSERT_EQ(ids.size(), 6u);
    EXPECT_EQ(ids[0], -5);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(kest::ToUtf8(row.definition->GetName()));
        EXPECT_EQ(ids[i + 1], Id(row.definition));
        OwnerPtr<kest::IParameter> p = m_customizer->GetNativeParameter(Id(row.definition));
        ASSERT_TRUE(kest::IParameter::IsValidParameter(p));
        EXPECT_EQ(p->GetParameterDefinitionUid(), row.definition->GetUid());
        EXPECT_EQ(p->GetStorageType(), row.storage);
        EXPECT_EQ(p->GetProcessType(), row.process);
        EXPECT_EQ(p->GetAttributes(), kest::ParameterAttributes(true, false, true));
        // The text form serves all storage types here, so integers and element ids are compared as
        // decimal strings.
        EXPECT_EQ(p->GetValueAsString(), row.value);
        EXPECT_EQ(m_customizer->IsParameterModifiable(Id(row.definition)), row.modifiable);
    }
    // An id that belongs to none of the five definitions counts as modifiable; the customizer says
    // no only for the ratio.
    EXPECT_TRUE(m_customizer->IsParameterModifiable(-5));
    EXPECT_TRUE(Warnings().empty());
}

// Each edit may move only the right edge of the box. The lower left corner and the top are taken
// once, before the first edit, and must still hold after the last one.
TEST_F(TitleParameters, NameAndTextStyleEditsReMeasureTheTitle) {
    const kest::Vector3d min = m_title->GetBoundingBox().GetMinPoint();
    const double top = m_title->GetBoundingBox().GetMaxPoint().Y();
    // The lambda reads the name, ratio and styles afresh at each call, so the expected length
    // follows the edit just made. The upper Z is taken from the box under test and is therefore
    // not really checked.
    auto expectMeasured = [&] {
        const double length = qim::DrawingLayoutUtils::CalculateBoundingBoxLength(
            m_title->GetName(), m_title->GetAssociatedViewRatio(), m_title->GetStyleType(), m_title);
        ExpectBox(m_title->GetBoundingBox(), min, {min.X() + length, top, m_title->GetBoundingBox().GetMaxPoint().Z()});
    };
    EXPECT_TRUE(m_customizer->SetNativeParameter(
        TextParameter(GetParamDef_ViewportTitleNameBuiltInParameter(), L"一层平面图（局部放大）").get()));
    EXPECT_EQ(m_title->GetName(), L"一层平面图（局部放大）");
    expectMeasured();

    // One style is used for the name first and for the ratio second, so each step changes a single
    // input of the measured length.
    const qim::TextStyle* large = AddTextStyle(L"大字", 10.0);
    auto style = Parameter(GetParamDef_ViewportTitleNameTextStyleBuiltInParameter(), ParameterStorageType::ElementId);
    // The parameter carries the id of the element that owns the text style, not a pointer to the
    // style.
    style->SetValueAsElementId(large->GetOwnerElementId());
    EXPECT_TRUE(m_customizer->SetNativeParameter(style.get()));
    EXPECT_EQ(m_title->GetNameTextStyleId(), large->GetOwnerElementId());
    expectMeasured();

    auto ratioStyle =
        Parameter(GetParamDef_ViewportTitleRatioTextStyleBuiltInParameter(), ParameterStorageType::ElementId);
    ratioStyle->SetValueAsElementId(large->GetOwnerElementId());
    EXPECT_TRUE(m_customizer->SetNativeParameter(ratioStyle.get()));
    EXPECT_EQ(m_title->GetRatioTextStyleId(), large->GetOwnerElementId());
    expectMeasured();

    // The ratio is never written.
    EXPECT_TRUE(m_customizer->SetNativeParameter(
        TextParameter(GetParamDef_ViewportTitleRatioBuiltInParameter(), L"1:1").get()));
    // The write above answered true and still left the ratio alone, so a true result does not
    // prove that a value was stored. The text keeps following the view's scale.
    EXPECT_EQ(m_title->GetAssociatedViewRatio(), L"1:100");
    EXPECT_TRUE(Warnings().empty());
}

// A title 40 wide and 16 high (not the default height) under a fixed
// viewport 100 wide at the origin. The stored offset is the one a move
// would store, so recomputing the box from it right away keeps the box.
TEST_F(TitleParameters, ANewPositionTypeRePlacesTheTitleAndKeepsItThere) {
    kest::IDrawingViewport* viewport =
        m_layout->CreateViewport(m_view->GetElementId(), L"2", {0, 0, 0}, nullptr, false);
    // With a width of 100 and a title of 40 the free space is 60, from which the expected left
    // edges below are derived.
    viewport->SetWidthAndHeight(100, 60);
    // From here on the title is placed against this viewport, whose size and position are known.
    m_title->SetViewportElementId(viewport->GetOwnerElement()->GetElementId());
    struct Case {
        int positionType;
        double left;
    };
    // The left edge for 40 in 100: type 0 starts at 0, type 1 is centred at (100 - 40) / 2 = 30,
    // and type 2 ends flush right at 100 - 40 = 60. The value 7 is stored unchanged and placed
    // like type 0.
    const Case cases[] = {{0, 0.0}, {1, 30.0}, {2, 60.0}, {7, 0.0}};
    // Away from its default, so that the offset cannot confuse TopOffset with the box drop.
    m_title->SetTopOffset(3.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.positionType);
        // The preceding case has replaced the box, so each one starts again from 45 - 5 = 40 wide
        // and -14 + 30 = 16 high. Without this the left edges in the table would not hold.
        m_title->SetBoundingBox(kest::Box3d::Create({5, -30, 0}, {45, -14, 0}));
        // If 16 were the default height, a placement using the current height could not be told
        // from one using the default height.
        ASSERT_NE(m_title->GetDefaultBoundingBoxHeight(), 16.0);
        EXPECT_TRUE(m_customizer->SetNativeParameter(
            IntParameter(GetParamDef_ViewportTitlePositionTypeBuiltInParameter(), c.positionType).get()));
        EXPECT_EQ(static_cast<int>(m_title->GetPositionType()), c.positionType);

        const double topOffset = m_title->GetTopOffset();
        // The title hangs below the viewport, whose lower edge is at y = 0, so its top lies at
        // minus the top offset. With an offset of 3 the centred case has its top left corner at
        // (30, -3, 0).
        const kest::Vector3d topLeft(c.left, -topOffset, 0);
        const kest::Box3d expected = qim::DrawingLayoutUtils::CalculateBoundingBox(
            topLeft, m_title->GetName(), m_title->GetAssociatedViewRatio(), m_title->GetStyleType(), m_title);
        ExpectBox(m_title->GetBoundingBox(), expected.GetMinPoint(), expected.GetMaxPoint());
        // Confirms that CalculateBoundingBox uses the X of the given point as the left edge, so
        // the table's value is tested and not just the helper against itself.
        EXPECT_DOUBLE_EQ(expected.GetMinPoint().X(), c.left);
        const kest::Vector3d min = expected.GetMinPoint();
        // The offset runs from the title's lower left corner to the viewport's, with Y reduced by
        // 1. For the centred case its X is -30. The 1 comes back in the recomputation below, where
        // the anchor ends up at min.Y + 1.
        EXPECT_TRUE(m_title->GetOffsetFromViewportLeftDownPoint().IsAlmostEqual({-min.X(), -min.Y() - 1.0, 0}));

        // The recomputation from the viewport's point and the offset.
        const kest::Vector3d anchor = viewport->GetLeftDownPoint() - m_title->GetOffsetFromViewportLeftDownPoint();
        // CalculateBoundingBox wants the top left corner, so the anchor is raised by the default
        // height. That gives min.Y + 1 + default height, which equals the top only because the
        // calculated box is 1 higher than the default height.
        const kest::Box3d recomputed = qim::DrawingLayoutUtils::CalculateBoundingBox(
            {anchor.X(), anchor.Y() + m_title->GetDefaultBoundingBoxHeight(), anchor.Z()}, m_title->GetName(),
            m_title->GetAssociatedViewRatio(), m_title->GetStyleType(), m_title);
        // Placement and stored offset must agree: if one of the two formulas changes without the
        // other, the title would jump at its next recomputation.
        ExpectBox(recomputed, expected.GetMinPoint(), expected.GetMaxPoint());
    }
    EXPECT_TRUE(Warnings().empty());
}

// The position type is written before the viewport is looked up. A false result therefore means
// that the title was not moved, not that nothing changed.
TEST_F(TitleParameters, WithoutItsViewportThePositionTypeIsStoredButTheTitleStays) {
    const kest::Box3d box = m_title->GetBoundingBox();
    // No element of the test has this id, so the lookup of the viewport comes back empty.
    m_title->SetViewportElementId(kest::ElementId(9999));
    ClearWarnings();
    EXPECT_FALSE(m_customizer->SetNativeParameter(
        IntParameter(GetParamDef_ViewportTitlePositionTypeBuiltInParameter(), 2).get()));
    EXPECT_EQ(m_title->GetPositionType(), qim::ViewportTitlePositionType::Right);
    ExpectBox(m_title->GetBoundingBox(), box.GetMinPoint(), box.GetMaxPoint());
    ASSERT_FALSE(Warnings().empty());
    // Only the last warning is compared; others may come before it.
    EXPECT_EQ(Warnings().back(), L"pTitleViewport为空");
}

// Two kinds of failure are kept apart. A definition the title does not know is passed over without
// a warning, while a missing owner or title gives null or false and one warning per call.
TEST_F(TitleParameters, UnknownIdsAndMissingTitlesGiveTheNeutralResult) {
    const int name = Id(GetParamDef_ViewportTitleNameBuiltInParameter());
    // The code belongs to the viewport's parameters, so the title's customizer has no value for
    // it.
    EXPECT_EQ(m_customizer->GetNativeParameter(Id(GetParamDef_ViewportCodeBuiltInParameter())), nullptr);
    // Writing a foreign definition answers true and changes nothing, whereas a null parameter
    // answers false. Neither of them warns.
    EXPECT_TRUE(
        m_customizer->SetNativeParameter(TextParameter(GetParamDef_ViewportCodeBuiltInParameter(), L"x").get()));
    EXPECT_FALSE(m_customizer->SetNativeParameter(nullptr));
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(m_title->GetName(), L"一层平面图");

    struct Case {
        const char* what;
        kest::IElement* owner;
        std::wstring warning;
    };
    // This element has the title's category but holds no title. It passes the check for a generic
    // element and fails only at the next step.
    kest::IGenericElement* bare = kest::IGenericElement::Create(
        m_document.get(), L"空", m_title->GetOwnerElement()->GetBasicInformation()->GetCategoryUid());
    // The warning tells how far the lookup came: a null owner and a model view both stop at the
    // generic element, the bare element at its title.
    const Case cases[] = {
        {"no owner", nullptr, L"pGenericElement为空"},
        {"a model view", m_view, L"pGenericElement为空"},
        {"no title", bare, L"pTitle为空"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewportTitleParametersCustomizer customizer(c.owner);
        ClearWarnings();
        EXPECT_EQ(customizer.GetNativeParameter(name), nullptr);
        EXPECT_FALSE(
            customizer.SetNativeParameter(TextParameter(GetParamDef_ViewportTitleNameBuiltInParameter(), L"x").get()));
        // The comparison is exact: one warning from the read and one from the write.
        EXPECT_EQ(Warnings(), (std::vector<std::wstring>{c.warning, c.warning}));
    }
    // Without owner there is no document to number the definitions: nothing is reported.
    ViewportTitleParametersCustomizer orphan;
    // The 1 must remain the only entry, which shows that the list is neither extended nor cleared.
    std::vector<int> ids{1};
    orphan.ReportParameterDefinitions(&ids);
    // A null list has to be accepted both without an owner and, in the next call, with one. There
    // is no result to compare; the calls just have to return.
    orphan.ReportParameterDefinitions(nullptr);
    m_customizer->ReportParameterDefinitions(nullptr);
    EXPECT_EQ(ids, (std::vector<int>{1}));
}

// The customizer is put in place before the override is added. The refused second install has
// therefore already replaced the customizer, while the override is still there once.
TEST_F(TitleParameters, InstallingTheTitlesParametersTwiceIsRefusedWithAWarning) {
    kest::IElement* element = m_title->GetOwnerElement();
    EXPECT_FALSE(qim::InstallViewportTitleParameters(element));
    EXPECT_EQ(Warnings(), (std::vector<std::wstring>{L"failed to add individual parameter override？"}));
    // m_customizer no longer points to the installed object after the second install, so it is
    // compared here and not dereferenced.
    EXPECT_NE(element->GetElementParameters()->GetElementParametersCustomizer(), m_customizer);
    EXPECT_EQ(element->GetElementParameters()->GetIndividualParameterOverrides().size(), 1u);

    ClearWarnings();
    // Takes the whole parameter component off the element. An element without it and a null
    // element end in the same warning, hence the two equal entries below.
    element->SetComponent<kest::IElementParameters>(nullptr);
    EXPECT_FALSE(qim::InstallViewportTitleParameters(element));
    EXPECT_FALSE(qim::InstallViewportTitleParameters(nullptr));
    EXPECT_EQ(Warnings(), std::vector<std::wstring>(2, L"pGenericElementParams无效"));

    // The element has no title and an empty category, and the install still succeeds: it needs the
    // parameter component and does not look for a title.
    kest::IGenericElement* fresh = kest::IGenericElement::Create(m_document.get(), L"视口标题", {});
    EXPECT_TRUE(qim::InstallViewportTitleParameters(fresh));
    EXPECT_NE(kest::ObjectCast<ViewportTitleParametersCustomizer>(
                  fresh->GetElementParameters()->GetElementParametersCustomizer()),
              nullptr);
}

// The customizer must never keep or outlive a pointer to a dead element. Both ways of losing the
// owner are covered: being taken off the element, and the element being deleted.
TEST_F(TitleParameters, TheCustomizersOwnerIsAWeakReference) {
    kest::IElement* element = m_title->GetOwnerElement();
    EXPECT_EQ(m_customizer->GetOwnerElement(), element);
    // Setting null hands the old customizer back to the caller, who now owns it. Only so can it
    // live longer than the element.
    OwnerPtr<kest::IElementParametersCustomizer> taken =
        element->GetElementParameters()->SetElementParametersCustomizer(nullptr);
    EXPECT_EQ(taken->GetOwnerElement(), nullptr);
    // Detaching has cleared the owner, so it is set again by hand; otherwise the null after the
    // deletion would prove nothing.
    taken->SetOwnerElement(element);
    // The id is read first because the element may not be touched once it is deleted.
    const kest::ElementId id = element->GetElementId();
    // The title goes away with its element, so the fixture's pointer is cleared before it would
    // dangle.
    m_title = nullptr;
    ASSERT_TRUE(m_document->DeleteElement(id));
    EXPECT_EQ(taken->GetOwnerElement(), nullptr);
}

// The validator judges only parameters with the GUID of the title's name and lets other
// definitions pass, even when empty.
TEST_F(TitleParameters, TheValidatorRefusesOnlyAnEmptyName) {
    const ViewPortTitleNameValidator* validator = ViewPortTitleNameValidator::GetSharedInstance();
    ASSERT_NE(validator, nullptr);
    const kest::UniIdentity nameUid = GetParamDef_ViewportTitleNameBuiltInParameter()->GetUid();
    struct Case {
        const char* what;
        kest::UniIdentity uid;
        std::wstring value;
        bool valid;
    };
    // A single space is a valid name, since nothing is trimmed. The last row shows that the GUID
    // alone decides: the same GUID under a different name is still refused when empty.
    const Case cases[] = {
        {"empty name", nameUid, L"", false},
        {"blank name", nameUid, L" ", true},
        {"a name", nameUid, L"一层平面图", true},
        {"another definition, empty", GetParamDef_ViewportCodeBuiltInParameter()->GetUid(), L"", true},
        {"the name's GUID under another name", kest::UniIdentity::Create(nameUid.GetGuid(), "别的名字"), L"", false},
    };
    // Shared by all cases and still empty at the end: a refusal leaves no text here, so callers
    // have to word their own message.
    std::wstring message;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = kest::IParameter::CreateParameter(m_document.get(), ParameterStorageType::String, {true, false, true},
                                                   c.uid, ParameterProcessType::GeneralParameter);
        p->SetValueAsString(c.value);
        EXPECT_EQ(validator->Validate(p.get(), &message), c.valid);
        // Without a place for the message the answer is false even for a valid value, and each
        // such call adds a warning.
        EXPECT_FALSE(validator->Validate(p.get(), nullptr));
    }
    EXPECT_TRUE(message.empty());
    EXPECT_FALSE(validator->Validate(nullptr, &message));
    // Five cases with a null message and one null parameter make six warnings. Refusing an empty
    // name is a normal answer and adds none.
    EXPECT_EQ(Warnings(), std::vector<std::wstring>(std::size(cases) + 1, L"传入参数存在空值"));

    // A clone is an object of its own with the same type; making one leaves the shared instance as
    // it was.
    OwnerPtr<kest::IParameterValidator> clone = validator->Clone();
    ASSERT_NE(kest::ObjectCast<ViewPortTitleNameValidator>(clone.get()), nullptr);
    EXPECT_NE(clone.get(), validator);
    EXPECT_EQ(ViewPortTitleNameValidator::GetSharedInstance(), validator);
}

// The other getters still return plain defaults, but their ShouldOverride counterparts are false,
// so those defaults are not meant to replace anything.
TEST_F(TitleParameters, TheOverrideOnlySuppliesTheSharedValidator) {
    ViewPortValidatorCustomizedOverride o;
    EXPECT_EQ(o.GetUniIdentity(), GetParamDef_ViewportTitleNameBuiltInParameter()->GetUid());
    EXPECT_FALSE(o.ShouldOverrideIsModifiable());
    EXPECT_TRUE(o.IsModifiable());
    EXPECT_FALSE(o.ShouldOverrideIsUserVisible());
    EXPECT_TRUE(o.IsUserVisible());
    EXPECT_FALSE(o.ShouldOverrideGetName());
    EXPECT_EQ(o.GetName(), L"");
    EXPECT_TRUE(o.ShouldOverrideGetValidator());
    EXPECT_EQ(o.GetValidator(), ViewPortTitleNameValidator::GetSharedInstance());
    // Setting an owner answers true but keeps nothing, as the two null owners below show.
    EXPECT_TRUE(o.SetOwnerElement(m_title->GetOwnerElement()));
    EXPECT_EQ(o.GetOwnerElement(), nullptr);
    // The cast to const selects the const overload, which has to agree with the other one.
    EXPECT_EQ(static_cast<const ViewPortValidatorCustomizedOverride&>(o).GetOwnerElement(), nullptr);
}

TEST_F(TitleParameters, ThePanelRefusesAnEmptyNameAndKeepsTheOldOne) {
    kest::ParameterPanel panel(m_title->GetOwnerElement());
    kest::ParameterPanelEntry entry;
    // The panel finds entries by their displayed name and fills the entry passed in.
    ASSERT_TRUE(panel.FindEntry(L"标题名称", entry));
    EXPECT_TRUE(entry.IsVisible);
    EXPECT_TRUE(entry.IsModifiable);

    // The empty text is stopped by the validator from the installed override. The message names
    // the parameter and comes from the panel, as the validator supplies none.
    const kest::ParameterEditResult refused = panel.Edit(entry.ParameterId, L"");
    EXPECT_FALSE(refused.Succeeded);
    EXPECT_EQ(refused.Message, L"the value of 标题名称 was refused by its validator");
    EXPECT_EQ(m_title->GetName(), L"一层平面图");

    EXPECT_TRUE(panel.Edit(entry.ParameterId, L" ").Succeeded);
    EXPECT_EQ(m_title->GetName(), L" ");
    // The same entry is filled again, so ParameterId now means the ratio and no longer the name.
    ASSERT_TRUE(panel.FindEntry(L"比例", entry));
    EXPECT_FALSE(entry.IsModifiable);
    // The customizer alone would answer true to this write and ignore it; through the panel the
    // user gets a failure.
    EXPECT_FALSE(panel.Edit(entry.ParameterId, L"1:1").Succeeded);
}

TEST_F(TitleParameters, SaveAndOpenKeepCustomizersOverridesAndStatus) {
    kest::IElement* titleElement = m_title->GetOwnerElement();
    // Hidden on purpose: a shown title after opening could not be told from one whose status was
    // lost.
    titleElement->GetComponent<kest::IElementStatus>()->SetIsVisible(false);
    kest::IElement* viewportElement = m_viewport->GetOwnerElement();
    auto viewportCustomizer = OwnerPtr<qim::ViewPortParametersCustomizer>(new qim::ViewPortParametersCustomizer());
    viewportCustomizer->SetViewPortCode(L"A-1");
    // A new customizer reads false here, so true has to come from the file. The customizer has no
    // element yet, so the title's own hidden status stays as set above.
    viewportCustomizer->SetTitleVisible(true);
    viewportElement->GetElementParameters()->SetElementParametersCustomizer(std::move(viewportCustomizer));

    const std::string path = ::testing::TempDir() + "title-parameters.qimdoc";
    const kest::DocumentFileResult saved = kest::DocumentFile::Save(m_document.get(), path);
    ASSERT_TRUE(saved.Succeeded) << kest::ToUtf8(saved.Error);
    kest::DocumentFileResult opened = kest::DocumentFile::Open(path);
    // The file is removed before the ASSERT below, which could leave the test early. The opened
    // document is used from memory from here on.
    std::remove(path.c_str());
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);

    // Element ids survive saving, so the id from the first document, which is still alive, finds
    // the matching element in the opened one.
    kest::IElement* title = opened.Document->GetElement(titleElement->GetElementId());
    ASSERT_NE(title, nullptr);
    const kest::IElementParameters* parameters = title->GetElementParameters();
    const auto* customizer =
        kest::ObjectCast<ViewportTitleParametersCustomizer>(parameters->GetElementParametersCustomizer());
    ASSERT_NE(customizer, nullptr);
    // The owner must be the element of the opened document, not the one that was saved.
    EXPECT_EQ(customizer->GetOwnerElement(), title);
    const auto overrides = parameters->GetIndividualParameterOverrides();
    ASSERT_EQ(overrides.size(), 1u);
    EXPECT_NE(kest::ObjectCast<ViewPortValidatorCustomizedOverride>(overrides[0]), nullptr);
    EXPECT_FALSE(kest::IElementStatus::IsElementShown(title));
    kest::ParameterPanelEntry entry;
    kest::ParameterPanel panel(title);
    ASSERT_TRUE(panel.FindEntry(L"标题名称", entry));
    EXPECT_EQ(entry.ValueText, L"一层平面图");
    // Shows that the reopened override works and is not merely present: its validator still
    // refuses an empty name.
    EXPECT_FALSE(panel.Edit(entry.ParameterId, L"").Succeeded);

    kest::IElement* viewport = opened.Document->GetElement(viewportElement->GetElementId());
    const auto* reopened = kest::ObjectCast<qim::ViewPortParametersCustomizer>(
        viewport->GetElementParameters()->GetElementParametersCustomizer());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetViewPortCode(), L"A-1");
    EXPECT_TRUE(reopened->GetTitleVisible());
    // The viewport's customizer has to be tied to its new element in the same way as the title's.
    EXPECT_EQ(reopened->GetOwnerElement(), viewport);
}

}  // namespace
