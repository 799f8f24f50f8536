// Moving graphics: every node kind moves by the offset, and a placed
// element's graphics move with its position.
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "kest/Curve3d.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementPosition.h"
#include "kest/GenericElement.h"
#include "kest/GraphicsNode.h"
#include "kest/GraphicsText.h"

namespace {

using kest::Vector3d;

// Builds the tree that both tests move: an outer shape holding a line, an arc, a text, a rich text
// and a nested shape with a line of its own, which makes seven nodes. The caller owns the result.
// The document is passed on to the rich text only. A new node kind belongs here, or its
// translation goes unchecked.
kest::OwnerPtr<kest::IGraphicsElementShape> EveryNodeKind(kest::IDocument* document) {
    auto shape = kest::IGraphicsElementShape::Create(0);
    shape->SetBox(kest::Box3d::Create({0, 0, 0}, {40, 20, 0}));
    shape->AddChild(kest::IGraphicsCurve3d::Create(kest::ILine3d::Create({1, 2, 0}, {11, 2, 0}).get()));
    shape->AddChild(kest::IGraphicsCurve3d::Create(
        kest::IArc3d::Create({20, 10, 0}, Vector3d::UnitX, Vector3d::UnitY, 5, 0, 1.5, true).get()));
    shape->AddChild(kest::IGraphicsText::Create(L"黑体", {3, 15, 0}, Vector3d::UnitX, Vector3d::UnitZ, 3.5F, L"图号",
                                                kest::AnchorAlignmentType::LeftMiddle, 1.0F));
    shape->AddChild(kest::IGraphicsRichText::Create(document, L"1:100", {30, 5, 0}, 1.0, 1.0, false, false));
    // The nested shape puts its line two levels down, so a translation that stopped at the direct
    // children would leave that line behind and fail the comparison.
    auto inner = kest::IGraphicsElementShape::Create(0);
    inner->SetBox(kest::Box3d::Create({5, 5, 0}, {6, 6, 0}));
    inner->AddChild(kest::IGraphicsCurve3d::Create(kest::ILine3d::Create({5, 5, 0}, {6, 6, 0}).get()));
    shape->AddChild(std::move(inner));
    return shape;
}

// The boxes of the node and of everything below it, depth first.
void Boxes(const kest::IGraphicsNode& node, std::vector<kest::Box3d>& boxes) {
    // The node's own box goes in before those of its children, so two walks over an unchanged tree
    // put the same node at the same index. ExpectMovedBy relies on this to pair the boxes.
    boxes.push_back(node.GetBox());
    // For a node that is no element shape the cast gives null, and the recursion ends there.
    if (const auto* shape = kest::ObjectCast<kest::IGraphicsElementShape>(&node))
        for (const kest::IGraphicsNode* child : shape->GetChildren()) Boxes(*child, boxes);
}

// Compares two walks made by Boxes, before and after a move, index by index.
void ExpectMovedBy(const std::vector<kest::Box3d>& before, const std::vector<kest::Box3d>& after,
                   const Vector3d& offset) {
    // A failed ASSERT leaves this helper only, not the calling test. It must come first because
    // the loop indexes both lists by the size of the first.
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        // Both corners are compared, so a box that was stretched instead of moved fails as well.
        // The pairs hold copies of the points, which keeps the computed sums alive through the
        // loop body.
        for (const auto& [got, want] : {std::pair(after[i].GetMinPoint(), before[i].GetMinPoint() + offset),
                                        std::pair(after[i].GetMaxPoint(), before[i].GetMaxPoint() + offset)}) {
            // The tolerance allows for rounding in the coordinate sums, and the index in the
            // message tells which node of the depth-first walk went wrong.
            EXPECT_NEAR(got.X(), want.X(), 1e-9) << "node " << i;
            EXPECT_NEAR(got.Y(), want.Y(), 1e-9) << "node " << i;
        }
    }
}

using GraphicsTranslate = qimtest::DocumentTest;

TEST_F(GraphicsTranslate, EveryNodeKindAndEveryNestedNodeMovesByTheOffset) {
    auto shape = EveryNodeKind(m_document.get());
    std::vector<kest::Box3d> before, after;
    // The boxes must be copied out before the move, because Translate changes the tree in place.
    Boxes(*shape, before);
    // The two components differ in size and sign, so swapped axes or a lost sign would show. The
    // inner line from (5, 5) to (6, 6) should end up between (8, 1) and (9, 2).
    const Vector3d offset(3, -4, 0);
    shape->Translate(offset);
    Boxes(*shape, after);
    ExpectMovedBy(before, after, offset);
}

TEST_F(GraphicsTranslate, APlacedElementsGraphicsMoveWithItsPosition) {
    kest::IElement* element = kest::IGenericElement::Create(m_document.get(), L"块", kest::UniIdentity::InvalidUid);
    ASSERT_NE(element, nullptr);
    // The element needs a position behaviour before GetElementPosition can be used below. This one
    // starts at the point (40, 0, 0).
    ASSERT_TRUE(kest::IElementPosition::CreatePoint2dOnSingleAssociatedPlanePositionBehavior(
        element, kest::ElementId::InvalidID, {40, 0, 0}, Vector3d::UnitX, Vector3d::UnitY, 0.0));
    kest::IElementModelShape* modelShape = element->GetElementModelShape();
    ASSERT_NE(modelShape, nullptr);
    modelShape->SetGraphicsElementShape(EveryNodeKind(m_document.get()));
    std::vector<kest::Box3d> before, after;
    Boxes(*modelShape->GetGraphicsElementShape(), before);

    const Vector3d by(-10, 25, 0);
    element->GetElementPosition()->Translate(by);
    // The point goes from (40, 0, 0) to (30, 25, 0), and the graphics are expected to follow by
    // the same offset without a call of their own.
    EXPECT_EQ(element->GetElementPosition()->GetPoint(), Vector3d(40, 0, 0) + by);
    Boxes(*modelShape->GetGraphicsElementShape(), after);
    ExpectMovedBy(before, after, by);

    // Without graphics only the point moves.
    modelShape->SetGraphicsElementShape(nullptr);
    element->GetElementPosition()->Translate(by);
    // The second move takes the point on from (30, 25, 0) to (20, 50, 0), with no graphics there
    // to follow.
    EXPECT_EQ(element->GetElementPosition()->GetPoint(), Vector3d(40, 0, 0) + by + by);
    EXPECT_EQ(Warnings(), std::vector<std::wstring>());
}

}  // namespace
