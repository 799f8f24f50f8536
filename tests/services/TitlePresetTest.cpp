/*
 * Checks how the text styles of a title are stored in a document as presets, and how a new title
 * input is filled from them. UpdatePresetParameters reads the style ids through the parameters of
 * the title's element, so the fixture first gives that element a customizer. GetPresetParameters
 * then decides for the name style and the ratio style separately: a preset whose style still
 * exists wins, then a valid id already in the input, then a default style made on demand. Failures
 * are reported as warnings, which the tests compare as complete, ordered lists. The last two tests
 * cover finding the title type and finding the title that belongs to a viewport.
 */
#include <cstring>
#include <filesystem>

#include "../titles/TitleFixture.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutComponent.h"
#include "QimDrawingLayoutUtils.h"
#include "kest/DocumentFile.h"
#include "kest/ElementParameters.h"
#include "qim/ParameterValueUtils.h"

namespace servicestest {
namespace {

using qim::DrawingLayoutUtils;
using Strings = std::vector<std::wstring>;
using Categories = qim::BuiltInCategoryUniIdentities;

// Builds on a fixture that already has a title, its name and ratio styles and a title type, and
// adds what storing presets requires.
class TitlePresetTest : public titletest::TitleTest {
protected:
    void SetUp() override {
        TitleTest::SetUp();
        kest::IElementParameters* parameters = m_title->GetOwnerElement()->GetElementParameters();
        // The customizer supplies the text-style parameters. Without it UpdatePresetParameters
        // finds no name style parameter and stops with a warning, as a test below shows. The
        // element's parameters take ownership of it.
        parameters->SetElementParametersCustomizer(kest::OwnerPtr<kest::IElementParametersCustomizer>(
            new qim::ViewportTitleParametersCustomizer(m_title->GetOwnerElement())));
    }

    qim::TextStyleManager* Styles() { return qim::TextStyleManager::Get(m_document.get()); }
    size_t StyleCount() { return Styles()->GetTextStyleIds().size(); }
    // InvalidID is the answer after a reset, which is how the tests recognise one.
    kest::ElementId PresetType() {
        return qim::ParameterValueUtils::GetPresetType(m_document.get(), Categories::BICU_VIEWPORT_TITLE, 0);
    }
    // A type id to see whether the preset type was reset.
    void SetSomePresetType() {
        ASSERT_TRUE(qim::ParameterValueUtils::SetPresetType(m_document.get(), Categories::BICU_VIEWPORT_TITLE, 0,
                                                            m_type->GetElementId()));
    }
    // Both style ids start as InvalidID, so GetPresetParameters treats them as not chosen.
    qim::ViewportTitleInput Fresh() {
        qim::ViewportTitleInput input;
        return input;
    }
};

// Checks every field a default style is made with; only the name and the character size differ
// between the two defaults.
void ExpectDefaultFields(const qim::TextStyle& style, const std::wstring& name, double size) {
    EXPECT_EQ(style.GetName(), name);
    EXPECT_EQ(style.GetFont(), L"黑体");
    EXPECT_DOUBLE_EQ(style.GetCharSize(), size);
    const uint8_t expected[7] = {0x5D, 0x5D, 0x52, 0, 0, 0, 0};
    // The first seven bytes of the color object are compared as raw memory, so this check depends
    // on the layout of that type and on GetColor returning a reference.
    EXPECT_EQ(std::memcmp(&style.GetColor(), expected, 7), 0);
    EXPECT_DOUBLE_EQ(style.GetWidthFactor(), 1.0);
    EXPECT_DOUBLE_EQ(style.GetCharacterSpacing(), 1.0);
    EXPECT_DOUBLE_EQ(style.GetLineSpacing(), 1.0);
    EXPECT_TRUE(style.IsUseTrueType());
    EXPECT_EQ(style.GetBigFont(), L"无");
    EXPECT_EQ(style.GetShapeFont(), L"无");
    EXPECT_FALSE(style.IsVertical());
}

TEST_F(TitlePresetTest, DefaultStylesAreMadeOnceWithEveryFieldThenReused) {
    // Taken before the first request, because the default styles are made only when somebody asks
    // for them.
    const size_t before = StyleCount();
    const qim::TextStyle* name = DrawingLayoutUtils::GetNameDefaultTextStyle(m_document.get());
    const qim::TextStyle* ratio = DrawingLayoutUtils::GetRatioDefaultTextStyle(m_document.get());
    ASSERT_NE(name, nullptr);
    ASSERT_NE(ratio, nullptr);
    ExpectDefaultFields(*name, L"黑体_6.0_黑", 6.0);
    ExpectDefaultFields(*ratio, L"黑体_3.0_黑", 3.0);
    EXPECT_EQ(StyleCount(), before + 2);

    // Pointers are compared, not fields: the second request must give the very same style, not an
    // equal copy.
    EXPECT_EQ(DrawingLayoutUtils::GetNameDefaultTextStyle(m_document.get()), name);
    EXPECT_EQ(DrawingLayoutUtils::GetRatioDefaultTextStyle(m_document.get()), ratio);
    EXPECT_EQ(StyleCount(), before + 2);

    // A style the user changed is returned as it is.
    Styles()->GetTextStyle(ratio->GetOwnerElementId())->SetCharSize(4.5);
    Styles()->GetTextStyle(ratio->GetOwnerElementId())->SetFont(L"宋体");
    const qim::TextStyle* again = DrawingLayoutUtils::GetRatioDefaultTextStyle(m_document.get());
    EXPECT_EQ(again, ratio);
    // The style whose name says 3.0 now has size 4.5, and asking for the default neither resets it
    // nor makes a new one.
    EXPECT_DOUBLE_EQ(again->GetCharSize(), 4.5);
    EXPECT_EQ(again->GetFont(), L"宋体");
    EXPECT_EQ(Warnings(), Strings());
}

TEST_F(TitlePresetTest, WithoutPresetsAFreshInputGetsTheDefaultStylesAndAValidIdStays) {
    qim::ViewportTitleInput input = Fresh();
    DrawingLayoutUtils::GetPresetParameters(m_document.get(), input);
    EXPECT_EQ(input.NameTextStyleId, Styles()->GetTextStyle(L"黑体_6.0_黑")->GetOwnerElementId());
    EXPECT_EQ(input.RatioTextStyleId, Styles()->GetTextStyle(L"黑体_3.0_黑")->GetOwnerElementId());

    qim::ViewportTitleInput chosen = Fresh();
    // The title's ratio style is used as the name style on purpose: it is valid, but differs from
    // the default name style, so a replaced id would be noticed.
    chosen.NameTextStyleId = m_ratioStyle->GetOwnerElementId();
    DrawingLayoutUtils::GetPresetParameters(m_document.get(), chosen);
    EXPECT_EQ(chosen.NameTextStyleId, m_ratioStyle->GetOwnerElementId());
    // The two ids are settled independently. Choosing a name style does not keep the ratio style
    // from getting its default.
    EXPECT_EQ(chosen.RatioTextStyleId, Styles()->GetTextStyle(L"黑体_3.0_黑")->GetOwnerElementId());
    EXPECT_EQ(Warnings(), Strings());
}

TEST_F(TitlePresetTest, PresetsComeFromATitlesStylesAndWinOverTheInput) {
    // Stored first so that the reset to InvalidID made by UpdatePresetParameters can be seen.
    SetSomePresetType();
    DrawingLayoutUtils::UpdatePresetParameters(m_document.get(), m_title);
    EXPECT_EQ(PresetType(), kest::ElementId::InvalidID);

    qim::ViewportTitleInput input = Fresh();
    // The same valid id that stays when there are no presets is overruled here, because a usable
    // preset has precedence over the input.
    input.NameTextStyleId = m_ratioStyle->GetOwnerElementId();
    DrawingLayoutUtils::GetPresetParameters(m_document.get(), input);
    EXPECT_EQ(input.NameTextStyleId, m_nameStyle->GetOwnerElementId());
    EXPECT_EQ(input.RatioTextStyleId, m_ratioStyle->GetOwnerElementId());
    EXPECT_EQ(Warnings(), Strings());
}

// A preset naming a deleted style is passed over.
TEST_F(TitlePresetTest, APresetOfADeletedStyleIsIgnored) {
    DrawingLayoutUtils::UpdatePresetParameters(m_document.get(), m_title);
    // The id is read before the deletion, and m_nameStyle is not touched afterwards.
    const kest::ElementId deleted = m_nameStyle->GetOwnerElementId();
    m_document->DeleteElement(deleted);

    // Only the preset of the deleted style is dropped: the name falls back to the default style
    // while the ratio preset still applies.
    qim::ViewportTitleInput fresh = Fresh();
    DrawingLayoutUtils::GetPresetParameters(m_document.get(), fresh);
    EXPECT_EQ(fresh.NameTextStyleId, Styles()->GetTextStyle(L"黑体_6.0_黑")->GetOwnerElementId());
    EXPECT_EQ(fresh.RatioTextStyleId, m_ratioStyle->GetOwnerElementId());

    qim::ViewportTitleInput chosen = Fresh();
    const qim::TextStyle* other = AddTextStyle(L"其他", 4.0);
    // With the name preset unusable, the next choice is the valid id in the input; the default
    // comes only after that.
    chosen.NameTextStyleId = other->GetOwnerElementId();
    DrawingLayoutUtils::GetPresetParameters(m_document.get(), chosen);
    EXPECT_EQ(chosen.NameTextStyleId, other->GetOwnerElementId());
}

TEST_F(TitlePresetTest, PresetsSurviveSaveAndOpen) {
    DrawingLayoutUtils::UpdatePresetParameters(m_document.get(), m_title);
    const std::string path = testing::TempDir() + "/qim-title-presets.qimdoc";
    // Clears a file left by an earlier run, so the first save does not build on old content.
    std::filesystem::remove(path);
    kest::DocumentFileResult saved = kest::DocumentFile::Save(m_document.get(), path);
    ASSERT_TRUE(saved.Succeeded) << std::string(saved.Error.begin(), saved.Error.end());
    kest::DocumentFileResult opened = kest::DocumentFile::Open(path);
    ASSERT_TRUE(opened.Succeeded);
    EXPECT_TRUE(opened.Report.UnreadObjects.empty());

    qim::ViewportTitleInput input = Fresh();
    DrawingLayoutUtils::GetPresetParameters(opened.Document.get(), input);
    // Comparing ids across the two documents works because elements keep their ids through saving
    // and opening.
    EXPECT_EQ(input.NameTextStyleId, m_nameStyle->GetOwnerElementId());
    EXPECT_EQ(input.RatioTextStyleId, m_ratioStyle->GetOwnerElementId());
    // Both presets were usable, so filling the input must not have created a default style in the
    // opened document.
    EXPECT_EQ(qim::TextStyleManager::Get(opened.Document.get())->GetTextStyle(L"黑体_6.0_黑"), nullptr);

    // A changed preset is written by the next, incremental, save.
    m_title->SetNameTextStyleId(m_ratioStyle->GetOwnerElementId());
    // The title's new style becomes the preset through this call.
    DrawingLayoutUtils::UpdatePresetParameters(m_document.get(), m_title);
    // The opened document is let go before its file is written again.
    opened.Document.reset();
    saved = kest::DocumentFile::Save(m_document.get(), path);
    ASSERT_TRUE(saved.Succeeded);
    // This is the second save of the same document to the same path, so it must take the
    // incremental route; otherwise the check below would not cover that route.
    EXPECT_TRUE(saved.Report.Incremental);
    opened = kest::DocumentFile::Open(path);
    ASSERT_TRUE(opened.Succeeded);
    qim::ViewportTitleInput again = Fresh();
    DrawingLayoutUtils::GetPresetParameters(opened.Document.get(), again);
    // The first save had stored m_nameStyle here, so this id can only come from the second one.
    EXPECT_EQ(again.NameTextStyleId, m_ratioStyle->GetOwnerElementId());
    EXPECT_EQ(Warnings(), Strings());
    // Kept until the end because the second save continues the file written by the first.
    std::filesystem::remove(path);
}

TEST_F(TitlePresetTest, ReadingPresetsFailsWithAWarningAndLeavesTheInput) {
    qim::ViewportTitleInput input = Fresh();
    DrawingLayoutUtils::GetPresetParameters(nullptr, input);
    EXPECT_EQ(DrawingLayoutUtils::GetNameDefaultTextStyle(nullptr), nullptr);
    EXPECT_EQ(DrawingLayoutUtils::GetRatioDefaultTextStyle(nullptr), nullptr);
    // From here on the document is valid but has no style manager, so neither presets nor defaults
    // can fill the input and both ids stay InvalidID.
    qimtest::RemoveTextStyleManager(m_document.get());
    DrawingLayoutUtils::GetPresetParameters(m_document.get(), input);
    EXPECT_EQ(input.NameTextStyleId, kest::ElementId::InvalidID);
    EXPECT_EQ(input.RatioTextStyleId, kest::ElementId::InvalidID);
    // The list is compared whole and in order, so one warning more or less from any of the calls
    // above fails the test.
    EXPECT_EQ(Warnings(), (Strings{L"pDoc为空", L"pTextStyleManager为空", L"pTextStyleManager为空"}));
}

TEST_F(TitlePresetTest, StoringPresetsFailsWithAWarning) {
    DrawingLayoutUtils::UpdatePresetParameters(m_document.get(), nullptr);
    // A title constructed directly, without Create, has no owner element and so no parameters to
    // read styles from.
    qim::ViewportTitle loose;
    DrawingLayoutUtils::UpdatePresetParameters(m_document.get(), &loose);
    // Set before the call with a null document, so that the unchanged type afterwards shows that
    // this call touched nothing.
    SetSomePresetType();
    DrawingLayoutUtils::UpdatePresetParameters(nullptr, m_title);
    EXPECT_EQ(PresetType(), m_type->GetElementId());
    EXPECT_EQ(Warnings(), (Strings{L"pViewportTitle为空", L"pOwnerElement为空", L"pDoc为空"}));
    // None of the three failed calls may have stored the title's name style, so a fresh input must
    // get another one.
    qim::ViewportTitleInput input = Fresh();
    DrawingLayoutUtils::GetPresetParameters(m_document.get(), input);
    EXPECT_NE(input.NameTextStyleId, m_nameStyle->GetOwnerElementId());

    // Without a customizer the element has no text-style parameters; the type is reset first.
    ClearWarnings();
    m_title->GetOwnerElement()->GetElementParameters()->SetElementParametersCustomizer(nullptr);
    DrawingLayoutUtils::UpdatePresetParameters(m_document.get(), m_title);
    // The reset happens before the parameters are read, so it stays in effect even though storing
    // the styles then fails.
    EXPECT_EQ(PresetType(), kest::ElementId::InvalidID);
    EXPECT_EQ(Warnings(), Strings{L"opParameterNameStyle为空"});

    ClearWarnings();
    // The previous call reset the type, so it has to be set again for the next reset to be
    // visible.
    SetSomePresetType();
    // Takes away the whole parameters component, not just its customizer. This has to be the last
    // step, since the one above still reaches the customizer through that component.
    m_title->GetOwnerElement()->SetComponent(kest::IElementParameters::ClassType(), nullptr);
    DrawingLayoutUtils::UpdatePresetParameters(m_document.get(), m_title);
    EXPECT_EQ(PresetType(), kest::ElementId::InvalidID);
    EXPECT_EQ(Warnings(), Strings{L"pElemParameter为空"});
}

TEST_F(TitlePresetTest, TheTitleTypeIsTheFirstOfItsCategory) {
    EXPECT_EQ(DrawingLayoutUtils::GetViewportTitleTypeId(m_document.get()), m_type->GetElementId());
    // A later type must not displace the first one as the answer.
    qim::IViewportTitleType::Create(m_document.get(), L"第二类型");
    EXPECT_EQ(DrawingLayoutUtils::GetViewportTitleTypeId(m_document.get()), m_type->GetElementId());
    // A null document gives InvalidID quietly; the warning list below stays empty.
    EXPECT_EQ(DrawingLayoutUtils::GetViewportTitleTypeId(nullptr), kest::ElementId::InvalidID);
    EXPECT_EQ(Warnings(), Strings());

    auto empty = kest::IDocument::Create(L"空");
    EXPECT_EQ(DrawingLayoutUtils::GetViewportTitleTypeId(empty.get()), kest::ElementId::InvalidID);
    // An element of the type category that is no type comes first here. The search stops at it
    // with a warning instead of going on to the real type made after it.
    kest::IGenericElement::Create(empty.get(), L"不是类型", Categories::BICU_VIEWPORT_TITLE_TYPE);
    qim::IViewportTitleType::Create(empty.get(), L"类型");
    EXPECT_EQ(DrawingLayoutUtils::GetViewportTitleTypeId(empty.get()), kest::ElementId::InvalidID);
    EXPECT_EQ(Warnings(), Strings{L"不是一个GenericType"});
}

// An element of the title category that is not a title does not hide later titles.
TEST_F(TitlePresetTest, TheViewportsTitleIsFoundPastElementsThatAreNoTitles) {
    EXPECT_EQ(DrawingLayoutUtils::GetViewportAssociatedTitle(m_document.get(), ViewportId()), m_title);
    EXPECT_EQ(DrawingLayoutUtils::GetViewportAssociatedTitle(nullptr, ViewportId()), nullptr);
    // The id of a view matches no title's viewport, so the answer is null.
    EXPECT_EQ(DrawingLayoutUtils::GetViewportAssociatedTitle(m_document.get(), m_view->GetElementId()), nullptr);

    // A separate document lets the test control the order: an element without an object, then one
    // with the wrong kind of object, then the title.
    auto document = kest::IDocument::Create(L"另一个");
    kest::IDrawingLayout* layout =
        kest::IDrawingLayoutManager::Get(document.get(), nullptr)->CreateDrawingLayout(L"图纸", nullptr);
    kest::IModelView* view = kest::IModelView::Create(document.get(), L"视图", L"PlanViewType", 0.01);
    kest::IDrawingViewport* viewport = layout->CreateViewport(view->GetElementId(), L"1", {}, nullptr, true);
    const kest::ElementId viewportId = viewport->GetOwnerElement()->GetElementId();
    kest::IGenericElement::Create(document.get(), L"空元素", Categories::BICU_VIEWPORT_TITLE);
    kest::IGenericElement* other =
        kest::IGenericElement::Create(document.get(), L"样式", Categories::BICU_VIEWPORT_TITLE);
    qim::TextStyleInput styleInput;
    styleInput.Name = L"样式";
    // The category says title but the object is a text style, so the search has to look at the
    // object's class and not rely on the category.
    other->SetExternalObject(kest::OwnerPtr<kest::IExternalObject>(new qim::TextStyle(styleInput)));
    kest::IGenericElement* element =
        kest::IGenericElement::Create(document.get(), L"视口标题", Categories::BICU_VIEWPORT_TITLE);
    auto title = kest::OwnerPtr<qim::ViewportTitle>(new qim::ViewportTitle());
    // Taken before ownership moves to the element, because the owning pointer must not be used
    // after std::move.
    qim::ViewportTitle* raw = title.get();
    element->SetExternalObject(kest::TransferOwnership<kest::IExternalObject>(std::move(title)));
    // The link to the viewport is an id stored in the title. This is what the search matches, so
    // it must be set before the lookup.
    raw->SetViewportElementId(viewportId);
    EXPECT_EQ(DrawingLayoutUtils::GetViewportAssociatedTitle(document.get(), viewportId), raw);
    EXPECT_EQ(Warnings(), Strings());
}

}  // namespace
}  // namespace servicestest
