/*
 * Checks which views draw a viewport title, how the title moves and keeps its place, and how its
 * grip outlines it. The cases work on the document, sheet, viewport, title and title type that the
 * BehaviourTest fixture holds; they change these through setters, kest::MoveElement or the
 * viewport, then read back boxes, shapes and warnings. Boxes that depend on calculators are read
 * after Regenerate. Warnings pile up between calls, so a case that provokes several failures calls
 * ClearWarnings before the next one to compare only what that step logged.
 */
#include <gtest/gtest.h>

#include "BehaviourFixture.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimViewportTitleGripPointBehavior.h"
#include "kest/Curve3d.h"
#include "kest/ElementParameters.h"
#include "kest/ElementParentReporter.h"
#include "kest/ElementShapeHandle.h"
#include "kest/ElementTransformation.h"
#include "kest/GraphicsStyle.h"
#include "kest/Parameter.h"
#include "kest/ViewGraphics.h"

namespace {

using behaviourtest::BehaviourTest;
using Messages = std::vector<std::wstring>;

// ---- the drawing of a view ----

class TitleInViews : public BehaviourTest {
protected:
    // Looks for the title among the graphics collected for the view. The out value is written only
    // when the title is found, so callers must initialise it themselves.
    bool Shows(const kest::IModelView* view, bool* viewSpecific = nullptr) const {
        for (const kest::ViewElementGraphics& graphics : kest::CollectViewGraphics(view)) {
            if (graphics.Element != TitleId()) continue;
            if (viewSpecific) *viewSpecific = graphics.IsViewSpecific;
            return true;
        }
        return false;
    }
    // Gives the component itself, so a test can ask for a shape directly without passing through
    // CollectViewGraphics.
    const kest::IElementViewSpecificShapeComponent* Shape() const {
        return m_title->GetOwnerElement()->GetComponent<kest::IElementViewSpecificShapeComponent>();
    }
};

// The second sheet's view has the same type as the first one's, which separates two questions:
// visibility depends on the particular sheet, while creating the shape depends on the view type.
TEST_F(TitleInViews, TheTitleShowsOnlyInItsOwnSheetsView) {
    kest::IDrawingLayout* otherSheet =
        kest::IDrawingLayoutManager::Get(m_document.get(), nullptr)->CreateDrawingLayout(L"图纸二", nullptr);
    // Starts as false, so a true value afterwards can only have come from the title's entry in the
    // collected graphics.
    bool viewSpecific = false;
    EXPECT_TRUE(Shows(m_layout->GetModelView(), &viewSpecific));
    EXPECT_TRUE(viewSpecific);
    EXPECT_FALSE(Shows(otherSheet->GetModelView())) << "another sheet's view of the same type";
    EXPECT_FALSE(Shows(m_view)) << "the plan view the viewport shows";
    EXPECT_TRUE(kest::CollectViewGraphics(nullptr).empty());

    const kest::OwnerPtr<kest::IGraphicsElementShape> own =
        Shape()->CreateViewSpecificElementShape(m_layout->GetModelView());
    ASSERT_NE(own, nullptr);
    // Compares the number of children with a freshly made title grep, not their geometry.
    EXPECT_EQ(own->GetChildren().size(), m_title->CreateTitleGrep()->GetChildren().size());
    EXPECT_NE(Shape()->CreateViewSpecificElementShape(otherSheet->GetModelView()), nullptr)
        << "a view of the sheet type gets the graphics, though the title is not visible there";
    EXPECT_EQ(Shape()->CreateViewSpecificElementShape(m_view), nullptr);
    // Stands after the refusals above, so it also shows that a view of another type and a null
    // view given to CollectViewGraphics log nothing.
    EXPECT_TRUE(Warnings().empty());
    EXPECT_FALSE(Shape()->IsPickedByViewSpecificShape());
}

TEST_F(TitleInViews, ANullViewOrATitleWithoutViewportOrSheetGivesNothingWithAWarning) {
    EXPECT_FALSE(Shape()->IsVisibleInModelView(nullptr));
    EXPECT_EQ(Shape()->CreateViewSpecificElementShape(nullptr), nullptr);
    // One warning from each of the two calls, with no ClearWarnings between them.
    EXPECT_EQ(Warnings(), (Messages{L"pModelView为空", L"pModelView为空"}));

    // The title reaches its sheet through the viewport, so cutting this link leaves the sheet
    // lookup without a result.
    m_title->SetViewportElementId(kest::ElementId::InvalidID);
    ClearWarnings();
    EXPECT_FALSE(Shape()->IsVisibleInModelView(m_layout->GetModelView()));
    // Only the last warning is compared, because earlier steps of the lookup may log their own
    // before it.
    EXPECT_EQ(Warnings().back(), L"pDrawingLayout为空");
    ClearWarnings();
    EXPECT_EQ(Shape()->CreateViewSpecificElementShape(m_layout->GetModelView()), nullptr);
    EXPECT_EQ(Warnings().back(), L"pDrawingLayout为空");
    EXPECT_FALSE(Shows(m_layout->GetModelView()));

    // A component built on its own has no owner element. The exact one-entry list below shows that
    // the call stops at that first check.
    qim::ViewportTitleViewSpecificShapeComponent unbound;
    ClearWarnings();
    EXPECT_FALSE(unbound.IsVisibleInModelView(m_layout->GetModelView()));
    EXPECT_EQ(Warnings(), Messages{L"pOwnerElement为空"});
}

// ---- moving ----

struct MoveCase {
    // Also the suffix of the generated test name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* Title;
    // Part of the gap between the viewport's lower edge and the top of the title box; a fixed 1.0
    // is added to it.
    double TopOffset;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MoveCase. Without it a failing case would print the raw bytes of the struct.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.Title; }

class TitleMove : public BehaviourTest, public ::testing::WithParamInterface<MoveCase> {};

// A dragged title stays where it was dropped when the box is recomputed, and
// follows its viewport from there, whatever its TopOffset.
TEST_P(TitleMove, AMoveThenAViewportMoveKeepsTheDraggedPlace) {
    // Set before the box is read, so the expectations below are relative to a box taken under this
    // case's offset.
    m_title->SetTopOffset(GetParam().TopOffset);
    const kest::Box3d before = m_title->GetBoundingBox();
    const kest::Vector3d d(-20.0, 7.5, 0);
    ASSERT_TRUE(kest::MoveElement(m_title->GetOwnerElement(), d));
    const kest::Vector3d min = before.GetMinPoint() + d;
    titletest::ExpectBox(m_title->GetBoundingBox(), min, before.GetMaxPoint() + d);
    EXPECT_EQ(m_title->GetInsertPoint(), min);
    // The stored offset runs from the box's minimum to the viewport's corner, less 1.0 in Y, and
    // has no TopOffset term. With a corner at (100, 50) and a minimum at (80, 30) it would be (20,
    // 19, 0).
    EXPECT_TRUE(m_title->GetOffsetFromViewportLeftDownPoint().IsAlmostEqual(m_viewport->GetLeftDownPoint() - min -
                                                                            kest::Vector3d(0, 1.0, 0)));
    // The same value written again: the box is recomputed, nothing else changes.
    m_type->SetIndexCharSize(m_type->GetIndexCharSize());
    const std::vector<std::wstring> ran = Regenerate();
    // Must be an assertion that stops the test, as front() on an empty vector is undefined. It
    // also proves that something was recomputed, without which the box check below would say
    // nothing.
    ASSERT_FALSE(ran.empty());
    EXPECT_EQ(ran.front(), On(L"ViewportPositionChangedCalculator", m_title));
    titletest::ExpectBox(m_title->GetBoundingBox(), min, before.GetMaxPoint() + d);

    // The drag and the viewport's move add up: (-20, 7.5) and (3, -4) leave the title (-17, 3.5)
    // from where it began.
    const kest::Vector3d v(3.0, -4.0, 0);
    m_viewport->MoveTo(m_viewport->GetLeftDownPoint() + v);
    Regenerate();
    titletest::ExpectBox(m_title->GetBoundingBox(), min + v, before.GetMaxPoint() + d + v);
}

// Re-placing for a new position type keeps the box where it put it when the
// box is next recomputed, whatever the title's TopOffset.
TEST_P(TitleMove, ARePlacedTitleStaysPutAtTheNextRegeneration) {
    m_title->SetTopOffset(GetParam().TopOffset);
    kest::IElement* element = m_title->GetOwnerElement();
    // The position type is written below through the element's parameters, so these are installed
    // on the title first.
    ASSERT_TRUE(qim::InstallViewportTitleParameters(element));
    const auto* definition = GetParamDef_ViewportTitlePositionTypeBuiltInParameter();
    auto parameter =
        kest::IParameter::CreateParameter(m_document.get(), kest::ParameterStorageType::Int, {true, false, true},
                                          definition->GetUid(), kest::ParameterProcessType::GeneralParameter);
    parameter->SetValueAsInt(static_cast<int>(qim::ViewportTitlePositionType::Right));
    ASSERT_TRUE(element->GetElementParameters()->SetParameter(parameter.get(), false));
    // Read straight after SetParameter with no Regenerate between, so writing the parameter must
    // itself re-place the title.
    const kest::Box3d placed = m_title->GetBoundingBox();
    double width = 0.0, height = 0.0;
    m_viewport->GetWidthAndHeight(width, height);
    const kest::Vector3d corner = m_viewport->GetLeftDownPoint();
    EXPECT_NEAR(placed.GetMaxPoint().X(), corner.X() + width, 1e-9);
    // Right aligns the right edges of title and viewport, and the top lies TopOffset plus 1.0
    // below the viewport's corner. For the case Larger that is 2.5 + 1.0 = 3.5.
    EXPECT_NEAR(placed.GetMaxPoint().Y(), corner.Y() - GetParam().TopOffset - 1.0, 1e-9);

    m_type->SetIndexCharSize(m_type->GetIndexCharSize());
    ASSERT_FALSE(Regenerate().empty());
    titletest::ExpectBox(m_title->GetBoundingBox(), placed.GetMinPoint(), placed.GetMaxPoint());
    EXPECT_TRUE(Warnings().empty());
}

// At 1.0 the offset equals the fixed gap, so a formula that confuses the two could still pass. The
// values 0.0, 2.5 and 3.0 tell them apart.
INSTANTIATE_TEST_SUITE_P(TopOffsets, TitleMove,
                         ::testing::Values(MoveCase{"Default", 1.0}, MoveCase{"None", 0.0}, MoveCase{"Larger", 2.5},
                                           MoveCase{"Three", 3.0}),
                         [](const auto& info) { return std::string(info.param.Title); });

TEST_F(BehaviourTest, MovingATitleWhoseViewportIsGoneChangesNothing) {
    // Box and offset are taken before the link is cut, so the comparisons cover both the cut and
    // the refused move.
    const kest::Box3d box = m_title->GetBoundingBox();
    const kest::Vector3d offset = m_title->GetOffsetFromViewportLeftDownPoint();
    m_title->SetViewportElementId(kest::ElementId::InvalidID);
    ClearWarnings();
    EXPECT_FALSE(kest::MoveElement(m_title->GetOwnerElement(), {5, 5, 0}));
    EXPECT_EQ(Warnings().back(), L"pTitleViewport为空");
    EXPECT_EQ(m_title->GetBoundingBox(), box);
    EXPECT_EQ(m_title->GetOffsetFromViewportLeftDownPoint(), offset);

    qim::ViewportTitleTransformationComponent unbound;
    // Names no moved element but gives a displacement other than zero, so the refusal cannot be
    // put down to an empty move.
    struct Context final : kest::IElementMoveContext {
        const kest::IElement* GetMovedElement() const override { return nullptr; }
        kest::Vector3d GetDisplacement() const override { return {1, 0, 0}; }
    };
    ClearWarnings();
    EXPECT_FALSE(unbound.Translate(Context()));
    EXPECT_EQ(Warnings(), Messages{L"pGenericElement为空"});
    EXPECT_FALSE(kest::MoveElement(nullptr, {1, 0, 0}));
    // MoveElement returns false here just as it does for a null element or a title without its
    // viewport, so the result alone does not tell the cases apart.
    EXPECT_FALSE(kest::MoveElement(m_layout->GetOwnerElement(), {1, 0, 0})) << "no transformation component";
}

TEST_F(BehaviourTest, TheTransformationComponentsFurtherAnswers) {
    const auto* t = m_title->GetOwnerElement()->GetComponent<kest::IElementTransformationComponent>();
    // The lists pair up by position; the single true belongs to IsMovedByTranslate.
    EXPECT_EQ((std::vector<bool>{t->CanBeRotated(), t->CanBeMirrored(), t->CanBeCopied(), t->IsMovedByTranslate(),
                                 t->MovesDependentElements(), t->CanBeScaled()}),
              (std::vector<bool>{false, false, false, true, false, false}));
}

// ---- the grip ----

class TitleGrip : public BehaviourTest {
protected:
    // The base must run first, as the handle needs its document and title. The behaviour is handed
    // over in an OwnerPtr, and the handle's master element is the title.
    void SetUp() override {
        BehaviourTest::SetUp();
        m_handle = kest::IElementShapeHandle::Create(m_document.get(), TitleId(),
                                                     kest::OwnerPtr<kest::IElementShapeHandleBehavior>(
                                                         new qim::ViewportTitleGripPointBehavior(m_document.get())));
    }
    // Only the type differs between these views; the name and the scale of 1:100 stay the same.
    kest::IModelView* ViewOfType(const std::wstring& type) {
        return kest::IModelView::Create(m_document.get(), L"视图", type, 0.01);
    }
    // A plain pointer that this class does not delete; set anew for each test by SetUp.
    kest::IElementShapeHandle* m_handle = nullptr;
};

TEST_F(TitleGrip, OutlinesTheTitleClockwiseFromTheTopLeftCornerWithTheBorderStyle) {
    ASSERT_NE(m_handle, nullptr);
    // The behaviour is constructed without a handle id, so creating the handle must have given it
    // one.
    EXPECT_EQ(m_handle->GetBehavior()->GetElementShapeHandleId(), m_handle->GetElementId());
    const kest::OwnerPtr<kest::IGraphicsElementShape> grip =
        m_handle->GetBehavior()->CreateGrahicsElementShapeInModelView(m_layout->GetModelView());
    ASSERT_NE(grip, nullptr);
    const kest::Vector3d min = m_title->GetBoundingBox().GetMinPoint();
    const kest::Vector3d max = m_title->GetBoundingBox().GetMaxPoint();
    const double h = m_title->GetDefaultBoundingBoxHeight();
    // Here a is the top left corner and c lies h below the top right one. For a box from (0, 0) to
    // (30, 8) with h = 8 the path is (0, 8), (30, 8), (30, 0), (0, 0) and back to (0, 8).
    const kest::Vector3d a(min.X(), max.Y(), min.Z()), c(max.X(), max.Y() - h, max.Z());
    const std::vector<std::pair<kest::Vector3d, kest::Vector3d>> expected = {{a, max}, {max, c}, {c, min}, {min, a}};
    const kest::ElementId border =
        kest::IGraphicsStyleManager::Get(m_document.get())->GetGraphicsStyleIdByName(L"qimViewSymbolAuxiliaryBorder");
    // Without this, segments with an invalid style id could match a failed lookup.
    ASSERT_TRUE(border.IsValid());
    const auto children = grip->GetChildren();
    // Guards the loop, which indexes four children.
    ASSERT_EQ(children.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const auto* segment = kest::ObjectCast<kest::IGraphicsCurve3d>(children[i]);
        ASSERT_NE(segment, nullptr);
        EXPECT_TRUE(segment->GetCurve().GetStartPoint().IsAlmostEqual(expected[i].first)) << i;
        EXPECT_TRUE(segment->GetCurve().GetEndPoint().IsAlmostEqual(expected[i].second)) << i;
        EXPECT_EQ(segment->GetGraphicsStyleId(), border) << i;
    }
    EXPECT_TRUE(m_handle->GetPosition().IsAlmostEqual(m_title->GetGripPointPosition()));
    EXPECT_TRUE(Warnings().empty());
}

// The cases include a shorter and a longer spelling of the sheet type, so a comparison by prefix
// or substring would fail here.
TEST_F(TitleGrip, IsDrawnOnlyInViewsOfTheSheetTypeExactly) {
    const struct {
        const wchar_t* Type;
        bool Drawn;
    } cases[] = {{L"DrawingLayoutViewType", true},
                 {L"DrawingLayoutView", false},
                 {L"DrawingLayoutViewTypeX", false},
                 {L"PlanViewType", false},
                 {L"", false}};
    for (const auto& c : cases) {
        const auto grip = m_handle->GetBehavior()->CreateGrahicsElementShapeInModelView(ViewOfType(c.Type));
        EXPECT_EQ(grip != nullptr, c.Drawn) << kest::ToUtf8(c.Type);
    }
    EXPECT_EQ(m_handle->GetBehavior()->CreateGrahicsElementShapeInModelView(nullptr), nullptr);
    // Views of another type and a null view are turned down silently, unlike the failed lookups
    // tested further down.
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(TitleGrip, ReportsItsHandleAndAnswersTheRestNeutrally) {
    kest::IElementShapeHandleBehavior* behavior = m_handle->GetBehavior();
    kest::ElementParentList parents;
    behavior->ReportParents(parents);
    // The only weak parent is the handle's own element; the title is not reported.
    EXPECT_EQ(parents.Weak, std::vector<kest::ElementId>{m_handle->GetElementId()});
    EXPECT_EQ(behavior->GetModelViewId(), kest::ElementId::InvalidID);
    EXPECT_EQ(behavior->GetDocument(), m_document.get());
    // Three different coordinates, so a changed or swapped one would show.
    kest::Vector3d point(1, 2, 3);
    behavior->GetNearestPoint(point);
    EXPECT_EQ(point, kest::Vector3d(1, 2, 3));
    EXPECT_FALSE(behavior->FinishEditing());
    std::wstring command;
    kest::CommandParameters parameters;
    EXPECT_FALSE(behavior->GetHandleCommandString(nullptr, command, parameters));
    EXPECT_TRUE(command.empty());
    EXPECT_TRUE(parameters.IsEmpty());
    behaviourtest::CalculatorList calculators;
    behavior->GetCalculators(&calculators);
    EXPECT_TRUE(calculators.Calculators.empty());

    const auto& grip = *kest::ObjectCast<qim::ViewportTitleGripPointBehavior>(behavior);
    // A copy keeps both the document and the handle id.
    const qim::ViewportTitleGripPointBehavior copy(grip);
    EXPECT_EQ(copy.GetDocument(), m_document.get());
    EXPECT_EQ(copy.GetElementShapeHandleId(), m_handle->GetElementId());
}

// The blocks break the lookup at different steps: handle, document, title, master element, then
// style manager. Each needs its own behaviour or handle, as the first failure ends the call.
TEST_F(TitleGrip, FailedLookupsDrawNothing) {
    kest::IModelView* sheetView = m_layout->GetModelView();
    // Has a document but was never given to a handle, so there is no id to report or look up.
    qim::ViewportTitleGripPointBehavior unbound(m_document.get());
    kest::ElementParentList parents;
    unbound.ReportParents(parents);
    EXPECT_TRUE(parents.Weak.empty() && parents.Strong.empty());
    EXPECT_EQ(unbound.CreateGrahicsElementShapeInModelView(sheetView), nullptr);
    EXPECT_EQ(Warnings(), Messages{L"pElementShapeHandle指针无效"});

    qim::ViewportTitleGripPointBehavior documentless;
    ClearWarnings();
    EXPECT_EQ(documentless.CreateGrahicsElementShapeInModelView(sheetView), nullptr);
    EXPECT_EQ(Warnings(), Messages{L"pDoc指针无效"});

    // The master element exists but is a viewport, so the lookup fails at the step that needs a
    // title.
    kest::IElementShapeHandle* ofViewport = kest::IElementShapeHandle::Create(
        m_document.get(), ViewportId(),
        kest::OwnerPtr<kest::IElementShapeHandleBehavior>(new qim::ViewportTitleGripPointBehavior(m_document.get())));
    ClearWarnings();
    EXPECT_EQ(ofViewport->GetBehavior()->CreateGrahicsElementShapeInModelView(sheetView), nullptr);
    EXPECT_EQ(Warnings(), Messages{L"pTitle指针无效"});

    kest::IElementShapeHandle* ofNothing = kest::IElementShapeHandle::Create(
        m_document.get(), kest::ElementId(987654),
        kest::OwnerPtr<kest::IElementShapeHandleBehavior>(new qim::ViewportTitleGripPointBehavior(m_document.get())));
    ClearWarnings();
    EXPECT_EQ(ofNothing->GetBehavior()->CreateGrahicsElementShapeInModelView(sheetView), nullptr);
    EXPECT_TRUE(Warnings().empty()) << "a missing master element is silent";

    // Comes last because it alters the document for whatever follows. The handle used here is the
    // one from SetUp, so the missing style manager is what stops the drawing.
    qimtest::RemoveGraphicsStyleManager(m_document.get());
    ClearWarnings();
    EXPECT_EQ(m_handle->GetBehavior()->CreateGrahicsElementShapeInModelView(sheetView), nullptr);
    EXPECT_EQ(Warnings(), Messages{L"pGraphicsStyleManager指针无效"});
}

}  // namespace
