/*
 * Checks the graphics a viewport title produces: which child nodes, in which order, where and in
 * which style, and which warnings appear when nothing can be drawn. Most tests go through Draw,
 * which sets the style on the type and the box on the title before asking the title for its shape.
 * Children are then read by index, so their order is part of what is tested. Warnings are compared
 * as whole lists, so an extra one fails a test too.
 */
#include "QimDrawingLayoutUtils.h"
#include "TitleFixture.h"
#include "kest/Curve3d.h"
#include "kest/GraphicsStyle.h"
#include "kest/GraphicsText.h"

namespace {

using kest::Box3d;
using kest::GraphicsNodeType;
using kest::Vector3d;
using qim::DrawingLayoutUtils;
using qim::ViewportTitleStyle;
using titletest::ExpectBox;
using titletest::Measured;
using Texts = std::vector<std::wstring>;

class TitleGraphics : public titletest::TitleTest {
protected:
    void SetUp() override {
        TitleTest::SetUp();
        // The gap between the two rule lines, seen below as 42.0 - 40.5.
        m_type->SetDistanceBetweenLineLine(1.5);
        // Only the name is given. The ratio is not set here; the tests expect 1:100, which matches
        // the view's scale of 0.01.
        m_title->SetName(L"一层平面图");
    }
    // Changes the shared type and title, so a later call in the same test replaces the style and
    // box of an earlier one. The caller owns the returned shape, which may be null.
    kest::OwnerPtr<kest::IGraphicsElementShape> Draw(ViewportTitleStyle style, const Box3d& box) {
        m_type->SetStyleType(style);
        m_title->SetBoundingBox__(box);
        return m_title->CreateTitleGrep();
    }
    // Looks at direct children only: a nested shape counts as one ElementShape, whatever it holds.
    static std::vector<GraphicsNodeType> Types(const kest::IGraphicsElementShape& shape) {
        std::vector<GraphicsNodeType> types;
        for (const kest::IGraphicsNode* child : shape.GetChildren()) types.push_back(child->GetType());
        return types;
    }
    // Relies on a default Box3d adding nothing to the merge; otherwise the origin would be drawn
    // into the result.
    static Box3d UnionOfChildren(const kest::IGraphicsElementShape& shape) {
        Box3d box;
        for (const kest::IGraphicsNode* child : shape.GetChildren()) box.MergeBox(child->GetBox());
        return box;
    }
};

TEST_F(TitleGraphics, Style1RuleLinesUnderTheNameAndTheRatioBesideIt) {
    auto shape = Draw(ViewportTitleStyle::Style1, Box3d::Create({100, 39, 0}, {146, 49, 0}));
    // ASSERT and not EXPECT, because the shape is dereferenced from here on.
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(Types(*shape), (std::vector<GraphicsNodeType>{GraphicsNodeType::Curve3d, GraphicsNodeType::Curve3d,
                                                            GraphicsNodeType::RichText, GraphicsNodeType::RichText}));
    const auto children = shape->GetChildren();
    // The lower line is the first child and the upper one the second, which the style checks below
    // also depend on.
    const auto* lower = kest::ObjectCast<kest::IGraphicsCurve3d>(children[0]);
    const auto* upper = kest::ObjectCast<kest::IGraphicsCurve3d>(children[1]);
    // The text begins 1 inside the box's left edge of 100, and its end depends on the measured
    // width.
    const double nameEnd = 101 + Measured(L"一层平面图", 5.0);
    // With the box's bottom at 39, the lower line lies 1.5 above it at 40.5 and the upper one
    // another 1.5 higher at 42.0.
    ExpectBox(lower->GetBox(), {101, 40.5, 0}, {nameEnd, 40.5, 0});
    ExpectBox(upper->GetBox(), {101, 42.0, 0}, {nameEnd, 42.0, 0});
    EXPECT_EQ(lower->GetGraphicsStyleId(), m_title->GetStyleDownLineElementId());
    EXPECT_EQ(upper->GetGraphicsStyleId(), m_title->GetStyleUpLineElementId());

    // The name stands on the upper line, the ratio half a name size to its right.
    ExpectBox(children[2]->GetBox(), {101, 42, 0}, {nameEnd, 47, 0});
    const double ratioEnd = nameEnd + 2.5 + Measured(L"1:100", 2.5);
    // Half the name size of 5.0 is the gap of 2.5. The ratio runs from 42.5 to 45, its own size of
    // 2.5, and so starts 0.5 above the upper line.
    ExpectBox(children[3]->GetBox(), {nameEnd + 2.5, 42.5, 0}, {ratioEnd, 45, 0});
    EXPECT_EQ(kest::ObjectCast<kest::IGraphicsRichText>(children[3])->GetText(), L"1:100");
    // The ids belong to the texts, not to their positions: Style3 expects the same two although
    // its tag moves both texts one place on.
    EXPECT_EQ(children[2]->GetId(), kest::GraphicsNodeId(10000));
    EXPECT_EQ(children[3]->GetId(), kest::GraphicsNodeId(10001));

    EXPECT_EQ(shape->GetRenderLayer(), 0);
    EXPECT_FALSE(shape->IsClippable());
    EXPECT_EQ(shape->GetGraphicsStyleId(),
              kest::IGraphicsStyleManager::Get(m_document.get())->GetGraphicsStyleIdByName(L"qimViewportTitle"));
    EXPECT_EQ(shape->GetBox(), UnionOfChildren(*shape));
    // The equality above would also hold if every child were misplaced, so the box is checked
    // against numbers as well: the lower line gives the bottom, the name the top and the ratio the
    // right edge.
    ExpectBox(shape->GetBox(), {101, 40.5, 0}, {ratioEnd, 47, 0});
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(TitleGraphics, Style3PutsTheTagBeforeTheName) {
    m_type->SetIndexCharSize(4.0);
    m_type->SetDistanceBetweenNameLine(2.0);
    auto shape = Draw(ViewportTitleStyle::Style3, Box3d::Create({0, 0, 0}, {60, 12, 0}));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(Types(*shape), (std::vector<GraphicsNodeType>{GraphicsNodeType::ElementShape, GraphicsNodeType::Curve3d,
                                                            GraphicsNodeType::Curve3d, GraphicsNodeType::RichText,
                                                            GraphicsNodeType::RichText}));
    const auto* tag = kest::ObjectCast<kest::IGraphicsElementShape>(shape->GetChildren()[0]);
    const auto parts = tag->GetChildren();
    ASSERT_EQ(parts.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        // Casting the address of the curve makes a wrong type give null, which the ASSERT reports;
        // casting the reference would throw.
        const auto* arc =
            dynamic_cast<const kest::IArc3d*>(&kest::ObjectCast<kest::IGraphicsCurve3d>(parts[i])->GetCurve());
        ASSERT_NE(arc, nullptr);
        // Two arcs with the same centre and radius make up the circle; their angles are not
        // checked.
        EXPECT_EQ(arc->GetCenter(), Vector3d(4.0, 5.0, 0));
        EXPECT_EQ(arc->GetRadius(), 3.0);
        EXPECT_EQ(parts[i]->GetGraphicsStyleId(), m_title->GetStyleDownLineElementId());
        EXPECT_FALSE(parts[i]->IsSnappable());
    }
    // The number: as high as the type's index size, centred on the circle,
    // drawn with the host's settings 0 and 4, and offering no snap.
    const auto* number = kest::ObjectCast<kest::IGraphicsText>(parts[2]);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->GetContent(), L"1");
    EXPECT_EQ(number->GetHeight(), 4.0f);
    EXPECT_EQ(number->GetPosition(), Vector3d(4.0, 5.0, 0));
    EXPECT_EQ(number->GetAnchor(), kest::AnchorAlignmentType(3));
    EXPECT_EQ(number->GetFontFlags(), 0);
    EXPECT_EQ(number->GetDrawPriority(), 4);
    EXPECT_FALSE(number->IsSnappable());
    // Centre (4, 5) with radius 3 gives 1 to 7 across and 2 to 8 up, so the number must not reach
    // beyond the circle.
    ExpectBox(tag->GetBox(), {1, 2, 0}, {7, 8, 0});

    // The name starts 2.0 after the 6.0 wide tag; the rule lines span it.
    EXPECT_DOUBLE_EQ(shape->GetChildren()[3]->GetBox().GetMinPoint().X(), 8.0);
    EXPECT_DOUBLE_EQ(shape->GetChildren()[1]->GetBox().GetMinPoint().X(), 8.0);
    EXPECT_EQ(shape->GetChildren()[3]->GetId(), kest::GraphicsNodeId(10000));
    EXPECT_EQ(shape->GetChildren()[4]->GetId(), kest::GraphicsNodeId(10001));
    EXPECT_EQ(shape->GetBox(), UnionOfChildren(*shape));
}

TEST_F(TitleGraphics, StylesWithoutLayoutDrawNothing) {
    // The second value is made by a cast, to cover a number as well as a named style.
    for (ViewportTitleStyle style : {ViewportTitleStyle::Style2, ViewportTitleStyle(3)}) {
        // Without this the second pass would also see the first pass's warning.
        ClearWarnings();
        EXPECT_EQ(Draw(style, Box3d::Create({0, 0, 0}, {1, 1, 0})), nullptr);
        EXPECT_EQ(Warnings(), (Texts{L"改样式暂未实现"}));
    }
}

TEST_F(TitleGraphics, AMissingGraphicsStyleManagerDiscardsTheShape) {
    // Removed only now, after SetUp has looked up the line styles for the title.
    qimtest::RemoveGraphicsStyleManager(m_document.get());
    EXPECT_EQ(Draw(ViewportTitleStyle::Style1, Box3d::Create({0, 0, 0}, {1, 1, 0})), nullptr);
    EXPECT_EQ(Warnings(), (Texts{L"pGraphicsStyleManager为空"}));
    ClearWarnings();
    EXPECT_EQ(Draw(ViewportTitleStyle::Style3, Box3d::Create({0, 0, 0}, {1, 1, 0})), nullptr);
    // Style3 is expected to warn twice where Style1 warns once, so the lists cannot be shared
    // between the two.
    EXPECT_EQ(Warnings(), (Texts{L"pGraphicsStyleManager为空", L"pGraphicsStyleManager为空"}));
}

TEST_F(TitleGraphics, ATitleWithoutSheetHasNoGraphics) {
    // Belongs to no element and has been given neither viewport nor sheet view.
    qim::ViewportTitle loose;
    const Box3d box = Box3d::Create({0, 0, 0}, {1, 1, 0});
    EXPECT_EQ(DrawingLayoutUtils::CreateTitleGrepStyle1(m_document.get(), box, L"n", L"1:1", &loose), nullptr);
    EXPECT_EQ(DrawingLayoutUtils::CreateTitleGrepStyle3(m_document.get(), box, L"n", L"1:1", nullptr), nullptr);
    // Nothing is cleared between the two calls, so this one list holds the warnings of both, in
    // call order.
    EXPECT_EQ(Warnings(), (Texts{L"pDoc为空", L"pDrawingLayout为空", L"pDrawingLayout为空"}));
}

}  // namespace
