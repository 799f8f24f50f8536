#include "QimDrawingLayoutUtils.h"
#include "TitleFixture.h"

namespace {

using kest::Box3d;
using kest::Vector3d;
using qim::DrawingLayoutUtils;
using qim::ViewportTitleStyle;
using titletest::ExpectBox;
using Texts = std::vector<std::wstring>;

// The name is 30.0 wide in its style (five wide characters of 6.0), the ratio
// 12.0 (eight narrow characters of 3.0); the type's name-ratio distance is 2.0
// and its index character size 4.0, so the tag is 6.0 wide.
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
    const std::wstring kName = L"一层平面图";
    const std::wstring kRatio = L"1:100000";
};

TEST_F(TitleLayout, LengthsFromTheMeasuredTextsByStyle) {
    struct Case {
        ViewportTitleStyle style;
        double length;
        Texts warnings;
    };
    const Case cases[] = {
        {ViewportTitleStyle::Style1, 46.0, {}},
        {ViewportTitleStyle::Style2, 46.0, {L"改样式暂未实现"}},
        {ViewportTitleStyle::Style3, 54.0, {}},
        {ViewportTitleStyle(5), 46.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        ClearWarnings();
        EXPECT_DOUBLE_EQ(Length(c.style), c.length);
        EXPECT_DOUBLE_EQ(Length(c.style), c.length);
        Texts twice = c.warnings;
        twice.insert(twice.end(), c.warnings.begin(), c.warnings.end());
        EXPECT_EQ(Warnings(), twice);
    }
}

TEST_F(TitleLayout, BoxesHangBelowThePointByStyle) {
    const Vector3d p(100, 50, 0);
    ExpectBox(DrawingLayoutUtils::CalculateBoundingBox(p, kName, kRatio, ViewportTitleStyle::Style1, m_title),
              {100, 39, 0}, {146, 49, 0});
    ExpectBox(DrawingLayoutUtils::CalculateBoundingBox(p, kName, kRatio, ViewportTitleStyle::Style3, m_title),
              {100, 37, 0}, {154, 49, 0});
    EXPECT_TRUE(Warnings().empty());

    EXPECT_EQ(DrawingLayoutUtils::CalculateBoundingBox(p, kName, kRatio, ViewportTitleStyle::Style2, m_title), Box3d());
    EXPECT_EQ(Warnings(), (Texts{L"改样式暂未实现", L"改样式暂未实现"}));
    ClearWarnings();
    EXPECT_EQ(DrawingLayoutUtils::CalculateBoundingBox(p, kName, kRatio, ViewportTitleStyle(9), m_title), Box3d());
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(TitleLayout, WithoutASheetTheBoxHasNoWidth) {
    m_title->SetViewportElementId(kest::ElementId(4242));
    EXPECT_EQ(Length(ViewportTitleStyle::Style1), 0.0);
    ExpectBox(DrawingLayoutUtils::CalculateBoundingBox({0, 0, 0}, kName, kRatio, ViewportTitleStyle::Style1, m_title),
              {0, -11, 0}, {0, -1, 0});
    EXPECT_EQ(Warnings().front(), L"pElement为空");
    EXPECT_EQ(Warnings()[1], L"pDrawingLayout为空");
    EXPECT_EQ(DrawingLayoutUtils::CalculateBoundingBoxLength(kName, kRatio, ViewportTitleStyle::Style1, nullptr), 0.0);
}

TEST_F(TitleLayout, ATagThatCannotBeBuiltTakesNoRoom) {
    qimtest::RemoveGraphicsStyleManager(m_document.get());
    EXPECT_DOUBLE_EQ(Length(ViewportTitleStyle::Style3), 46.0);
    EXPECT_EQ(Warnings(), (Texts{L"pGraphicsStyleManager为空"}));
}

TEST_F(TitleLayout, DefaultBoxIsCentredUnderTheViewport) {
    m_type->SetDistanceBetweenNameRatio(6.0);
    m_title->SetName(kName);
    m_title->SetTopOffset(2.0);
    m_title->SetDefaultBoundingBox();
    // 200.0 wide viewport at (100, 50); the title 8.0 + 30.0 + 7.5 ("1:100") long.
    ExpectBox(m_title->GetBoundingBox(), {177.25, 37, 0}, {222.75, 47, 0});
    EXPECT_EQ(m_title->GetInsertPoint(), m_title->GetBoundingBox().GetMinPoint());

    m_title->SetName(L"一层");
    m_title->UpdateBoundingBoxTopRightPoint();
    ExpectBox(m_title->GetBoundingBox(), {177.25, 37, 0}, {204.75, 47, 0});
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
