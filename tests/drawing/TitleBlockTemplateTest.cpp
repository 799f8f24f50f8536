/*
 * Tests how a title block template is filled with a frame's values, placed on the sheet, redrawn
 * and stored with the document. The fixture makes a sheet with a frame and gives that frame a
 * small block built in code, so no template file is read. Each fixture test then walks a sheet
 * with a painter that collects the title block's texts, and looks them up by tag. Expected
 * positions are measured from the frame's current corner, so they hold after the frame moves. A
 * last test checks the tag table by itself, without a document.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../support/EditorSheets.h"
#include "FrameBlock.h"
#include "SheetWalker.h"
#include "TestSupport.h"
#include "TitleBlockTags.h"
#include "kest/Curve3d.h"
#include "kest/DocumentFile.h"
#include "kest/ElementPosition.h"
#include "kest/FamilyParameters.h"
#include "kest/GraphicsText.h"
#include "kest/ParameterPanel.h"

namespace {

using kest::Vector3d;
using qimdraw::SheetLayer;

// The texts of the title block as a painter is given them.
class BlockTexts final : public qimdraw::SheetPainter {
public:
    // Kept in the order the walk gives them, tagged or not, so the size counts fixed texts as well
    // as attributes.
    std::vector<qimdraw::SheetText> Texts;
    void BeginSheet(const qimdraw::SheetPage& /*page*/) override {}
    void EndSheet() override {}
    void Line(SheetLayer /*layer*/, const Vector3d& /*from*/, const Vector3d& /*to*/,
              const qimdraw::Pen& /*pen*/) override {}
    void Arc(SheetLayer /*layer*/, const Vector3d& /*centre*/, double /*radius*/, double /*startAngle*/,
             double /*sweep*/, const qimdraw::Pen& /*pen*/) override {}
    void Rectangle(SheetLayer /*layer*/, const kest::Box3d& /*box*/, const qimdraw::Pen& /*pen*/) override {}
    void Text(SheetLayer layer, const qimdraw::SheetText& text) override {
        if (layer == SheetLayer::TitleBlock) Texts.push_back(text);
    }
    // Compares tags exactly and returns the first match, or null when there is none. The pointer
    // leads into Texts, so the painter must outlive it and take no further text meanwhile.
    const qimdraw::SheetText* Tagged(const std::string& tag) const {
        for (const qimdraw::SheetText& text : Texts)
            if (text.Tag == tag) return &text;
        return nullptr;
    }
};

// An empty tag leaves the node without an attribute id, which makes the text fixed content that
// filling does not touch.
void AddText(kest::IGraphicsElementShape& block, const Vector3d& at, const std::wstring& content,
             const std::string& tag) {
    kest::OwnerPtr<kest::IGraphicsText> text = kest::IGraphicsText::Create(
        L"黑体", at, Vector3d::UnitX, Vector3d::UnitZ, 3.0F, content, kest::AnchorAlignmentType::LeftBottom, 1.0F);
    if (!tag.empty()) text->SetId(qimdraw::AttributeNodeOfTag(tag));
    block.AddChild(std::move(text));
}

// A 100 x 30 block as ReadTitleBlockTemplate makes one, its lower-left corner at (500, 200).
kest::OwnerPtr<kest::IGraphicsElementShape> OfficeBlock() {
    kest::OwnerPtr<kest::IGraphicsElementShape> block = kest::IGraphicsElementShape::Create(0);
    block->SetId(qimdraw::kTemplateGroupNode);
    for (const double y : {200.0, 230.0}) {
        const kest::OwnerPtr<kest::ILine3d> line = kest::ILine3d::Create({500, y, 0}, {600, y, 0});
        block->AddChild(kest::IGraphicsCurve3d::Create(line.get()));
    }
    // This lies 10 right of and 20 above the lower-left corner, which is 90 left of the
    // lower-right corner at (600, 200). The tests expect those offsets.
    AddText(*block, {510, 220, 0}, L"", "title");
    AddText(*block, {510, 205, 0}, L"", "DRAWN");
    AddText(*block, {560, 205, 0}, L"Office", "");
    // The extent decides the placing: its lower-right corner is the point that lands on the
    // frame's corner.
    block->SetBox(kest::Box3d::Create({500, 200, 0}, {600, 230, 0}));
    return block;
}

class TemplateBlock : public qimtest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        const kest::ElementId frameType = qimtest::AddEditorTypes(m_document.get());
        // Fills m_sheet, which Frame() reads, so it has to come before the template is set.
        ASSERT_TRUE(qimtest::AddEditorSheet(m_document.get(), frameType, 0, m_sheet));
        m_document->Regenerate();
        // The owner returned by OfficeBlock ends with this statement, so the block passed here
        // exists just for the call.
        ASSERT_TRUE(qimsheet::SetTitleBlockTemplate(Frame(), OfficeBlock().get()));
    }
    kest::IInstance* Frame() const {
        return kest::ObjectCast<kest::IInstance>(m_document->GetElement(kest::ElementId(m_sheet.Frame)));
    }
    // Read anew at each call, so after a Translate it gives the moved corner.
    Vector3d Corner() const { return Frame()->GetElementPosition()->GetPoint(); }
    // Uses EXPECT because a gtest ASSERT cannot stand in a function that returns a value. The
    // sheet is a parameter so that a reopened document's sheet can be walked too.
    BlockTexts Walk(const kest::IDrawingLayout& sheet) const {
        BlockTexts painter;
        EXPECT_TRUE(qimdraw::WalkSheet(sheet, 0, painter));
        return painter;
    }
    qimtest::EditorSheet m_sheet;
};

// The block hangs from the frame's corner by its extent's lower-right
// corner; its attributes carry the frame's values, its other texts stay.
TEST_F(TemplateBlock, IsFilledAndPlacedAtTheFramesCorner) {
    const BlockTexts painted = Walk(*m_sheet.Layout);
    const qimdraw::SheetText* name = painted.Tagged("TITLE");
    ASSERT_NE(name, nullptr) << "a tag's case does not matter; it is written as the table has it";
    EXPECT_EQ(name->Content, "建施-1");
    // The title was put at x 510 in a block whose right edge is at 600: 510 - 600 = -90. In the
    // same way 220 - 200 = 20 for y.
    EXPECT_NEAR(name->Origin.X(), Corner().X() - 90.0, 1e-9);
    EXPECT_NEAR(name->Origin.Y(), Corner().Y() + 20.0, 1e-9);
    ASSERT_NE(painted.Tagged("DRAWN"), nullptr);
    EXPECT_EQ(painted.Tagged("DRAWN")->Content, "") << "no one is named yet";
    // Title, drawn-by and the fixed "Office": an attribute with no value still reaches the painter
    // as an empty text.
    EXPECT_EQ(painted.Texts.size(), 3u);
    kest::Box3d box;
    ASSERT_TRUE(qimsheet::TitleBlockBox(Frame(), box));
    EXPECT_EQ(box.GetMinPoint(), Corner() - Vector3d(100, 0, 0));
    EXPECT_EQ(box.GetMaxPoint(), Corner() + Vector3d(0, 30, 0));
}

// Drawn again after an edit or a move, the block keeps its template.
TEST_F(TemplateBlock, StaysThroughEditsAndMoves) {
    kest::ParameterPanel panel(Frame());
    kest::ParameterPanelEntry entry;
    // The entry is looked up by the field's display name and supplies the parameter id that Edit
    // needs.
    ASSERT_TRUE(panel.FindEntry(kest::GetParamDef_TitleBlockField(kest::TitleBlockField::DrawnBy)->GetName(), entry));
    ASSERT_TRUE(panel.Edit(entry.ParameterId, L"李工").Succeeded);
    Frame()->GetElementPosition()->Translate({-40, 5, 0});
    // Comes after both the edit and the move, so this one redraw has to show the new name at the
    // new place.
    ASSERT_TRUE(qimsheet::DrawTitleBlock(Frame()));
    const BlockTexts painted = Walk(*m_sheet.Layout);
    ASSERT_NE(painted.Tagged("DRAWN"), nullptr);
    EXPECT_EQ(painted.Tagged("DRAWN")->Content, "李工");
    EXPECT_NEAR(painted.Tagged("DRAWN")->Origin.X(), Corner().X() - 90.0, 1e-9);
    EXPECT_TRUE(qimsheet::HasTitleBlockTemplate(Frame()));

    // A null block takes the template away; the texts drawn from then on carry no tags.
    ASSERT_TRUE(qimsheet::SetTitleBlockTemplate(Frame(), nullptr));
    EXPECT_FALSE(qimsheet::HasTitleBlockTemplate(Frame()));
    for (const qimdraw::SheetText& text : Walk(*m_sheet.Layout).Texts) EXPECT_EQ(text.Tag, "") << text.Content;
}

// The document holds the block: opened again, it draws and redraws it without the template's file.
TEST_F(TemplateBlock, IsKeptByTheDocument) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("template-block-" + std::to_string(::getpid()) + ".qimdoc"))
            .string();
    ASSERT_TRUE(kest::DocumentFile::Save(m_document.get(), path).Succeeded);
    kest::DocumentFileResult opened = kest::DocumentFile::Open(path);
    // Removed before the result is checked, so a failed open leaves no file behind and the later
    // redraw cannot read it again.
    std::filesystem::remove(path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    // The element id from the first document finds the same frame in the reopened one.
    auto* frame = kest::ObjectCast<kest::IInstance>(opened.Document->GetElement(kest::ElementId(m_sheet.Frame)));
    ASSERT_TRUE(qimsheet::HasTitleBlockTemplate(frame));
    ASSERT_TRUE(qimsheet::DrawTitleBlock(frame));
    kest::IDrawingLayoutManager* sheets = kest::IDrawingLayoutManager::Get(opened.Document.get(), nullptr);
    ASSERT_EQ(sheets->GetAllDrawingLayouts().size(), 1u);
    const BlockTexts painted = Walk(*sheets->GetAllDrawingLayouts().front());
    ASSERT_NE(painted.Tagged("TITLE"), nullptr);
    EXPECT_EQ(painted.Tagged("TITLE")->Content, "建施-1");
}

TEST(TitleBlockTags, ChineseNamesAndAsciiAliasesFillTheSameValue) {
    // Both start out equal, so comparing them means something only after both lookups have
    // succeeded.
    qimdraw::TitleBlockValue a{}, b{};
    ASSERT_TRUE(qimdraw::AttributeValueOfNode(qimdraw::AttributeNodeOfTag("审定"), a));
    ASSERT_TRUE(qimdraw::AttributeValueOfNode(qimdraw::AttributeNodeOfTag("approved"), b));
    EXPECT_EQ(a, qimdraw::TitleBlockValue::ApprovedBy);
    EXPECT_EQ(a, b);
    // An unknown tag gives an invalid node id, and a node that is no attribute gives an empty tag.
    EXPECT_FALSE(qimdraw::AttributeNodeOfTag("CLIENT").IsValid());
    EXPECT_EQ(qimdraw::AttributeTagOfNode(qimdraw::AttributeNodeOfTag("rev")), "REV");
    EXPECT_EQ(qimdraw::AttributeTagOfNode(kest::GraphicsNodeId(7)), "");
}

}  // namespace
