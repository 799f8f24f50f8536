// What a viewport shows of its view's content: placed from the view's crop
// box at its scale, cut to the viewport in every format, line weights kept,
// following the view and its content through regeneration, stored with the document.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>
#include "../behaviours/BehaviourFixture.h"
#include "SheetWalker.h"

#include "kest/Curve3d.h"
#include "kest/Diagnostics.h"
#include "kest/DocumentFile.h"
#include "kest/GraphicsStyle.h"
#include "kest/GraphicsText.h"
#include "kest/SvgDrawing.h"
#include "kest/ViewContent.h"

namespace {

using kest::Vector3d;
constexpr double kPi = 3.14159265358979323846;

struct DrawnArc {
    Vector3d Centre;
    double Radius, Start, Sweep;
};

// What a painter is given for the viewports' content.
class ContentPainter final : public qimdraw::SheetPainter {
public:
    std::vector<std::pair<Vector3d, Vector3d>> Lines;
    std::vector<double> Widths;
    std::vector<DrawnArc> Arcs;
    std::vector<qimdraw::SheetText> Texts;
    std::vector<kest::Box3d> Clips;
    int Open = 0;

    void BeginSheet(const qimdraw::SheetPage&) override {}
    void EndSheet() override {}
    void Line(qimdraw::SheetLayer layer, const Vector3d& from, const Vector3d& to, const qimdraw::Pen& pen) override {
        if (layer != qimdraw::SheetLayer::Content) return;
        EXPECT_EQ(Open, 1) << "drawn outside its viewport's clip";
        Lines.emplace_back(from, to);
        Widths.push_back(pen.Width);
    }
    void Arc(qimdraw::SheetLayer layer, const Vector3d& centre, double radius, double start, double sweep,
             const qimdraw::Pen&) override {
        if (layer == qimdraw::SheetLayer::Content) Arcs.push_back({centre, radius, start, sweep});
    }
    void Rectangle(qimdraw::SheetLayer, const kest::Box3d&, const qimdraw::Pen&) override {}
    void Text(qimdraw::SheetLayer layer, const qimdraw::SheetText& text) override {
        if (layer == qimdraw::SheetLayer::Content) Texts.push_back(text);
    }
    void BeginClip(const kest::Box3d& box) override {
        Clips.push_back(box);
        ++Open;
    }
    void EndClip() override { --Open; }
};

// The fixture's viewport (at (100, 50), 1:100) cropped to (2000, 1000)–(12000, 6000):
// 100 × 50 on the sheet. The content: a wall line across the crop box and
// beyond, a line wholly outside it, a circle about the crop's corner and a
// room name 350 high, all in a 0.35 pen.
class ViewportContent : public behaviourtest::BehaviourTest {
protected:
    void SetUp() override {
        BehaviourTest::SetUp();
        m_view->SetModelExtent(kest::Box3d::Create({2000, 1000, 0}, {12000, 6000, 0}));
        kest::IGraphicsStyle* pen = kest::IGraphicsStyleManager::Get(m_document.get())
                                        ->CreateGraphicsStyle(L"content 0.35", kest::UniIdentity::InvalidUid);
        pen->SetLineWidth(0.35);
        auto shape = kest::IGraphicsElementShape::Create(0);
        auto add = [&](kest::OwnerPtr<kest::IGraphicsNode> node) {
            node->SetGraphicsStyleId(pen->GetElementId());
            shape->AddChild(std::move(node));
        };
        add(kest::IGraphicsCurve3d::Create(kest::ILine3d::Create({0, 3000, 0}, {20000, 3000, 0}).get()));
        add(kest::IGraphicsCurve3d::Create(kest::ILine3d::Create({15000, 8000, 0}, {18000, 9000, 0}).get()));
        add(kest::IGraphicsCurve3d::Create(
            kest::IArc3d::Create({2000, 1000, 0}, Vector3d::UnitX, Vector3d::UnitY, 1000, 0, 2 * kPi, true).get()));
        add(kest::IGraphicsText::Create(L"", {7000, 3500, 0}, Vector3d::UnitX, Vector3d::UnitZ, 350.0f, L"客厅",
                                        kest::AnchorAlignmentType::Center, 1.0f));
        m_content = kest::IViewContent::Create(m_document.get(), m_view->GetElementId(), std::move(shape));
        ASSERT_NE(m_content, nullptr);
        Regenerate();
    }

    std::string Svg() const { return kest::SvgDrawing::DrawSheet(m_layout); }
    std::string ContentGroup() const {
        const std::string svg = Svg();
        const size_t at = svg.find("<g class=\"viewport-content\"");
        return at == std::string::npos ? std::string() : svg.substr(at, svg.find("</g>\n</g>", at) - at);
    }
    void Size(double& width, double& height) const { m_viewport->GetWidthAndHeight(width, height); }

    kest::IViewContent* m_content = nullptr;
};

TEST_F(ViewportContent, TheSvgPlacesItFromTheCropBoxAtTheScaleInsideAClipOfTheViewport) {
    const std::string group = ContentGroup();
    ASSERT_FALSE(group.empty()) << Svg();
    const std::string id = std::to_string(ViewportId().AsInt64());
    EXPECT_NE(group.find("clip-path=\"url(#viewport-clip-" + id + ")\""), std::string::npos) << group;
    EXPECT_NE(group.find("<rect x=\"100\" y=\"-100\" width=\"100\" height=\"50\"/></clipPath>"), std::string::npos)
        << group;
    // Sheet x = 100 + (x − 2000) / 100, y = 50 + (y − 1000) / 100, Y down in the picture; the pen stays 0.35 mm.
    EXPECT_NE(group.find("d=\"M 80 -70 L 280 -70\" fill=\"none\" stroke=\"#000000\" stroke-width=\"0.35\""),
              std::string::npos)
        << group;
    EXPECT_EQ(group.find("M 230 "), std::string::npos) << "a line wholly outside the crop box is left out";
    EXPECT_NE(group.find("A 10 10 "), std::string::npos) << "the circle keeps its scaled radius";
    // The name's height is model height times the scale: 3.5 on paper.
    const size_t text = group.find(">客厅</text>");
    ASSERT_NE(text, std::string::npos) << group;
    const std::string element = group.substr(group.rfind("<text", text), text - group.rfind("<text", text));
    EXPECT_NE(element.find(" 3.5\""), std::string::npos) << element;
}

TEST_F(ViewportContent, PdfAndDxfPaintersGetItCutToTheViewportOnTheContentLayer) {
    ContentPainter painter;
    ASSERT_TRUE(qimdraw::WalkSheet(*m_layout, 0, painter));
    ASSERT_EQ(painter.Clips.size(), 1u);
    EXPECT_EQ(painter.Clips[0], kest::Box3d::Create({100, 50, 0}, {200, 100, 0}));
    EXPECT_EQ(painter.Open, 0);
    ASSERT_EQ(painter.Lines.size(), 1u) << "the outside line is left out";
    EXPECT_NEAR(painter.Lines[0].first.X(), 100, 1e-9);
    EXPECT_NEAR(painter.Lines[0].second.X(), 200, 1e-9);
    EXPECT_NEAR(painter.Lines[0].first.Y(), 70, 1e-9);
    EXPECT_DOUBLE_EQ(painter.Widths[0], 0.35);
    // Of the circle about the viewport's corner only the quarter inside is drawn.
    ASSERT_EQ(painter.Arcs.size(), 1u);
    EXPECT_NEAR(painter.Arcs[0].Radius, 10, 1e-9);
    EXPECT_NEAR(painter.Arcs[0].Start, 0, 1e-9);
    EXPECT_NEAR(painter.Arcs[0].Sweep, kPi / 2, 1e-9);
    ASSERT_EQ(painter.Texts.size(), 1u);
    EXPECT_EQ(painter.Texts[0].Content, "客厅");
    EXPECT_NEAR(painter.Texts[0].Height, 3.5, 1e-6);
}

TEST_F(ViewportContent, TheViewportFollowsScaleCropAndContentThroughRegenerationUnlessItsSizeIsFixed) {
    const kest::Box3d title = m_title->GetBoundingBox();
    // As CreateViewPort makes it while the debug mode "CloseViewPortAutoSize" is on.
    kest::IDrawingViewport* fixed =
        m_layout->CreateViewport(m_view->GetElementId(), L"2", {300, 50, 0}, nullptr, false);
    double width = 0, height = 0;
    m_view->SetViewScale(0.02);
    EXPECT_EQ(Regenerate(), (std::vector<std::wstring>{On(L"ViewportPositionChangedCalculator", m_title),
                                                       On(L"ViewportTitleGrepCalculator", m_title)}));
    Size(width, height);
    EXPECT_DOUBLE_EQ(width, 200);
    EXPECT_DOUBLE_EQ(height, 100);
    EXPECT_EQ(m_title->GetBoundingBox().GetMinPoint(), title.GetMinPoint()) << "it stays under the viewport's corner";
    EXPECT_NE(m_title->GetBoundingBox().GetMaxPoint(), title.GetMaxPoint()) << "its ratio is now 1:50";
    EXPECT_NE(ContentGroup().find("M 60 -90 L 460 -90"), std::string::npos) << ContentGroup();
    fixed->GetWidthAndHeight(width, height);
    EXPECT_DOUBLE_EQ(width, 100) << "made with automatic sizing off, it keeps its first box";
    EXPECT_DOUBLE_EQ(height, 50);

    // Without a crop box the view shows its content's extent; moving the content resizes the viewport.
    m_view->SetModelExtent(kest::Box3d());
    EXPECT_FALSE(Regenerate().empty());
    Size(width, height);
    EXPECT_NEAR(width, 20000 * 0.02, 1e-9);
    m_content->Translate({0, -4000, 0});
    EXPECT_FALSE(Regenerate().empty()) << "moving the content redraws what shows it";
    Size(width, height);
    EXPECT_NEAR(width, 20000 * 0.02, 1e-9);
    EXPECT_NEAR(height, (9000 - 0) * 0.02, 1e-6);

    // A viewport made with automatic sizing off keeps its box; the content is drawn at the new scale inside it.
    m_viewport->SetWidthAndHeight(50, 40);
    m_view->SetViewScale(0.05);
    Regenerate();
    Size(width, height);
    EXPECT_DOUBLE_EQ(width, 50);
    EXPECT_DOUBLE_EQ(height, 40);
    EXPECT_NE(ContentGroup().find("width=\"50\" height=\"40\""), std::string::npos) << ContentGroup();
}

TEST_F(ViewportContent, IsStoredWithTheDocumentAndDrawnTheSameWhenOpened) {
    const std::string before = Svg();
    const std::string path =
        (std::filesystem::temp_directory_path() / ("qim-viewport-content-" + std::to_string(::getpid()) + ".qimdoc"))
            .string();
    ASSERT_TRUE(kest::DocumentFile::Save(m_document.get(), path).Succeeded);
    kest::DocumentFileResult opened = kest::DocumentFile::Open(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    const std::vector<kest::IDrawingLayout*> sheets =
        kest::IDrawingLayoutManager::Get(opened.Document.get(), nullptr)->GetAllDrawingLayouts();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(kest::SvgDrawing::DrawSheet(sheets[0]), before);
    // Deleting the view deletes what it showed.
    const kest::ElementId content = m_content->GetOwnerElement()->GetElementId();
    m_document->DeleteElement(m_view->GetElementId());
    EXPECT_EQ(m_document->GetElement(content), nullptr);
}

}  // namespace
