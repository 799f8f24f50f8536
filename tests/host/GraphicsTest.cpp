/*
 * Tests the boxes of arcs and texts, the measuring of text, the styles a document holds and the
 * children of a graphics shape. Expected text boxes are built from TextMetric, so they hold with
 * whichever font is found. The style tests use a fixture document in which styles are elements
 * with ids, and follow a text style's values into a rich text. Managers are also removed, to see
 * that lookups then come back empty.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "kest/Curve3d.h"
#include "kest/GraphicsStyle.h"
#include "kest/GraphicsText.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "qim/GraphicsStyleLibrary.h"
#include "qim/RichTextUtils.h"
#include "qim/TextStyle.h"

namespace {

using kest::Box3d;
using kest::Vector3d;

// Corners are compared with a tolerance, since arc ends come from floating-point angles. A failure
// prints the x and y of the actual corner.
void ExpectBox(const Box3d& box, const Vector3d& min, const Vector3d& max) {
    EXPECT_TRUE(box.GetMinPoint().IsAlmostEqual(min)) << box.GetMinPoint().X() << "," << box.GetMinPoint().Y();
    EXPECT_TRUE(box.GetMaxPoint().IsAlmostEqual(max)) << box.GetMaxPoint().X() << "," << box.GetMaxPoint().Y();
}

TEST(Arc3d, BoxesOfHalfCirclesFollowTheirDirection) {
    const double pi = kest::Constants::MATH_PI;
    struct Case {
        double start, end;
        bool anticlockwise;
        Vector3d min, max;
    };
    // With centre (4, 2) and radius 3 the full extent is x from 1 to 7 and y from -1 to 5. From 0
    // to pi anticlockwise the arc passes the top, y = 2 + 3 = 5; clockwise it passes the bottom, y
    // = 2 - 3 = -1. The ends are the same, so only the direction tells these two apart.
    const Case cases[] = {
        {0.0, pi, true, {1, 2, 0}, {7, 5, 0}},         // upper half
        {0.0, pi, false, {1, -1, 0}, {7, 2, 0}},       // lower half
        {0.5 * pi, 0.0, false, {4, 2, 0}, {7, 5, 0}},  // a quarter, clockwise
        {0.0, 2 * pi, true, {1, -1, 0}, {7, 5, 0}},    // the whole circle
    };
    for (const Case& c : cases) {
        auto arc =
            kest::IArc3d::Create({4, 2, 0}, Vector3d::UnitX, Vector3d::UnitY, 3.0, c.start, c.end, c.anticlockwise);
        ExpectBox(arc->GetBox(), c.min, c.max);
    }
}

// Widths are the advances of the font the host draws with, summed over the
// characters and scaled by the height and the width factor. The document's
// font names 黑体, SimHei and none draw with the one CJK family, whose
// ideographs advance one em. Without font files (the ctest run under an empty
// font configuration) the fixed metric stands in.
TEST(TextMetric, WidthsAreTheDrawnFontsAdvancesTimesHeightAndFactor) {
    using kest::TextMetric;
    const TextMetric::Drawing drawing = TextMetric::DrawingOf(L"黑体");
    EXPECT_EQ(TextMetric::DrawingOf(L"").Family, drawing.Family);
    EXPECT_EQ(TextMetric::DrawingOf(L"SimHei").Family, drawing.Family);
    EXPECT_EQ(TextMetric::DrawingOf(L"没有这种字体").Family, drawing.Family);
    // The width of one ideograph per unit of height: the full height with the fixed metric,
    // otherwise the font size that belongs to a height of 1.
    const double em = drawing.Family.empty() ? 1.0 : drawing.FontSizePerHeight;
    if (drawing.Family.empty()) {
        // Five narrow characters at half the height each: 5 * 0.5 * 3 = 7.5. The two full-width
        // ones below take the whole height: 2 * 2 * 0.5 = 2.
        EXPECT_DOUBLE_EQ(TextMetric::TextWidth(L"1:100", 3.0, 1.0), 7.5);
        EXPECT_DOUBLE_EQ(TextMetric::TextWidth(L"Ａ，", 2.0, 0.5), 2.0);
    } else {
        EXPECT_EQ(drawing.Family, "WenQuanYi Zen Hei");
        EXPECT_GT(drawing.AscentPerHeight, 0.5) << "the baseline lies in the lower half of the box";
        EXPECT_LT(drawing.AscentPerHeight, 1.0) << "the descent lies inside the box";
        EXPECT_LT(em, 1.0) << "ascent and descent span more than an em";
    }
    EXPECT_DOUBLE_EQ(TextMetric::CharacterAdvance(L'一', 6.0, 1.0, L"黑体"), 6.0 * em);
    // Five ideographs of height 6 give 5 * 6 = 30, times the em.
    EXPECT_DOUBLE_EQ(TextMetric::TextWidth(L"一层平面图", 6.0, 1.0, L"黑体"), 30.0 * em);
    EXPECT_LT(TextMetric::CharacterAdvance(L'1', 3.0, 1.0), TextMetric::CharacterAdvance(L'一', 3.0, 1.0));
    double sum = 0.0;
    // Sums the advances at height 1 and factor 1; the width must be that sum times 3 and 0.8. The
    // comparison allows a small error because the products are rounded in a different order.
    for (wchar_t c : std::wstring(L"1:100")) sum += TextMetric::CharacterAdvance(c, 1.0, 1.0, L"黑体");
    EXPECT_NEAR(TextMetric::TextWidth(L"1:100", 3.0, 0.8, L"黑体"), 3.0 * 0.8 * sum, 1e-12);
    EXPECT_DOUBLE_EQ(TextMetric::TextWidth(L"", 2.0, 1.0), 0.0);
}

TEST(GraphicsText, AnchoredBoxes) {
    auto centred = kest::IGraphicsText::Create(L"", {4, 5, 0}, Vector3d::UnitX, Vector3d::UnitZ, 4.0f, L"1",
                                               kest::AnchorAlignmentType::Center, 1.0f);
    // Measured, not written as a number, because the width of a digit depends on the font.
    const double one = kest::TextMetric::TextWidth(L"1", 4.0, 1.0);
    // Height 4 around y = 5 reaches from 3 to 7, and half the width lies on either side of x = 4.
    ExpectBox(centred->GetBox(), {4 - 0.5 * one, 3, 0}, {4 + 0.5 * one, 7, 0});
    auto document = kest::IDocument::Create(L"rich");
    auto rich = kest::IGraphicsRichText::Create(document.get(), L"一二", {10, 20, 0}, 1.0, 1.0, false, false);
    EXPECT_EQ(rich->GetType(), kest::GraphicsNodeType::RichText);
    // The default height 2.5, hanging from the top-left.
    ExpectBox(rich->GetBox(), {10, 17.5, 0}, {10 + kest::TextMetric::TextWidth(L"一二", 2.5, 1.0), 20, 0});
    // A rich text needs a document; without one none is made.
    EXPECT_EQ(kest::IGraphicsRichText::Create(nullptr, L"x", {}, 1.0, 1.0, false, false), nullptr);
}

class Styles : public qimtest::DocumentTest {};

TEST_F(Styles, RichTextTakesTheStyleScaledByTheView) {
    qim::TextStyleInput input;
    input.Name = L"六号";
    input.Font = L"黑体";
    input.CharSize = 6.0;
    input.WidthFactor = 0.5;
    const qim::TextStyle* style = qim::TextStyleManager::Get(m_document.get())->AddTextStyle(input);
    auto rich = kest::IGraphicsRichText::Create(m_document.get(), L"一二", {}, 1.0, 1.0, false, false);
    // The last argument divides the style's size: 6 / 0.5 = 12. The width factor 0.5 comes from
    // the style unchanged, as the width expected below shows.
    EXPECT_TRUE(qim::RichTextUtils::SetRichTextStyleData(rich.get(), style, Vector3d::UnitX, Vector3d::UnitZ, 0.5));
    EXPECT_EQ(rich->GetTextHeight(), 12.0);
    EXPECT_EQ(rich->GetFont(), L"黑体");
    ExpectBox(rich->GetBox(), {0, -12, 0}, {kest::TextMetric::TextWidth(L"一二", 12.0, 0.5, L"黑体"), 0, 0});
    // Without a style the call returns false, yet still sets the direction; the height of 12 from
    // the call before remains.
    EXPECT_FALSE(qim::RichTextUtils::SetRichTextStyleData(rich.get(), nullptr, Vector3d::UnitY, Vector3d::UnitZ, 1.0));
    EXPECT_EQ(rich->GetDirection(), Vector3d::UnitY);
    EXPECT_EQ(rich->GetTextHeight(), 12.0);
}

TEST_F(Styles, TextStylesAreElementsAndEditsMarkThem) {
    qim::TextStyleManager* manager = qim::TextStyleManager::Get(m_document.get());
    // Both accessors must lead to one object; the cast turns the pointer into the interface type
    // before they are compared.
    EXPECT_EQ(static_cast<qim::ITextStyleManager*>(manager), qim::ITextStyleManager::Get(m_document.get()));
    qim::TextStyleInput input;
    input.Name = L"甲";
    input.CharSize = 3.5;
    const qim::TextStyle* a = manager->AddTextStyle(input);
    input.Name = L"乙";
    const qim::TextStyle* b = manager->AddTextStyle(input);
    // The input still carries the name of the second style, and a name already taken is refused
    // with null.
    EXPECT_EQ(manager->AddTextStyle(input), nullptr);
    EXPECT_EQ(manager->GetTextStyleIds(),
              (std::vector<kest::ElementId>{a->GetOwnerElementId(), b->GetOwnerElementId()}));
    EXPECT_EQ(manager->GetTextStyle(L"乙"), b);
    EXPECT_EQ(qim::TextStyle::Get(m_document.get(), a->GetOwnerElementId()), a);
    EXPECT_TRUE(manager->IsExist(b->GetOwnerElementId()));

    // Drops the marks left by adding the styles, so that only those of the edit are compared.
    m_regen->Clear();
    manager->GetTextStyle(L"甲")->SetCharSize(5.0);
    EXPECT_EQ(a->GetCharSize(), 5.0);
    // The edit marks just the style's own change id, not that of the other style.
    EXPECT_EQ(m_regen->MarkedIds(), (std::vector<kest::RegenDataId>{a->GetStyleChangeRdId()}));

    // a dangles from here on; only b is used further.
    m_document->DeleteElement(a->GetOwnerElementId());
    EXPECT_EQ(manager->GetTextStyleIds(), (std::vector<kest::ElementId>{b->GetOwnerElementId()}));
    // With the manager gone, both accessors must return null.
    qimtest::RemoveTextStyleManager(m_document.get());
    EXPECT_EQ(qim::TextStyleManager::Get(m_document.get()), nullptr);
    EXPECT_EQ(qim::ITextStyleManager::Get(m_document.get()), nullptr);
}

TEST_F(Styles, ANewDocumentHoldsTheStandardGraphicsStyles) {
    kest::IGraphicsStyleManager* manager = kest::IGraphicsStyleManager::Get(m_document.get());
    ASSERT_NE(manager, nullptr);
    const kest::ElementId up = qim::IGraphicsStyleLibrary::GetStyle(m_document.get(), L"qimViewportTitleUpLine");
    const kest::ElementId down = qim::IGraphicsStyleLibrary::GetStyle(m_document.get(), L"qimViewportTitleDownLine");
    EXPECT_TRUE(up.IsValid());
    EXPECT_TRUE(down.IsValid());
    EXPECT_NE(up, down);
    // The same style must be reached by category and by name.
    const kest::ElementId title =
        manager->GetGraphicsStyleIdByCategoryUid(qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE);
    EXPECT_EQ(title, manager->GetGraphicsStyleIdByName(L"qimViewportTitle"));
    const kest::ElementId border =
        manager->GetGraphicsStyleIdByCategoryUid(qim::BuiltInCategoryUniIdentities::BICU_VIEW_SYMBOL_AUXILIARY_BORDER);
    EXPECT_EQ(border, manager->GetGraphicsStyleIdByName(L"qimViewSymbolAuxiliaryBorder"));
    EXPECT_TRUE(border.IsValid());
    EXPECT_EQ(manager->GetAllGraphicsStyleIds().size(), 6u);
    // An unknown name gives the invalid id, as does any lookup once the manager is removed,
    // checked below.
    EXPECT_EQ(qim::IGraphicsStyleLibrary::GetStyle(m_document.get(), L"没有"), kest::ElementId::InvalidID);

    qimtest::RemoveGraphicsStyleManager(m_document.get());
    EXPECT_EQ(kest::IGraphicsStyleManager::Get(m_document.get()), nullptr);
    EXPECT_EQ(qim::IGraphicsStyleLibrary::GetStyle(m_document.get(), L"qimViewportTitleUpLine"),
              kest::ElementId::InvalidID);
}

TEST(GraphicsElementShape, KeepsChildrenInOrderAndItsOwnBox) {
    auto shape = kest::IGraphicsElementShape::Create(0);
    auto line = kest::ILine3d::Create({0, 1, 0}, {4, 1, 0});
    auto curve = kest::IGraphicsCurve3d::Create(line.get());
    // Set while curve still holds the node; the move into the shape empties it.
    curve->SetGraphicsStyleId(kest::ElementId(7));
    shape->AddChild(std::move(curve));
    shape->SetGraphicsStyleId(kest::ElementId(3));
    auto text = kest::IGraphicsText::Create(L"", {}, Vector3d::UnitX, Vector3d::UnitZ, 1.0f, L"a",
                                            kest::AnchorAlignmentType::LeftBottom, 1.0f);
    // The same style as the curve's, to show that a style used twice is listed once.
    text->SetGraphicsStyleId(kest::ElementId(7));
    text->SetId(kest::GraphicsNodeId(10000));
    shape->AddChild(std::move(text));
    // The children have extents, but adding them does not grow the shape's own box.
    EXPECT_TRUE(shape->GetBox().IsEmpty());
    // The shape's own style 3 comes first, then 7 from the children.
    EXPECT_EQ(shape->GetReferencedElementIds(), (std::vector<kest::ElementId>{kest::ElementId(3), kest::ElementId(7)}));

    auto copy = shape->Clone();
    ASSERT_EQ(copy->GetChildren().size(), 2u);
    EXPECT_EQ(copy->GetChildren()[0]->GetType(), kest::GraphicsNodeType::Curve3d);
    EXPECT_EQ(copy->GetChildren()[1]->GetId(), kest::GraphicsNodeId(10000));
    EXPECT_EQ(copy->GetGraphicsStyleId(), kest::ElementId(3));
    // One by one, the same children; past the last, none.
    const kest::IGraphicsElementShape& read = *copy;
    ASSERT_EQ(read.GetChildCount(), 2u);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(read.GetChild(i), copy->GetChildren()[i]);
    EXPECT_EQ(read.GetChild(2), nullptr);
}

}  // namespace
