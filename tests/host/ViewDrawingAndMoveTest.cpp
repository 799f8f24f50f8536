/*
 * Checks three host features against small fakes: which shapes a model view shows, how a move
 * reaches an element, and what a shape handle keeps. The drawing test puts elements into one
 * document, attaches view-specific shape components to some, and reads each view back both as a
 * collected list and through a visitor, which must agree. The move test attaches a recording
 * component and compares what it received with what was asked. The handle test creates a handle
 * over a master element and reads its state back. The elements live in the fixture's document, so
 * the tests work with raw pointers to them.
 */
#include <gtest/gtest.h>

#include "Fakes.h"
#include "TestSupport.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementShapeHandle.h"
#include "kest/ElementStatus.h"
#include "kest/ElementTransformation.h"
#include "kest/ElementViewSpecificShape.h"
#include "kest/GenericElement.h"
#include "kest/GraphicsNode.h"
#include "kest/ModelView.h"
#include "kest/ViewGraphics.h"

namespace {

using qimtest::FakeComponent;

// Visible in one view; its shape there is an empty shape on `layer` (or none).
class OneViewShape final : public FakeComponent<kest::IElementViewSpecificShapeComponent> {
public:
    // With givesShape false the component still claims to be visible in its view but hands back no
    // shape. This lets a test tell "visible with nothing to draw" from "not visible".
    OneViewShape(kest::ElementId view, int layer, bool givesShape)
        : m_view(view), m_layer(layer), m_gives(givesShape) {}
    bool IsVisibleInModelView(const kest::IModelView* view) const override {
        // A null view counts as not visible, and testing it first keeps the id comparison from
        // dereferencing it.
        return view && view->GetElementId() == m_view;
    }
    kest::OwnerPtr<kest::IGraphicsElementShape> CreateViewSpecificElementShape(const kest::IModelView*) const override {
        return m_gives ? kest::IGraphicsElementShape::Create(m_layer) : nullptr;
    }
    bool IsPickedByViewSpecificShape() const override { return false; }
    void OnViewSpecificShapeInvalidated() override {}

private:
    kest::ElementId m_view;
    int m_layer;
    bool m_gives;
};

class ViewDrawing : public qimtest::DocumentTest {
protected:
    // Layers from 0 upwards give the element a model shape on that layer. A negative one, such as
    // the -1 used below, leaves the model shape without graphics.
    kest::IElement* AddElement(int modelShapeLayer) {
        kest::IElement* element = kest::IGenericElement::Create(m_document.get(), L"元素", kest::UniIdentity());
        if (modelShapeLayer >= 0)
            element->GetElementModelShape()->SetGraphicsElementShape(
                kest::IGraphicsElementShape::Create(modelShapeLayer));
        return element;
    }
    // (element id, render layer, view-specific) of what the view shows.
    static std::vector<std::tuple<int64_t, int, bool>> Shown(const kest::IModelView* view) {
        // Rows keep the order in which the view delivers them, and the tests compare whole
        // vectors, so a changed drawing order fails as surely as a missing shape.
        std::vector<std::tuple<int64_t, int, bool>> shown;
        for (const kest::ViewElementGraphics& g : kest::CollectViewGraphics(view))
            shown.emplace_back(g.Element.AsInt64(), g.Shape->GetRenderLayer(), g.IsViewSpecific);
        return shown;
    }
    // The same as visited, with whether each model shape was the element's own rather than a copy.
    static std::vector<std::tuple<int64_t, int, bool>> Visited(const kest::IModelView* view, bool& borrowed) {
        std::vector<std::tuple<int64_t, int, bool>> shown;
        // Starts true and can only fall to false, so one copied model shape is enough to clear it.
        // A visit that meets no model shape leaves it true.
        borrowed = true;
        kest::VisitViewGraphics(
            view, [&](const kest::IElement& element, const kest::IGraphicsElementShape& shape, bool specific) {
                shown.emplace_back(element.GetElementId().AsInt64(), shape.GetRenderLayer(), specific);
                // View-specific shapes are left out of the check because the component creates
                // them on request. For model shapes the addresses are compared, as an equal copy
                // would have the same layer and go unnoticed.
                if (!specific)
                    borrowed = borrowed && &shape == element.GetElementModelShape()->GetGraphicsElementShape();
            });
        return shown;
    }
};

TEST_F(ViewDrawing, AViewSpecificShapeReplacesTheModelShapeOnlyWhereItIsVisible) {
    // Two views of the same type and scale, so a difference in what they show comes from the
    // components, which are tied to view a by its id.
    kest::IModelView* a = kest::IModelView::Create(m_document.get(), L"甲", L"PlanViewType", 0.01);
    kest::IModelView* b = kest::IModelView::Create(m_document.get(), L"乙", L"PlanViewType", 0.01);
    kest::IElement* plain = AddElement(1);
    AddElement(-1);  // without graphics: shown nowhere
    kest::IElement* specific = AddElement(2);
    specific->SetComponent<kest::IElementViewSpecificShapeComponent>(
        kest::OwnerPtr<kest::IElementViewSpecificShapeComponent>(new OneViewShape(a->GetElementId(), 7, true)));
    // Visible in view a but without a shape there. It is missing from the rows of both views, so
    // neither a null shape nor invisibility falls back to the model shape on layer 3.
    kest::IElement* blank = AddElement(3);
    blank->SetComponent<kest::IElementViewSpecificShapeComponent>(
        kest::OwnerPtr<kest::IElementViewSpecificShapeComponent>(new OneViewShape(a->GetElementId(), 8, false)));

    using Row = std::tuple<int64_t, int, bool>;
    // In view a the second element appears on layer 7 from its component, not on layer 2 from its
    // model shape.
    EXPECT_EQ(Shown(a), (std::vector<Row>{{plain->GetElementId().AsInt64(), 1, false},
                                          {specific->GetElementId().AsInt64(), 7, true}}));
    // In view b the component answers "not visible", and the element's model shape on layer 2 is
    // not shown in its place, which leaves the plain element alone.
    EXPECT_EQ(Shown(b), (std::vector<Row>{{plain->GetElementId().AsInt64(), 1, false}}));
    for (const kest::IModelView* view : {a, b}) {
        // Visited() overwrites this through its reference parameter, so it has to run before the
        // check that reads the flag.
        bool borrowed = false;
        EXPECT_EQ(Visited(view, borrowed), Shown(view));
        EXPECT_TRUE(borrowed);
    }
    // The status wins over the component: OneViewShape still reports the element visible in view
    // a, yet its row disappears.
    specific->GetComponent<kest::IElementStatus>()->SetIsVisible(false);
    EXPECT_EQ(Shown(a), (std::vector<Row>{{plain->GetElementId().AsInt64(), 1, false}})) << "hidden";
    EXPECT_TRUE(Shown(nullptr).empty());
    // The model shape itself stays with the element.
    EXPECT_NE(plain->GetElementModelShape()->GetGraphicsElementShape(), nullptr);
}

// Keeps what it was asked to move by.
class RecordingTransformation final : public FakeComponent<kest::IElementTransformationComponent> {
public:
    // Stores the arguments before answering, so a test can check them whatever Answer is set to.
    // Moved is a plain pointer that owns nothing.
    bool Translate(const kest::IElementMoveContext& context) override {
        Moved = context.GetMovedElement();
        Displacement = context.GetDisplacement();
        return Answer;
    }
    bool CanBeRotated() const override { return false; }
    bool CanBeMirrored() const override { return false; }
    bool CanBeCopied() const override { return false; }
    bool IsMovedByTranslate() const override { return true; }
    bool MovesDependentElements() const override { return false; }
    bool CanBeScaled() const override { return false; }

    const kest::IElement* Moved = nullptr;
    kest::Vector3d Displacement;
    bool Answer = true;
};

TEST_F(ViewDrawing, MovingAnElementHandsItsTransformationComponentTheMove) {
    kest::IElement* element = AddElement(-1);
    EXPECT_FALSE(kest::MoveElement(element, {1, 2, 3})) << "no transformation component";
    // The OwnerPtr below takes ownership. The raw pointer is kept to read the recorded move and to
    // change Answer while the element holds the component.
    auto* t = new RecordingTransformation();
    element->SetComponent<kest::IElementTransformationComponent>(
        kest::OwnerPtr<kest::IElementTransformationComponent>(t));
    EXPECT_TRUE(kest::MoveElement(element, {1, 2, 3}));
    EXPECT_EQ(t->Moved, element);
    EXPECT_EQ(t->Displacement, kest::Vector3d(1, 2, 3));
    // MoveElement passes the component's answer on: the same call form returned true above and
    // returns false once Translate refuses.
    t->Answer = false;
    EXPECT_FALSE(kest::MoveElement(element, {0, 1, 0}));
    EXPECT_FALSE(kest::MoveElement(nullptr, {0, 1, 0}));
}

// Minimal behaviour for creating a handle: it stores the handle id it is given and otherwise
// returns fixed answers or does nothing.
class CountingBehavior final : public kest::IElementShapeHandleBehavior {
public:
    const char* ObjectKind() const override { return ClassType(); }
    kest::Guid GetClassGuid() const override { return kest::GuidUtils::GetInvalid(); }
    const kest::ISerializationBehavior* GetSerializationBehavior() const override { return nullptr; }
    const kest::ICloneBehavior* GetCloneBehavior() const override { return nullptr; }
    kest::IDocument* GetDocument() const override { return nullptr; }
    kest::ElementId GetElementShapeHandleId() const override { return m_id; }
    bool SetElementShapeHandleId(const kest::ElementId& id) override {
        m_id = id;
        return true;
    }
    kest::ElementId GetModelViewId() const override { return kest::ElementId::InvalidID; }
    bool Translate(const kest::IElementMoveContext&) override { return true; }
    void GetCalculators(kest::ICalculatorCollection*) const override {}
    void ReportParents(kest::IElementParentReporter&) const override {}
    void UpdatePosition() override {}
    void UpdatePositionIndexInMasterElement() override {}
    void GetNearestPoint(kest::Vector3d&) const override {}
    kest::OwnerPtr<kest::IGraphicsElementShape> CreateGrahicsElementShapeInModelView(const kest::IModelView*) override {
        return nullptr;
    }
    bool FinishEditing() override { return false; }
    bool GetHandleCommandString(const kest::IObject*, std::wstring&, kest::CommandParameters&) const override {
        return false;
    }

private:
    kest::ElementId m_id;
};

TEST_F(ViewDrawing, AShapeHandleKeepsItsMasterPositionAndBehaviour) {
    // Creation needs both a behaviour and a document. With either one null it returns null instead
    // of a handle.
    EXPECT_EQ(kest::IElementShapeHandle::Create(m_document.get(), kest::ElementId(1), nullptr), nullptr);
    EXPECT_EQ(
        kest::IElementShapeHandle::Create(nullptr, kest::ElementId(1),
                                          kest::OwnerPtr<kest::IElementShapeHandleBehavior>(new CountingBehavior())),
        nullptr);
    kest::IElement* master = AddElement(-1);
    kest::IElementShapeHandle* handle =
        kest::IElementShapeHandle::Create(m_document.get(), master->GetElementId(),
                                          kest::OwnerPtr<kest::IElementShapeHandleBehavior>(new CountingBehavior()));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(m_document->GetElement(handle->GetElementId()), handle);
    EXPECT_EQ(handle->GetMasterElementId(), master->GetElementId());
    EXPECT_EQ(handle->GetBehavior()->GetElementShapeHandleId(), handle->GetElementId())
        << "the host tells the behaviour";
    // Creating the handle may have left change records of its own. Clearing them first means the
    // record counted below comes from SetPosition.
    m_document->ClearChangeRecords();
    handle->SetPosition({3, 4, 0});
    EXPECT_EQ(handle->GetPosition(), kest::Vector3d(3, 4, 0));
    EXPECT_EQ(m_document->GetChangedElementIds().count(handle->GetElementId()), 1u);

    kest::CommandParameters parameters;
    parameters.Set(L"句柄", L"1");
    EXPECT_EQ(parameters.Get(L"句柄"), L"1");
    EXPECT_EQ(parameters.Get(L"没有"), L"");
}

}  // namespace
