/*
 * Checks the length, height and position worked out for a viewport title from its texts, its style
 * and the distances of its type. Expected lengths are built from the widths Measured gives, while
 * expected heights are plain sums. Lengths and boxes are asked of DrawingLayoutUtils for two fixed
 * texts, the default box of the title itself. Some tests then take away a source, such as the
 * sheet or the graphics style manager, to fix what size remains and which warnings appear.
 */
#include "QimDrawingLayoutUtils.h"
#include "TitleFixture.h"

namespace {

using kest::Box3d;
using kest::Vector3d;
using qim::DrawingLayoutUtils;
using qim::ViewportTitleStyle;
using titletest::ExpectBox;
using titletest::Measured;
using Texts = std::vector<std::wstring>;

// The name 5.0 high and the ratio 2.5 high, as wide as the host measures them;
// the type's name-ratio distance is 2.0 and its index character size 4.0, so
// the tag is 6.0 wide.
class TitleLayout : public titletest::TitleTest {
protected:
    void SetUp() override {
        TitleTest::SetUp();
        m_type->SetDistanceBetweenNameRatio(2.0);
        m_type->SetIndexCharSize(4.0);
    }
    double Length(ViewportTitleStyle style) {
        return DrawingLayoutUtils::CalculateBoundingBoxLength(kName, kRatio, style, m_title);
    }
    // Both texts stand before kStyle1, which measures them, because members are initialised in
    // declaration order. This happens at construction, so the initialisers can't use what SetUp
    // prepares.
    const std::wstring kName = L"一层平面图";
    const std::wstring kRatio = L"1:100000";
    // Style 1: the pad 2.0 and the distance 2.0 besides the two texts; style 3 adds the distance and the tag.
    const double kStyle1 = 4.0 + Measured(kName, 5.0) + Measured(kRatio, 2.5);
    const double kStyle3 = kStyle1 + 2.0 + 6.0;
};

TEST_F(TitleLayout, LengthsFromTheMeasuredTextsByStyle) {
    struct Case {
        ViewportTitleStyle style;
        double length;
        Texts warnings;
    };
    // Style2 has the length of Style1 but warns; the unknown value 5 falls back to the same length
    // silently.
    const Case cases[] = {
        {ViewportTitleStyle::Style1, kStyle1, {}},
        {ViewportTitleStyle::Style2, kStyle1, {L"改样式暂未实现"}},
        {ViewportTitleStyle::Style3, kStyle3, {}},
        {ViewportTitleStyle(5), kStyle1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        ClearWarnings();
        EXPECT_DOUBLE_EQ(Length(c.style), c.length);
        // Asked again to show that the warning comes once per call, hence the doubled list.
        EXPECT_DOUBLE_EQ(Length(c.style), c.length);
        Texts twice = c.warnings;
        twice.insert(twice.end(), c.warnings.begin(), c.warnings.end());
        EXPECT_EQ(Warnings(), twice);
    }
}

TEST_F(TitleLayout, TextsAreMeasuredAsTheSheetViewShowsThem) {
    struct Case {
        const char* what;
        double scale;
        kest::Vector3d right;
        double length;
    };
    // Style 1: 4.0 plus the two widths, each the X extent of the text's box.
    const Case cases[] = {
        {"as drawn", 1.0, kest::Vector3d::UnitX, kStyle1},
        {"texts twice as large at half scale", 0.5, kest::Vector3d::UnitX, 2.0 * kStyle1 - 4.0},
        {"texts upright: their heights lie along X", 1.0, kest::Vector3d::UnitY, 11.5},
        {"both", 0.5, kest::Vector3d::UnitY, 19.0},
    };
    kest::IModelView* sheetView = m_layout->GetModelView();
    // Handed back unchanged, so a case varies just the scale and the right direction. The
    // distances don't scale: with W for both widths, half scale gives 4.0 + 2W, which is 2 * (4.0
    // + W) - 4.0. Upright gives 4.0 + 5.0 + 2.5 = 11.5, and both together 4.0 + 10.0 + 5.0 = 19.0.
    const kest::Vector3d viewDirection = sheetView->GetViewDirection();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheetView->SetViewScale(c.scale);
        sheetView->SetDirections(c.right, viewDirection);
        EXPECT_DOUBLE_EQ(Length(ViewportTitleStyle::Style1), c.length);
    }
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(TitleLayout, HeightsTakeTheLargestOfTheSizes) {
    struct Case {
        const char* what;
        double name, ratio, index;
        double style1, style3;
    };
    // Style 1: the larger text size + 2.0 + 2.0; style 3: 2 * 2.0 + the largest size + 2.0.
    const Case cases[] = {
        {"name largest", 5.0, 2.5, 3.0, 9.0, 11.0},
        {"ratio largest", 2.0, 4.0, 3.0, 8.0, 10.0},
        {"index largest", 2.0, 2.5, 7.0, 6.5, 13.0},
    };
    m_type->SetDistanceBetweenNameLine(2.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_title->SetNameTextStyleId(
            AddTextStyle(std::wstring(L"名称") + kest::FromUtf8(c.what), c.name)->GetOwnerElementId());
        m_title->SetRatioTextStyleId(
            AddTextStyle(std::wstring(L"比例") + kest::FromUtf8(c.what), c.ratio)->GetOwnerElementId());
        m_type->SetIndexCharSize(c.index);
        // The index size counts for style 3 alone: in the last case style 1 gives 2.5 + 4.0 = 6.5,
        // style 3 gives 4.0 + 7.0 + 2.0 = 13.0.
        EXPECT_EQ(m_title->GetStyle1DefaultBoundingBoxHeight(), c.style1);
        EXPECT_EQ(m_title->GetStyle3DefaultBoundingBoxHeight(), c.style3);
    }
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(TitleLayout, BoxesHangBelowThePointByStyle) {
    // The box starts 1.0 under the point, at 49, and reaches down by the style's height: 49 - 9.0
    // = 40 for style 1, 49 - 11.0 = 38 for style 3.
    const Vector3d p(100, 50, 0);
    ExpectBox(DrawingLayoutUtils::CalculateBoundingBox(p, kName, kRatio, ViewportTitleStyle::Style1, m_title),
              {100, 40, 0}, {100 + kStyle1, 49, 0});
    ExpectBox(DrawingLayoutUtils::CalculateBoundingBox(p, kName, kRatio, ViewportTitleStyle::Style3, m_title),
              {100, 38, 0}, {100 + kStyle3, 49, 0});
    EXPECT_TRUE(Warnings().empty());

    // A box request for style 2 warns twice, where a length request warns once. An unknown style
    // gives a default box silently, although its length would be that of style 1.
    EXPECT_EQ(DrawingLayoutUtils::CalculateBoundingBox(p, kName, kRatio, ViewportTitleStyle::Style2, m_title), Box3d());
    EXPECT_EQ(Warnings(), (Texts{L"改样式暂未实现", L"改样式暂未实现"}));
    ClearWarnings();
    EXPECT_EQ(DrawingLayoutUtils::CalculateBoundingBox(p, kName, kRatio, ViewportTitleStyle(9), m_title), Box3d());
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(TitleLayout, WithoutASheetTheBoxHasNoWidth) {
    // No sheet can be reached through this id, so the texts can't be measured. Only the width is
    // lost: the box still spans the 9.0 from -1 down to -10.
    m_title->SetViewportElementId(kest::ElementId(4242));
    EXPECT_EQ(Length(ViewportTitleStyle::Style1), 0.0);
    ExpectBox(DrawingLayoutUtils::CalculateBoundingBox({0, 0, 0}, kName, kRatio, ViewportTitleStyle::Style1, m_title),
              {0, -10, 0}, {0, -1, 0});
    EXPECT_EQ(Warnings().front(), L"pElement为空");
    EXPECT_EQ(Warnings()[1], L"pDrawingLayout为空");
    EXPECT_EQ(DrawingLayoutUtils::CalculateBoundingBoxLength(kName, kRatio, ViewportTitleStyle::Style1, nullptr), 0.0);
}

TEST_F(TitleLayout, ATagThatCannotBeBuiltTakesNoRoom) {
    qimtest::RemoveGraphicsStyleManager(m_document.get());
    // The tag's 6.0 and the extra 2.0 distance drop out together, which leaves the style 1 length.
    EXPECT_DOUBLE_EQ(Length(ViewportTitleStyle::Style3), kStyle1);
    EXPECT_EQ(Warnings(), (Texts{L"pGraphicsStyleManager为空"}));
}

TEST_F(TitleLayout, DefaultBoxIsCentredUnderTheViewport) {
    m_type->SetDistanceBetweenNameRatio(6.0);
    m_title->SetName(kName);
    m_title->SetTopOffset(2.0);
    m_title->SetDefaultBoundingBox();
    // 200.0 wide viewport at (100, 50); the title 8.0 longer than its texts.
    const double length = 8.0 + Measured(kName, 5.0) + Measured(L"1:100", 2.5);
    // The viewport's middle is x = 100 + 200.0 / 2 = 200. The top, 47, lies 3.0 under y = 50: the
    // offset of 2.0 and a further 1.0. The style 1 height of 9.0 then leads to 38.
    const double left = 200.0 - 0.5 * length;
    ExpectBox(m_title->GetBoundingBox(), {left, 38, 0}, {left + length, 47, 0});
    EXPECT_EQ(m_title->GetInsertPoint(), m_title->GetBoundingBox().GetMinPoint());

    m_title->SetName(L"一层");
    // Only the right edge moves. The left one keeps its place from the longer name, so the title
    // is no longer centred.
    m_title->UpdateBoundingBoxTopRightPoint();
    ExpectBox(m_title->GetBoundingBox(), {left, 38, 0},
              {left + 8.0 + Measured(L"一层", 5.0) + Measured(L"1:100", 2.5), 47, 0});
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(TitleLayout, DefaultBoxNeedsAViewport) {
    m_title->SetBoundingBox(Box3d::Create({1, 2, 0}, {3, 4, 0}));
    m_title->SetViewportElementId(kest::ElementId(4242));
    m_title->SetDefaultBoundingBox();
    EXPECT_EQ(m_title->GetBoundingBox(), Box3d::Create({1, 2, 0}, {3, 4, 0}));
    EXPECT_EQ(Warnings(), (Texts{L"pElement为空", L"pTitleViewport为空"}));
}

}  // namespace
