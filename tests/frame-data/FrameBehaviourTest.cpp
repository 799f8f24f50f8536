/*
 * Checks the frame of a drawing sheet through its life: creation with its data, components and
 * parameter overrides, the views it shows in, the shape it draws, the viewports it carries along
 * when moved, and what a save and reopen keep. Tests on the fixture start from one frame already
 * created and a cleared list of warnings. Failures are judged by the return value together with
 * the exact warnings in their order, so a test that checks several groups of calls clears the list
 * between them.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "FrameFixture.h"
#include "QimDrawingLayoutFrameBehavior.h"
#include "QimDrawingLayoutUtils.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "kest/Curve3d.h"
#include "kest/DocumentFile.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParameters.h"
#include "kest/ElementPosition.h"
#include "kest/ElementTransformation.h"
#include "kest/ElementViewSpecificShape.h"
#include "kest/GraphicsNode.h"

namespace {

using Messages = std::vector<std::wstring>;
using kest::Vector3d;

// The fixture's sheets, with the plan view placed twice on the first sheet
// and once on the other, and a frame of the first sheet made by frame creation.
class FrameBehaviour : public qimtest::FrameTest {
protected:
    // Builds the view first, because the viewports take its id, and the frame last, because its
    // input takes ids from the type and the sheet.
    void SetUp() override {
        FrameTest::SetUp();
        m_view = kest::IModelView::Create(m_document.get(), L"一层平面图", L"PlanViewType", 0.01);
        m_view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {20000, 10000, 0}));
        // Index 0 and 1 are the viewports named 1 and 2, both on m_sheet. They show the same view
        // as the one on the other sheet, so only the sheet tells them apart when a frame moves.
        m_viewports = {m_sheet->CreateViewport(m_view->GetElementId(), L"1", {100, 50, 0}, nullptr, true),
                       m_sheet->CreateViewport(m_view->GetElementId(), L"2", {400, 50, 0}, nullptr, true)};
        m_otherViewport = m_otherSheet->CreateViewport(m_view->GetElementId(), L"3", {100, 50, 0}, nullptr, true);
        // The input stays a member so that a test can change one field, or copy it, and create
        // another frame that is otherwise the same.
        m_input.Document = m_document.get();
        m_input.InstanceTypeId = m_type->GetElementId();
        m_input.AssociatedPlaneId = m_sheet->GetModelViewId();
        m_input.CategoryUid = qim::BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME;
        // The moving tests count their displacements from this point.
        m_input.Position = {820, 10, 0};
        m_input.LayoutId = SheetId(m_sheet);
        m_input.LayoutName = L"首层平面图";
        m_input.LayoutCode = L"JS-01";
        m_created = qim::DrawingLayoutFrame::Create(&m_input);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use
        // m_created without checking it again.
        ASSERT_NE(m_created, nullptr);
        // Kept apart from m_created so that tests which delete the frame data still reach the
        // instance.
        m_createdInstance = kest::ObjectCast<kest::IInstance>(m_created->GetOwnerElement());
        // Drops whatever the setup itself reported, so that a test compares only the warnings of
        // its own calls.
        ClearWarnings();
    }

    kest::IInstance* CreatedInstance() const { return m_createdInstance; }

    // The created frame as its instance's components see it.
    const kest::IElementViewSpecificShapeComponent* Shape() const {
        return CreatedInstance()->GetComponent<kest::IElementViewSpecificShapeComponent>();
    }

    // The fixture releases none of these pointers itself. They refer to objects in m_document and
    // must not be used for a document opened from a file.
    kest::IModelView* m_view = nullptr;
    std::vector<kest::IDrawingViewport*> m_viewports;
    kest::IDrawingViewport* m_otherViewport = nullptr;
    qim::DrawingLayoutFrameInput m_input;
    qim::DrawingLayoutFrame* m_created = nullptr;
    kest::IInstance* m_createdInstance = nullptr;
};

// The ids are compared as text, so the spaces around the dashes count. The property lists are
// compared whole and in order: an empty list means that the class registers no property, and
// adding one to a class needs a change here.
TEST(FrameBehaviourClasses, AreRegisteredUnderTheirNamesAndIds) {
    const struct {
        const kest::NdbClassSchema* schema;
        const char* name;
        const char* classId;
        std::vector<std::string> properties;
    } classes[] = {
        {qim::DrawingLayoutFrameViewSpecificShapeComponent::GetStaticClassSchema(),
         "DrawingLayoutFrameViewSpecificShapeComponent",
         "B6F7E11F - 9866 - 412F - 888F - 675A56875DBD",
         {}},
        {qim::DrawingLayoutFrameTransformationComponent::GetStaticClassSchema(),
         "DrawingLayoutFrameTransformationComponent",
         "00F50B19 - 482B - 488B - BAFE - 87E86EA09231",
         {}},
        {qim::DrawingLayoutFrameParameterCustomizedOverride::GetStaticClassSchema(),
         "DrawingLayoutFrameParameterCustomizedOverride",
         "E17D12BB - A770 - 4BDE - BC6C - 1B492EC764F9",
         {"ParameterUid"}},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.schema, nullptr);
        EXPECT_EQ(c.schema->GetClassName(), c.name);
        EXPECT_EQ(c.schema->GetClassId().GetText(), c.classId);
        std::vector<std::string> properties;
        for (const kest::NdbPropertySchema& p : c.schema->GetProperties()) properties.push_back(p.Name);
        EXPECT_EQ(properties, c.properties);
    }
}

// ---- creation ----------------------------------------------------------------------

TEST_F(FrameBehaviour, CreationMakesAFrameInstanceWithItsDataComponentsAndOverrides) {
    ASSERT_NE(m_created, nullptr);
    kest::IInstance* instance = CreatedInstance();
    ASSERT_NE(instance, nullptr);
    // The lookup from the instance must give back the very object that creation returned, not an
    // equal copy.
    EXPECT_EQ(qim::IDrawingLayoutFrame::Get(instance), m_created);
    const kest::IElementBasicInformation* info = instance->GetBasicInformation();
    // The instance gets this fixed name; the LayoutName of the input goes into the frame data,
    // checked below.
    EXPECT_EQ(info->GetName(), L"图框实例");
    EXPECT_EQ(info->GetTypeId(), m_type->GetElementId());
    EXPECT_EQ(info->GetCategoryUid(), qim::BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME);
    EXPECT_EQ(info->GetImplementationUid().GetName(), "DrawingLayoutFrame");
    EXPECT_EQ(info->GetImplementationUid().GetGuid(),
              kest::GuidUtils::FromString("{91cf098a-0f4f-4f71-6096-ad80315455dc}"));

    EXPECT_EQ(m_created->GetLayoutId(), SheetId(m_sheet));
    EXPECT_EQ(m_created->GetLayoutName(), L"首层平面图");
    EXPECT_EQ(m_created->GetLayoutCode(), L"JS-01");
    // The input sets no scale and no number, and the two come out differently: the scale as a
    // dash, the number as an empty text.
    EXPECT_EQ(m_created->GetLayoutScale(), L"-");
    EXPECT_EQ(
        m_created->GetNativeParameter(IdOf(GetParamDef_DrawingLayoutNumberBuiltInParameter()))->GetValueAsString(),
        L"");
    EXPECT_FALSE(m_created->GetIsInPreviewView());
    EXPECT_EQ(m_sheet->GetName(), L"建施-01") << "creation names the frame, not the sheet";

    const kest::IElementPosition* position = instance->GetElementPosition();
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->GetAssociatedPlaneId(), m_sheet->GetModelViewId());
    EXPECT_EQ(position->GetPoint(), Vector3d(820, 10, 0));
    // The input gives only a point, a plane and no directions, so the axes are the unit ones and
    // the offset is zero.
    EXPECT_EQ(position->GetDirectionX(), Vector3d::UnitX);
    EXPECT_EQ(position->GetDirectionY(), Vector3d::UnitY);
    EXPECT_EQ(position->GetOffset(), 0.0);

    // The component is fetched by its interface, which any implementation would satisfy; the cast
    // is what proves that the frame's own class was attached.
    EXPECT_NE(kest::ObjectCast<qim::DrawingLayoutFrameViewSpecificShapeComponent>(Shape()), nullptr);
    EXPECT_EQ(Shape()->GetOwnerElement(), instance);
    const auto* move = instance->GetComponent<kest::IElementTransformationComponent>();
    EXPECT_NE(kest::ObjectCast<qim::DrawingLayoutFrameTransformationComponent>(move), nullptr);
    EXPECT_EQ(move->GetOwnerElement(), instance);
    // The guids are collected in the order in which the parameters list their overrides and
    // compared as a sequence, so a changed order fails as well as a missing or an extra override.
    std::vector<kest::Guid> overridden;
    for (const kest::IParameterOverride* o : instance->GetElementParameters()->GetIndividualParameterOverrides()) {
        EXPECT_NE(kest::ObjectCast<qim::DrawingLayoutFrameParameterCustomizedOverride>(o), nullptr);
        overridden.push_back(o->GetUniIdentity().GetGuid());
    }
    EXPECT_EQ(overridden, (std::vector<kest::Guid>{
                              GetParamDef_DrawingLayoutScaleBuiltInParameter()->GetUid().GetGuid(),
                              GetParamDef_DrawingLayoutCodeBuiltInParameter()->GetUid().GetGuid(),
                              GetParamDef_DrawingLayoutNameBuiltInParameter()->GetUid().GetGuid(),
                              kest::GetParamDef_AssociatedPlaneBuiltInParameter()->GetUid().GetGuid(),
                              kest::GetParamDef_BottomOffsetBuiltInParameter()->GetUid().GetGuid(),
                          }));
}

TEST_F(FrameBehaviour, WithoutACategoryTheInstanceKeepsTheTypesCategoryAndTheHostsImplementation) {
    // An invalid category changes two things at once: the category falls back to that of the type,
    // and the implementation id becomes the general one of instances instead of the
    // DrawingLayoutFrame one seen in the test above.
    m_input.CategoryUid = kest::UniIdentity::InvalidUid;
    m_input.IsInPreviewView = true;
    qim::IDrawingLayoutFrame* frame = qim::IDrawingLayoutFrame::Create(&m_input);
    ASSERT_NE(frame, nullptr);
    // Creation through the interface returns the interface, so the cast is needed to reach the
    // owner element.
    const auto* data = kest::ObjectCast<qim::DrawingLayoutFrame>(frame);
    const kest::IElementBasicInformation* info = data->GetOwnerElement()->GetBasicInformation();
    EXPECT_EQ(info->GetImplementationUid(), kest::IInstance::GetImplementationUid());
    EXPECT_EQ(info->GetCategoryUid(), m_type->GetBasicInformation()->GetCategoryUid());
    EXPECT_TRUE(frame->GetIsInPreviewView());
    // The fallback is an accepted input, not an error, so nothing is reported.
    EXPECT_EQ(Warnings(), Messages());
}

TEST_F(FrameBehaviour, CreationFailsWithTheReasonAndMakesNothingBeforeTheInstance) {
    // Each bad input is a copy of the valid one with a single field spoiled, so the warning can
    // come only from that field.
    qim::DrawingLayoutFrameInput noDocument = m_input;
    noDocument.Document = nullptr;
    qim::DrawingLayoutFrameInput noType = m_input;
    noType.InstanceTypeId = kest::ElementId(987654);
    qim::DrawingLayoutFrameInput sheetAsType = m_input;
    // This id does lead to an element, but to one of the wrong kind; it is reported with the same
    // words as an id that leads nowhere.
    sheetAsType.InstanceTypeId = SheetId(m_sheet);
    const struct {
        const char* what;
        // Points at the locals above, or is null for the case without any input.
        const qim::DrawingLayoutFrameInput* input;
        const wchar_t* warning;
    } cases[] = {
        {"no input", nullptr, L"pInput为空"},
        {"no document", &noDocument, L"pDoc为空"},
        {"no element of the type id", &noType, L"pInstanceType为空"},
        {"an element that is no instance type", &sheetAsType, L"pInstanceType为空"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearWarnings();
        // Counted anew for each case, so that an element left behind by one case is not blamed on
        // the next.
        const size_t before = m_document->GetAllElements().size();
        EXPECT_EQ(qim::DrawingLayoutFrame::Create(c.input), nullptr);
        EXPECT_EQ(qim::IDrawingLayoutFrame::Create(c.input), nullptr);
        // Two equal messages, because both Create functions are called and each reports the fault
        // once.
        EXPECT_EQ(Warnings(), Messages(2, c.warning));
        EXPECT_EQ(m_document->GetAllElements().size(), before);
    }
}

// ---- where the frame shows ------------------------------------------------------------

TEST_F(FrameBehaviour, AFrameShowsInItsSheetsViewOrAsAPreviewInEveryView) {
    const kest::IModelView* own = m_sheet->GetModelView();
    const kest::IModelView* other = m_otherSheet->GetModelView();
    // The second frame differs from the first in this flag alone and names the same sheet, so a
    // difference in visibility below comes from the flag.
    m_input.IsInPreviewView = true;
    const qim::DrawingLayoutFrame* preview = qim::DrawingLayoutFrame::Create(&m_input);
    ASSERT_NE(preview, nullptr);
    const auto* previewShape = preview->GetOwnerElement()->GetComponent<kest::IElementViewSpecificShapeComponent>();
    const kest::IElementViewSpecificShapeComponent* shape = Shape();
    ASSERT_NE(shape, nullptr);
    ASSERT_NE(previewShape, nullptr);
    const struct {
        const char* what;
        const kest::IElementViewSpecificShapeComponent* shape;
        const kest::IModelView* view;
        bool visible;
    } cases[] = {
        {"in its sheet's view", shape, own, true},
        {"in another sheet's view", shape, other, false},
        {"in a model view", shape, m_view, false},
        {"a preview in another sheet's view", previewShape, other, true},
        {"a preview in a model view", previewShape, m_view, true},
    };
    for (const auto& c : cases) EXPECT_EQ(c.shape->IsVisibleInModelView(c.view), c.visible) << c.what;
    EXPECT_EQ(Warnings(), Messages());

    // After a move to the other sheet, the frame follows its sheet's view.
    m_created->SetModelViewId(other->GetElementId());
    // The component is the one attached at creation, and its answer has changed with the frame
    // data: it depends on the view the frame holds when asked, not on the one it was created with.
    EXPECT_TRUE(Shape()->IsVisibleInModelView(other));
    EXPECT_FALSE(Shape()->IsVisibleInModelView(own));
}

TEST_F(FrameBehaviour, AnInstanceWithoutFrameDataIsNotAFrame) {
    const kest::IModelView* own = m_sheet->GetModelView();
    // The frame data is stored on the instance under this key. Deleting it leaves the shape
    // component attached, but with no frame to ask, so even the view of its own sheet gets false.
    ASSERT_TRUE(CreatedInstance()->GetExternalDataComponent()->DeleteExternalData(L"QvEntityExternalDataId"));
    EXPECT_FALSE(Shape()->IsVisibleInModelView(own));
    EXPECT_EQ(Warnings(), Messages{L"pData为空"});

    ClearWarnings();
    EXPECT_FALSE(Shape()->IsVisibleInModelView(nullptr));
    // A component made directly has no owner until SetOwnerElement is called.
    qim::DrawingLayoutFrameViewSpecificShapeComponent unbound;
    EXPECT_FALSE(unbound.IsVisibleInModelView(own));
    unbound.SetOwnerElement(m_sheet->GetOwnerElement());
    EXPECT_FALSE(unbound.IsVisibleInModelView(own)) << "a sheet element is no instance";
    // One message for each of the three calls, in order: the null view, the component without
    // owner, and the owner that is no instance. The last two read the same, so the message does
    // not tell them apart.
    EXPECT_EQ(Warnings(), (Messages{L"参数 const IModelView* 为空指针", L"GetOwnerElement() 返回空指针",
                                    L"GetOwnerElement() 返回空指针"}));
}

TEST_F(FrameBehaviour, TheFrameDrawsACopyOfItsModelShapeInEveryViewItShowsIn) {
    const kest::IModelView* own = m_sheet->GetModelView();
    // Creation gives the frame no graphics, so at first there is nothing to copy: the result is
    // null and a warning says so.
    EXPECT_EQ(Shape()->CreateViewSpecificElementShape(own), nullptr);
    EXPECT_EQ(Warnings(), Messages{L"pGraphicsElementShape为空"});

    auto graphics = kest::IGraphicsElementShape::Create(0);
    auto line = kest::ILine3d::Create({0, 0, 0}, {180, 0, 0});
    graphics->AddChild(kest::IGraphicsCurve3d::Create(line.get()));
    // Taken before the move below empties the owning pointer, and used only to compare addresses.
    const kest::IGraphicsElementShape* held = graphics.get();
    CreatedInstance()->GetElementModelShape()->SetGraphicsElementShape(std::move(graphics));
    const kest::OwnerPtr<kest::IGraphicsElementShape> drawn = Shape()->CreateViewSpecificElementShape(own);
    ASSERT_NE(drawn, nullptr);
    // A different address shows that the caller receives a shape of its own, while the element
    // keeps the one it holds.
    EXPECT_NE(drawn.get(), held);
    EXPECT_EQ(drawn->GetChildren().size(), 1u);
    EXPECT_TRUE(Shape()->IsPickedByViewSpecificShape());

    ClearWarnings();
    qim::DrawingLayoutFrameViewSpecificShapeComponent unbound;
    EXPECT_EQ(Shape()->CreateViewSpecificElementShape(nullptr), nullptr);
    EXPECT_EQ(unbound.CreateViewSpecificElementShape(own), nullptr);
    EXPECT_EQ(Warnings(), (Messages{L"pModelView参数不能为空", L"GetOwnerElement() 返回空指针"}));
}

// ---- moving ------------------------------------------------------------------------------

TEST_F(FrameBehaviour, MovingTheFrameMovesEachViewportOfItsSheetByTheSameDisplacement) {
    qim::ViewportTitleType::Create(m_document.get(), L"视口标题类型");
    qim::ViewportTitleInput titleInput;
    titleInput.Document = m_document.get();
    // Ties the title to the first viewport, so its box shows whether things attached to a viewport
    // follow the frame too.
    titleInput.ViewportId = m_viewports[0]->GetOwnerElement()->GetElementId();
    titleInput.ModelView = m_sheet->GetModelView();
    qim::DrawingLayoutUtils::GetPresetParameters(m_document.get(), titleInput);
    qim::ViewportTitle* title = qim::ViewportTitle::Create(titleInput);
    ASSERT_NE(title, nullptr);
    m_document->Regenerate();
    // Read after regenerating, as the box is after the move, so that both come from a title in the
    // same state.
    const kest::Box3d titleBox = title->GetBoundingBox();
    const Vector3d first = m_viewports[0]->GetLeftDownPoint();
    const Vector3d second = m_viewports[1]->GetLeftDownPoint();
    const Vector3d other = m_otherViewport->GetLeftDownPoint();
    // The frame's own drawing, a rule along its bottom edge.
    auto drawing = kest::IGraphicsElementShape::Create(0);
    // The rule ends at the frame's position, (820, 10), and starts 130 to the left of it.
    drawing->AddChild(kest::IGraphicsCurve3d::Create(kest::ILine3d::Create({690, 10, 0}, {820, 10, 0}).get()));
    CreatedInstance()->GetElementModelShape()->SetGraphicsElementShape(std::move(drawing));
    ClearWarnings();

    // The two axes differ in sign and size, so swapped or dropped coordinates would show. Both
    // values are exact in binary, which lets the points be compared for equality: (820, 10)
    // becomes (785, 22.5), and the rule's left end (690, 10) becomes (655, 22.5).
    const Vector3d by(-35, 12.5, 0);
    EXPECT_TRUE(kest::MoveElement(CreatedInstance(), by));
    EXPECT_EQ(
        CreatedInstance()->GetElementModelShape()->GetGraphicsElementShape()->GetChildren()[0]->GetBox().GetMinPoint(),
        Vector3d(690, 10, 0) + by)
        << "the frame's drawing moves with it";
    EXPECT_EQ(m_viewports[0]->GetLeftDownPoint(), first + by);
    EXPECT_EQ(m_viewports[1]->GetLeftDownPoint(), second + by);
    EXPECT_EQ(m_otherViewport->GetLeftDownPoint(), other) << "another sheet's viewport stays";
    EXPECT_EQ(CreatedInstance()->GetElementPosition()->GetPoint(), Vector3d(820, 10, 0) + by);
    m_document->Regenerate();
    const kest::Box3d moved = title->GetBoundingBox();
    for (const auto& [got, want] : {std::pair(moved.GetMinPoint(), titleBox.GetMinPoint() + by),
                                    std::pair(moved.GetMaxPoint(), titleBox.GetMaxPoint() + by)}) {
        // The box is computed from the title's geometry, so a tolerance takes the place of exact
        // equality.
        EXPECT_NEAR(got.X(), want.X(), 1e-9);
        EXPECT_NEAR(got.Y(), want.Y(), 1e-9);
    }
    EXPECT_EQ(Warnings(), Messages());

    const auto* t = CreatedInstance()->GetComponent<kest::IElementTransformationComponent>();
    // The six answers are compared together, in the order of the calls: a frame can be rotated,
    // copied and moved and takes dependent elements along, but can be neither mirrored nor scaled.
    EXPECT_EQ((std::vector<bool>{t->CanBeRotated(), t->CanBeMirrored(), t->CanBeCopied(), t->IsMovedByTranslate(),
                                 t->MovesDependentElements(), t->CanBeScaled()}),
              (std::vector<bool>{true, false, true, true, true, false}));
}

TEST_F(FrameBehaviour, AMoveThatCannotReachTheSheetMovesTheFrameAloneAndSaysWhy) {
    const Vector3d first = m_viewports[0]->GetLeftDownPoint();
    const Vector3d second = m_viewports[1]->GetLeftDownPoint();
    // The frame keeps moving through most of this test, so later checks add up the displacements
    // from here.
    const Vector3d point = CreatedInstance()->GetElementPosition()->GetPoint();
    const Vector3d by(5, 5, 0);

    // A viewport without transformation component stays where it is, silently.
    m_viewports[1]->GetOwnerElement()->SetComponent<kest::IElementTransformationComponent>(nullptr);
    // A viewport that cannot move does not make the move fail: the other viewport and the frame
    // still go.
    EXPECT_TRUE(kest::MoveElement(CreatedInstance(), by));
    EXPECT_EQ(m_viewports[0]->GetLeftDownPoint(), first + by);
    EXPECT_EQ(m_viewports[1]->GetLeftDownPoint(), second);
    EXPECT_EQ(Warnings(), Messages());

    // A sheet without viewports: the frame alone.
    m_created->SetLayoutId(SheetId(m_otherSheet));
    // Deletes the only viewport of the other sheet, so that the sheet still exists but has nothing
    // to carry along.
    m_document->DeleteElement(m_otherViewport->GetOwnerElement()->GetElementId());
    EXPECT_TRUE(kest::MoveElement(CreatedInstance(), by));
    EXPECT_EQ(Warnings(), Messages());

    // A sheet that is gone: the frame moves, the move fails.
    m_created->SetLayoutId(kest::ElementId(987654));
    // False does not mean that nothing happened. The frame's own position changes although the
    // sheet is missing, so a caller cannot take a failed move as undone.
    EXPECT_FALSE(kest::MoveElement(CreatedInstance(), by));
    EXPECT_EQ(Warnings(), Messages{L"pLayoutGenericElement为空"});
    // Three moves so far, from (820, 10) to (835, 25). The first viewport has moved only once,
    // since the frame has not belonged to its sheet after the first move.
    EXPECT_EQ(CreatedInstance()->GetElementPosition()->GetPoint(), point + by + by + by);
    EXPECT_EQ(m_viewports[0]->GetLeftDownPoint(), first + by);

    // A sheet element that holds no sheet.
    ClearWarnings();
    // The id leads to a real element, but no sheet is found in it, which gives another warning
    // than a missing element does.
    m_created->SetLayoutId(kest::IGenericElement::Create(m_document.get(), L"空", kest::UniIdentity())->GetElementId());
    EXPECT_FALSE(kest::MoveElement(CreatedInstance(), by));
    EXPECT_EQ(Warnings(), Messages{L"pDrawingLayout为空"});

    // No frame data, or no instance: nothing moves.
    ClearWarnings();
    CreatedInstance()->GetExternalDataComponent()->DeleteExternalData(L"QvEntityExternalDataId");
    EXPECT_FALSE(kest::MoveElement(CreatedInstance(), by));
    qim::DrawingLayoutFrameTransformationComponent unbound;
    // The smallest context that Translate accepts. Its displacement is not zero, so the refusal
    // comes from the component having no owner and not from an empty move.
    struct Context final : kest::IElementMoveContext {
        const kest::IElement* GetMovedElement() const override { return nullptr; }
        Vector3d GetDisplacement() const override { return {1, 0, 0}; }
    };
    EXPECT_FALSE(unbound.Translate(Context()));
    EXPECT_EQ(Warnings(), (Messages{L"pData为空", L"pFrame为空", L"pInstance为空"}));
    // The fourth move, with the empty element as sheet, still shifted the frame, to (840, 30). The
    // fifth, without frame data, did not.
    EXPECT_EQ(CreatedInstance()->GetElementPosition()->GetPoint(), point + by + by + by + by);
}

// ---- save and open -------------------------------------------------------------------------

TEST_F(FrameBehaviour, SaveAndOpenKeepTheCreatedFrameItsComponentsAndOverrides) {
    // The opened document holds its own objects, so the instance has to be found again by its id.
    const kest::ElementId instanceId = CreatedInstance()->GetElementId();
    // The process id in the name keeps test runs at the same time from writing to one file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qim-frame-behaviour-" + std::to_string(::getpid()) + ".qdoc"))
            .string();
    const kest::DocumentFileResult saved = kest::DocumentFile::Save(m_document.get(), path);
    ASSERT_TRUE(saved.Succeeded) << kest::ToUtf8(saved.Error);
    kest::DocumentFileResult opened = kest::DocumentFile::Open(path);
    // Removed before the result is checked, so a failed open does not leave the file behind; the
    // checks below use only the opened document.
    std::filesystem::remove(path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);

    auto* instance = kest::ObjectCast<kest::IInstance>(opened.Document->GetElement(instanceId));
    ASSERT_NE(instance, nullptr);
    const qim::IDrawingLayoutFrame* frame = qim::IDrawingLayoutFrame::Get(instance);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetLayoutName(), L"首层平面图");
    const auto* shape = instance->GetComponent<kest::IElementViewSpecificShapeComponent>();
    // The cast shows that the frame's own classes were restored, not just some component behind
    // the same interface.
    ASSERT_NE(kest::ObjectCast<qim::DrawingLayoutFrameViewSpecificShapeComponent>(shape), nullptr);
    // The owner has to be set again on opening; without it the component would refuse every view,
    // as the unbound one does above.
    EXPECT_EQ(shape->GetOwnerElement(), instance);
    const auto* move = instance->GetComponent<kest::IElementTransformationComponent>();
    ASSERT_NE(kest::ObjectCast<qim::DrawingLayoutFrameTransformationComponent>(move), nullptr);
    EXPECT_EQ(move->GetOwnerElement(), instance);
    const kest::IParameterOverride* scale = instance->GetElementParameters()->GetIndividualParameterOverride(
        GetParamDef_DrawingLayoutScaleBuiltInParameter()->GetUid());
    ASSERT_NE(kest::ObjectCast<qim::DrawingLayoutFrameParameterCustomizedOverride>(scale), nullptr);
    // ParameterUid is the only property this class registers, so an answer such as this one has to
    // come from the restored class.
    EXPECT_FALSE(scale->IsModifiable());
    // The same five overrides that creation adds, with none lost or doubled by the round trip.
    EXPECT_EQ(instance->GetElementParameters()->GetIndividualParameterOverrides().size(), 5u);
    const kest::IElementPosition* position = instance->GetElementPosition();
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->GetPoint(), Vector3d(820, 10, 0));
    // Comparing with an id from the first document works because saving and opening keep element
    // ids.
    EXPECT_EQ(position->GetAssociatedPlaneId(), m_sheet->GetModelViewId());

    // The opened frame still shows in its sheet's view and moves its viewports.
    auto* sheets = kest::IDrawingLayoutManager::Get(opened.Document.get(), nullptr);
    // The sheet is found by the name it had before, as creating the frame did not rename it.
    const kest::IDrawingLayout* sheet = sheets->GetDrawingLayout(L"建施-01");
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(shape->IsVisibleInModelView(sheet->GetModelView()));
    const Vector3d before = sheet->GetViewports().front()->GetLeftDownPoint();
    // Shows that the opened frame, its sheet and the viewports are linked again, not merely that
    // their values were read back.
    EXPECT_TRUE(kest::MoveElement(instance, {1, 2, 0}));
    EXPECT_EQ(sheet->GetViewports().front()->GetLeftDownPoint(), before + Vector3d(1, 2, 0));
}

}  // namespace
