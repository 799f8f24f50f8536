// Title creation: the element it makes, its place under the viewport through
// regeneration and moves, and the failures that leave the document unchanged.
#include <filesystem>

#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutComponent.h"
#include "QimDrawingLayoutUtils.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "ServicesFixture.h"
#include "kest/DocumentFile.h"
#include "kest/ElementStatus.h"
#include "kest/ElementTransformation.h"
#include "kest/ElementViewSpecificShape.h"
#include "kest/RegenerationComponent.h"
#include "qim/GraphicsStyleLibrary.h"
#include "qim/TextStyle.h"

namespace servicestest {
namespace {

using qim::DrawingLayoutUtils;
using Strings = std::vector<std::wstring>;

// Coordinates are compared within 1e-9, because the expected points come from sums and halvings of
// doubles that need not match bit for bit. EXPECT is used so one run reports every coordinate that
// is off.
void ExpectSamePoint(const kest::Vector3d& a, const kest::Vector3d& b) {
    EXPECT_NEAR(a.X(), b.X(), 1e-9);
    EXPECT_NEAR(a.Y(), b.Y(), 1e-9);
    EXPECT_NEAR(a.Z(), b.Z(), 1e-9);
}

void ExpectSameBox(const kest::Box3d& a, const kest::Box3d& b) {
    ExpectSamePoint(a.GetMinPoint(), b.GetMinPoint());
    ExpectSamePoint(a.GetMaxPoint(), b.GetMaxPoint());
}

// A sheet with a title type and the plan view placed on it at (50, 60).
class TitleCreateTest : public SheetTest {
protected:
    // The base SetUp goes first because the document, the sheet view and the plan view used below
    // come from it. The title type is made before any title, since a new title's element is
    // expected to carry that type's id.
    void SetUp() override {
        SheetTest::SetUp();
        m_type = qim::IViewportTitleType::Create(m_document.get(), L"视口标题类型");
        // CreateViewPort also installs the parameters customizer on the viewport.
        // SetTitleVisibility needs it to find its parameter, and a new title takes its visibility
        // from it.
        m_viewport = DrawingLayoutUtils::CreateViewPort(m_sheetView, m_view->GetElementId(), {50, 60, 0}, nullptr);
        ASSERT_NE(m_viewport, nullptr);
        m_input.Document = m_document.get();
        m_input.ViewportId = m_viewport->GetOwnerElement()->GetElementId();
        m_input.ModelView = m_sheetView;
        // Fills in the text style ids. The document holds no stored presets here, so these become
        // the default name and ratio styles.
        DrawingLayoutUtils::GetPresetParameters(m_document.get(), m_input);
        // Drops anything logged during setup, so that each test can compare the whole warning
        // list.
        ClearWarnings();
    }

    // Switches the viewport's title visibility through its parameters.
    void SetTitleVisibility(bool visible) {
        // The value is set on a parameter object held by this function and takes effect on the
        // element through SetParameter. The ASSERT lines leave only this helper when they fail;
        // the calling test runs on.
        kest::IElementParameters* parameters = m_viewport->GetOwnerElement()->GetElementParameters();
        kest::OwnerPtr<kest::IParameter> parameter =
            parameters->GetParameterByUid(GetParamDef_ViewportTitleVisibleBuiltInParameter()->GetUid());
        ASSERT_NE(parameter, nullptr);
        parameter->SetValueAsBool(visible);
        ASSERT_TRUE(parameters->SetParameter(parameter.get(), false));
    }

    // Both pointers are set in SetUp and the fixture never deletes them.
    qim::IViewportTitleType* m_type = nullptr;
    kest::IDrawingViewport* m_viewport = nullptr;
    // A complete, valid input for the viewport above. Tests that need a broken one change a copy.
    qim::ViewportTitleInput m_input;
};

// Checks that the component is present and points back to the element that holds it. The class
// type is streamed into the message because the line number alone would not tell which
// instantiation failed.
template <class Component>
void ExpectOwnedComponent(kest::IElement* element) {
    const Component* component = element->GetComponent<Component>();
    ASSERT_NE(component, nullptr) << Component::ClassType();
    EXPECT_EQ(component->GetOwnerElement(), element) << Component::ClassType();
}

TEST_F(TitleCreateTest, TheNewElementHoldsTheTitleWithItsComponentsAndValues) {
    qim::ViewportTitle* title = qim::ViewportTitle::Create(m_input);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Warnings(), Strings());

    // The title and its element must refer to each other: the title names the element as owner,
    // and the element holds the title as its external object.
    auto* element = kest::ObjectCast<kest::IGenericElement>(title->GetOwnerElement());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetExternalObject(), title);
    const kest::IElementBasicInformation* info = element->GetBasicInformation();
    EXPECT_EQ(info->GetName(), L"视口标题");
    EXPECT_EQ(info->GetCategoryUid(), qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE);
    EXPECT_EQ(info->GetImplementationUid(), qim::ViewportTitle::GetImplementationUid());
    // No line of this fixture puts a type on the input itself, yet the element must end up with
    // the type made in SetUp.
    EXPECT_EQ(info->GetTypeId(), m_type->GetElementId());
    // The viewport's title visibility is off: the title starts hidden.
    EXPECT_FALSE(kest::IElementStatus::IsElementShown(element));

    ExpectOwnedComponent<kest::IElementRegenerationComponent>(element);
    ExpectOwnedComponent<kest::IElementViewSpecificShapeComponent>(element);
    ExpectOwnedComponent<kest::IElementTransformationComponent>(element);
    const kest::IElementParameters* parameters = element->GetElementParameters();
    EXPECT_NE(kest::ObjectCast<qim::ViewportTitleParametersCustomizer>(parameters->GetElementParametersCustomizer()),
              nullptr);
    EXPECT_EQ(parameters->GetIndividualParameterOverrides().size(), 1u);

    EXPECT_EQ(title->GetViewportElementId(), m_input.ViewportId);
    EXPECT_EQ(title->GetModelViewId(), m_sheetView->GetElementId());
    // Asking for a default style again returns the existing one, so these calls compare with the
    // styles SetUp's input already refers to and add no new ones.
    EXPECT_EQ(title->GetNameTextStyleId(),
              DrawingLayoutUtils::GetNameDefaultTextStyle(m_document.get())->GetOwnerElementId());
    EXPECT_EQ(title->GetRatioTextStyleId(),
              DrawingLayoutUtils::GetRatioDefaultTextStyle(m_document.get())->GetOwnerElementId());
    EXPECT_EQ(title->GetPositionType(), qim::ViewportTitlePositionType::Center);
    // The title's own name is separate from the name of its element, checked above.
    EXPECT_EQ(title->GetName(), L"一层平面图");
    EXPECT_EQ(title->GetStyleUpLineElementId(),
              qim::IGraphicsStyleLibrary::GetStyle(m_document.get(), L"qimViewportTitleUpLine"));
    EXPECT_EQ(title->GetStyleDownLineElementId(),
              qim::IGraphicsStyleLibrary::GetStyle(m_document.get(), L"qimViewportTitleDownLine"));

    // Centred under the viewport, its top one TopOffset and the box drop below the lower-left point.
    const kest::Vector3d corner = m_viewport->GetLeftDownPoint();
    double width = 0.0;
    double height = 0.0;
    m_viewport->GetWidthAndHeight(width, height);
    const kest::Box3d& box = title->GetBoundingBox();
    // Without a real width the centre check below could also pass for a box collapsed to a point.
    EXPECT_GT(box.GetMaxPoint().X(), box.GetMinPoint().X());
    // The fixture's view measures 200 by 100 on the sheet, so with the lower-left point at (50,
    // 60) the box must be centred on x = 50 + 100 = 150.
    EXPECT_NEAR(0.5 * (box.GetMinPoint().X() + box.GetMaxPoint().X()), corner.X() + 0.5 * width, 1e-9);
    EXPECT_NEAR(box.GetMaxPoint().Y(), corner.Y() - title->GetTopOffset() - 1.0, 1e-9);
    // The insert point is the box's lower-left corner, and the offset is derived from the same
    // corner. If that corner were (120, 40), the offset would be (50 - 120, 60 - 40 - 1) = (-70,
    // 19), and the lower-left point minus the offset minus (0, 1, 0) gives (120, 40) again.
    ExpectSamePoint(title->GetInsertPoint(), box.GetMinPoint());
    // The offset the box recomputation turns back into this box.
    ExpectSamePoint(title->GetOffsetFromViewportLeftDownPoint(), corner - box.GetMinPoint() - kest::Vector3d(0, 1, 0));
}

TEST_F(TitleCreateTest, RegenerationKeepsTheBoxAndAViewportMoveMovesIt) {
    qim::ViewportTitle* title = qim::ViewportTitle::Create(m_input);
    ASSERT_NE(title, nullptr);
    // Held by value, so it keeps the box as first created whatever regeneration does to the title.
    const kest::Box3d placed = title->GetBoundingBox();
    m_document->Regenerate();
    ExpectSameBox(title->GetBoundingBox(), placed);
    ExpectSamePoint(title->GetInsertPoint(), placed.GetMinPoint());

    // MoveTo takes the new lower-left point, not a distance, so the shift is added to the current
    // point: (50, 60) becomes (80, 50).
    const kest::Vector3d by(30, -10, 0);
    m_viewport->MoveTo(m_viewport->GetLeftDownPoint() + by);
    m_document->Regenerate();
    // Both corners shift by the same vector, so this also checks that the title keeps its size.
    ExpectSameBox(title->GetBoundingBox(), kest::Box3d::Create(placed.GetMinPoint() + by, placed.GetMaxPoint() + by));
    EXPECT_EQ(Warnings(), Strings());
}

TEST_F(TitleCreateTest, AReadBackTitleKeepsItsPlaceAndFollowsItsViewport) {
    // Must come before Create, which reads the visibility once for the new title. A shown title
    // also differs from the hidden default, so the check after reopening says something.
    SetTitleVisibility(true);
    qim::ViewportTitle* title = qim::ViewportTitle::Create(m_input);
    ASSERT_NE(title, nullptr);
    // Ids are kept because the opened document has its own objects; the pointers taken here belong
    // to the first document.
    const kest::ElementId titleId = title->GetOwnerElementId();
    const kest::ElementId viewportId = m_input.ViewportId;
    const kest::Box3d placed = title->GetBoundingBox();
    const std::string path = testing::TempDir() + "/qim-title-create.qimdoc";
    std::filesystem::remove(path);
    ASSERT_TRUE(kest::DocumentFile::Save(m_document.get(), path).Succeeded);
    kest::DocumentFileResult opened = kest::DocumentFile::Open(path);
    // Removed before the result is asserted, so a failed open leaves no file behind. The opened
    // document has to work without the file from here on.
    std::filesystem::remove(path);
    ASSERT_TRUE(opened.Succeeded);

    kest::IDocument* document = opened.Document.get();
    auto* element = kest::ObjectCast<kest::IGenericElement>(document->GetElement(titleId));
    auto* read = element ? kest::ObjectCast<qim::ViewportTitle>(element->GetExternalObject()) : nullptr;
    ASSERT_NE(read, nullptr);
    // Asked before the first regeneration, so the answer comes from what was read, not from a
    // recomputation.
    EXPECT_TRUE(kest::IElementStatus::IsElementShown(element));
    document->Regenerate();
    ExpectSameBox(read->GetBoundingBox(), placed);

    auto* viewport = kest::ObjectCast<kest::IDrawingViewport>(
        kest::ObjectCast<kest::IGenericElement>(document->GetElement(viewportId))->GetExternalObject());
    ASSERT_NE(viewport, nullptr);
    // Moving the viewport of the opened document from (50, 60) to (45, 67) shows that the title
    // read back is tied to the viewport read with it.
    const kest::Vector3d by(-5, 7, 0);
    viewport->MoveTo(viewport->GetLeftDownPoint() + by);
    document->Regenerate();
    ExpectSameBox(read->GetBoundingBox(), kest::Box3d::Create(placed.GetMinPoint() + by, placed.GetMaxPoint() + by));
    EXPECT_EQ(Warnings(), Strings());
}

// Visibility flows from the viewport's parameter to the title at two moments: when a title is
// created, and when the parameter changes while a title exists.
TEST_F(TitleCreateTest, ANewTitleTakesItsViewportsTitleVisibility) {
    SetTitleVisibility(true);
    qim::ViewportTitle* shown = qim::ViewportTitle::Create(m_input);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(kest::IElementStatus::IsElementShown(shown->GetOwnerElement()));

    SetTitleVisibility(false);
    // The title created while visibility was on is hidden by the change itself, without a
    // regeneration.
    EXPECT_FALSE(kest::IElementStatus::IsElementShown(shown->GetOwnerElement()));
    qim::ViewportTitle* hidden = qim::ViewportTitle::Create(m_input);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(kest::IElementStatus::IsElementShown(hidden->GetOwnerElement()));

    // A viewport without its parameters customizer: hidden.
    m_viewport->GetOwnerElement()->GetElementParameters()->SetElementParametersCustomizer(nullptr);
    qim::ViewportTitle* bare = qim::ViewportTitle::Create(m_input);
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(kest::IElementStatus::IsElementShown(bare->GetOwnerElement()));
    EXPECT_EQ(Warnings(), Strings());
}

TEST_F(TitleCreateTest, AFailureWarnsAnswersNullAndLeavesTheDocumentUnchanged) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture anything; the view one of
        // them needs is passed in instead.
        void (*spoil)(qim::ViewportTitleInput& input, kest::IModelView* view);
        std::wstring message;
    };
    const Case cases[] = {
        {"no document", [](qim::ViewportTitleInput& input, kest::IModelView*) { input.Document = nullptr; },
         L"输入文档为空"},
        {"invalid viewport id",
         [](qim::ViewportTitleInput& input, kest::IModelView*) { input.ViewportId = kest::ElementId::InvalidID; },
         L"pTitleViewport为空"},
        {"the id of a view, not of a viewport",
         [](qim::ViewportTitleInput& input, kest::IModelView* view) { input.ViewportId = view->GetElementId(); },
         L"pTitleViewport为空"},
        {"no model view", [](qim::ViewportTitleInput& input, kest::IModelView*) { input.ModelView = nullptr; },
         L"pModelView为空"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy of the valid input, so exactly one thing is wrong
        // with it.
        qim::ViewportTitleInput input = m_input;
        c.spoil(input, m_view);
        // Counted just before the call, so an element added and then left behind by a failing
        // Create would show up as a difference.
        const size_t before = m_document->GetAllElements().size();
        ClearWarnings();
        EXPECT_EQ(qim::ViewportTitle::Create(input), nullptr);
        // The whole list is compared: one warning for the broken field and no follow-up warnings.
        EXPECT_EQ(Warnings(), Strings{c.message});
        EXPECT_EQ(m_document->GetAllElements().size(), before);
    }
}

}  // namespace
}  // namespace servicestest
