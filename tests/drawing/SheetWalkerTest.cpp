/*
 * Walks a sheet with WalkSheet and checks what a painter receives on each layer. The fixture
 * builds an editor sheet and regenerates the document; a recording painter then stores the calls
 * it gets, sorted by layer, so the tests can compare pages, strokes and texts after the walk. One
 * test gives the sheet A2 paper and a drawn title block, the other leaves the paper unset and
 * looks at how the title texts are measured.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../support/EditorSheets.h"
#include "PaperSize.h"
#include "SheetWalker.h"
#include "TestSupport.h"

namespace {

using qimdraw::SheetLayer;

// What a painter is given, by layer.
class RecordingPainter final : public qimdraw::SheetPainter {
public:
    // Rectangles are kept in the same form as lines: From is then the box's minimum corner and To
    // its maximum corner.
    struct Stroke {
        kest::Vector3d From, To;
        qimdraw::Pen Pen;
    };
    std::vector<qimdraw::SheetPage> Pages;
    // Counted apart from Pages, so a test can tell that a page which was begun was also ended.
    int Ended = 0;
    std::map<SheetLayer, std::vector<Stroke>> Lines, Rectangles;
    std::map<SheetLayer, std::vector<qimdraw::SheetText>> Texts;
    std::map<SheetLayer, int> Elements;

    void BeginSheet(const qimdraw::SheetPage& page) override { Pages.push_back(page); }
    void EndSheet() override { ++Ended; }
    void BeginElement(SheetLayer layer, int64_t /*elementId*/) override { ++Elements[layer]; }
    void Line(SheetLayer layer, const kest::Vector3d& from, const kest::Vector3d& to,
              const qimdraw::Pen& pen) override {
        Lines[layer].push_back({from, to, pen});
    }
    // Arcs are dropped, so no test here can notice a missing or misplaced one.
    void Arc(SheetLayer /*layer*/, const kest::Vector3d& /*centre*/, double /*radius*/, double /*startAngle*/,
             double /*sweep*/, const qimdraw::Pen& /*pen*/) override {}
    void Rectangle(SheetLayer layer, const kest::Box3d& box, const qimdraw::Pen& pen) override {
        Rectangles[layer].push_back({box.GetMinPoint(), box.GetMaxPoint(), pen});
    }
    void Text(SheetLayer layer, const qimdraw::SheetText& text) override { Texts[layer].push_back(text); }

    // Keeps the order in which the texts arrived. A layer without texts gives an empty list, but
    // the lookup adds an entry for it, which is why the method is not const.
    std::vector<std::string> Contents(SheetLayer layer) {
        std::vector<std::string> out;
        for (const qimdraw::SheetText& text : Texts[layer]) out.push_back(text.Content);
        return out;
    }
};

class SheetWalk : public qimtest::DocumentTest {
protected:
    // The base SetUp comes first because the steps after it work on m_document. The sheet needs
    // the frame type's id, and Regenerate runs once the sheet is in place.
    void SetUp() override {
        DocumentTest::SetUp();
        const kest::ElementId frameType = qimtest::AddEditorTypes(m_document.get());
        ASSERT_TRUE(qimtest::AddEditorSheet(m_document.get(), frameType, 0, m_sheet));
        m_document->Regenerate();
    }
    kest::IInstance* Frame() const {
        return kest::ObjectCast<kest::IInstance>(m_document->GetElement(kest::ElementId(m_sheet.Frame)));
    }
    qimtest::EditorSheet m_sheet;
};

// On A2 paper: the paper's edge and the frame's border on the frame layer,
// the block's lines and texts (the paper named) on its own, the title's and
// the viewport's on theirs.
TEST_F(SheetWalk, EveryPartOfTheSheetComesOnItsLayer) {
    // The title block prints the paper's name, so the size is set before the block is drawn. The
    // cast is needed because the sheet record is used here through a const layout.
    const_cast<kest::IDrawingLayout*>(m_sheet.Layout)->SetPaperSize(594, 420);
    ASSERT_TRUE(qimsheet::DrawTitleBlock(Frame()));
    RecordingPainter painter;
    ASSERT_TRUE(qimdraw::WalkSheet(*m_sheet.Layout, 4, painter));
    ASSERT_EQ(painter.Pages.size(), 1u);
    EXPECT_EQ(painter.Ended, 1);
    EXPECT_EQ(painter.Pages[0].Name, "建施-1");
    EXPECT_EQ(painter.Pages[0].Index, 4);
    EXPECT_EQ(painter.Pages[0].PaperName, "A2");
    EXPECT_EQ(painter.Pages[0].Paper.GetMaxPoint(), kest::Vector3d(594, 420, 0));

    ASSERT_EQ(painter.Rectangles[SheetLayer::Frame].size(), 1u) << "the paper's edge";
    EXPECT_EQ(painter.Rectangles[SheetLayer::Frame][0].To, kest::Vector3d(594, 420, 0));
    const auto& border = painter.Lines[SheetLayer::Frame];
    ASSERT_EQ(border.size(), 4u);
    const kest::Box3d expected = qimdraw::FrameBorder(594, 420);
    // Merging both ends of all four lines gives their common bounds, so the check holds whatever
    // the order or direction of the lines. It relies on a default Box3d adding no point of its
    // own.
    kest::Box3d drawn;
    for (const auto& line : border) {
        drawn.MergePoint(line.From).MergePoint(line.To);
        EXPECT_EQ(line.Pen.Width, 1.0);
    }
    EXPECT_EQ(drawn.GetMinPoint(), expected.GetMinPoint());
    EXPECT_EQ(drawn.GetMaxPoint(), expected.GetMaxPoint());

    const std::vector<std::string> block = painter.Contents(SheetLayer::TitleBlock);
    // Only the presence of these texts is required; their order and any further texts in the block
    // are left open.
    for (const char* wanted : {"图纸名称", "建施-1", "图纸规格", "A2", "图纸代号"})
        EXPECT_NE(std::find(block.begin(), block.end(), wanted), block.end()) << wanted;
    EXPECT_FALSE(painter.Lines[SheetLayer::TitleBlock].empty());
    // Compared as a whole list, so the name has to arrive before the ratio and nothing else may
    // share the layer.
    EXPECT_EQ(painter.Contents(SheetLayer::Titles), (std::vector<std::string>{"平面图1", "1:100"}));
    ASSERT_EQ(painter.Rectangles[SheetLayer::Viewports].size(), 1u);
    EXPECT_EQ(painter.Rectangles[SheetLayer::Viewports][0].From, kest::Vector3d(20, 30, 0));
    EXPECT_EQ(painter.Rectangles[SheetLayer::Viewports][0].To, kest::Vector3d(260, 180, 0)) << "240 m at 1:100";
    EXPECT_TRUE(painter.Texts[SheetLayer::Text].empty());
    EXPECT_TRUE(painter.Lines[SheetLayer::Content].empty());
}

// A text's baseline, font size and stretch put its glyphs in its measured box
// (with a font file the font's own proportions, without one its height).
TEST_F(SheetWalk, TextsComeAsTheHostMeasuredThem) {
    RecordingPainter painter;
    ASSERT_TRUE(qimdraw::WalkSheet(*m_sheet.Layout, 0, painter));
    EXPECT_TRUE(painter.Pages[0].PaperName.empty()) << "fits its content";
    ASSERT_FALSE(painter.Texts[SheetLayer::Titles].empty());
    for (const qimdraw::SheetText& text : painter.Texts[SheetLayer::Titles]) {
        SCOPED_TRACE(text.Content);
        EXPECT_GT(text.Width, 0);
        EXPECT_GT(text.Stretch, 0);
        EXPECT_EQ(text.Direction, kest::Vector3d::UnitX);
        EXPECT_EQ(text.Up, kest::Vector3d::UnitY);
        // How far the baseline lies above the text's origin, which is the font's descent when a
        // font file is used.
        const double depth = text.Baseline.Y() - text.Origin.Y();
        EXPECT_EQ(text.Baseline.X(), text.Origin.X());
        if (text.Family.empty()) {
            EXPECT_TRUE(text.FontFile.empty());
            EXPECT_EQ(text.FontSize, text.Height);
            EXPECT_EQ(depth, 0);
        } else {
            EXPECT_NE(text.FontFile.find("wqy-zenhei"), std::string::npos) << text.FontFile;
            // For a text of height 5 these bounds ask for a baseline less than 2.5 above the
            // origin and a font size between 2.5 and 5.
            EXPECT_GT(depth, 0);
            EXPECT_LT(depth, text.Height / 2) << "the descent is the smaller part";
            EXPECT_GT(text.FontSize, text.Height / 2);
            EXPECT_LT(text.FontSize, text.Height);
        }
    }
}

}  // namespace
