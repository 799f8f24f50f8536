/*
 * Checks the DXF that DxfSheetPainter writes by reading it back with DxfReader, so a fault in
 * either can fail these tests. A test paints between BeginSheet and EndSheet, then ReadBack sends
 * the painter's file through a temporary file and returns the parsed drawing. Loose strokes are
 * checked in one test and the title block's block and insert in another; EncodeDxfText is tested
 * by itself.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "DxfReader.h"
#include "DxfSheetPainter.h"

namespace {

namespace fs = std::filesystem;
using qimdraw::SheetLayer;

constexpr double kPi = kest::Constants::MATH_PI;

// A sheet painted straight into the painter, its file read back with the reader.
class PaintedSheet : public ::testing::Test {
protected:
    qimdxf::DxfReadResult ReadBack() const {
        const fs::path path = fs::temp_directory_path() / ("qim-dxf-painted-" + std::to_string(::getpid()) + ".dxf");
        // Needs EndSheet to have run, as in both tests. The name holds just the process id, so the
        // file is removed before the next test writes the same path.
        std::ofstream(path, std::ios::binary) << m_painter.File();
        qimdxf::DxfReadResult read = qimdxf::DxfReader::Read(path.string());
        fs::remove(path);
        return read;
    }

    // The width of 10 is fixed whatever the content, so a text at x = 50 must end at x = 60 when
    // it is read back.
    static qimdraw::SheetText Text(const std::string& content, double x, double y) {
        qimdraw::SheetText text;
        text.Content = content;
        text.Family = "WenQuanYi Zen Hei";
        text.Baseline = {x, y, 0};
        text.Origin = {x, y - 0.7, 0};
        text.Width = 10;
        text.Height = 3.5;
        return text;
    }

    qimdxf::DxfSheetPainter m_painter;
};

TEST_F(PaintedSheet, StrokesKeepTheirPlacesAndArcsRunAnticlockwise) {
    qimdraw::SheetPage page;
    page.Paper = kest::Box3d::Create({0, 0, 0}, {420, 297, 0});
    m_painter.BeginSheet(page);
    m_painter.Rectangle(SheetLayer::Frame, page.Paper, {0, 0.5});
    m_painter.Line(SheetLayer::Content, {1, 2, 0}, {3, 4, 0}, {0xFF0000, 0.13});
    // A quarter turn clockwise from 90°: the DXF arc runs anticlockwise from 0° to 90°.
    m_painter.Arc(SheetLayer::Titles, {10, 10, 0}, 5, kPi / 2, -kPi / 2, {});
    // The arguments are start and sweep in radians: from -45° through 180° gives 315° to 495°,
    // which is the same end as 135°.
    m_painter.Arc(SheetLayer::Titles, {20, 20, 0}, 2, -kPi / 4, kPi, {});
    m_painter.Arc(SheetLayer::Titles, {30, 30, 0}, 1, 0, 2 * kPi, {});
    m_painter.Arc(SheetLayer::Titles, {30, 30, 0}, 0, 0, kPi, {});
    m_painter.Text(SheetLayer::Text, Text("平面图 A", 50, 60));
    m_painter.EndSheet();
    const qimdxf::DxfReadResult read = ReadBack();
    ASSERT_TRUE(read.Succeeded) << read.Error;
    const qimdxf::DxfEntities& e = read.Drawing.Entities;
    ASSERT_EQ(e.Polylines.size(), 1U);
    EXPECT_TRUE(e.Polylines[0].Closed);
    EXPECT_EQ(e.Polylines[0].Properties.Layer, "frame");
    // Four corners and not five: the Closed flag supplies the last edge, so vertex 2 is the corner
    // opposite the first.
    ASSERT_EQ(e.Polylines[0].Vertices.size(), 4U);
    EXPECT_EQ(e.Polylines[0].Vertices[2].At, kest::Vector3d(420, 297, 0));
    ASSERT_EQ(e.Lines.size(), 1U);
    EXPECT_EQ(e.Lines[0].Properties.Layer, "content");
    EXPECT_EQ(e.Lines[0].To, kest::Vector3d(3, 4, 0));
    ASSERT_EQ(e.Arcs.size(), 3U) << "an arc of no radius is left out";
    const struct { double Start, End; } arcs[] = {{0, 90}, {315, 315 + 180}, {0, 360}};
    // The remainder by 360 compares directions, so 495 and 135 count as equal, as do -45 and 315.
    for (size_t i = 0; i < std::size(arcs); ++i) {
        EXPECT_NEAR(std::remainder(e.Arcs[i].StartDegrees - arcs[i].Start, 360), 0, 1e-6) << i;
        EXPECT_NEAR(std::remainder(e.Arcs[i].EndDegrees - arcs[i].End, 360), 0, 1e-6) << i;
    }
    ASSERT_EQ(e.Texts.size(), 1U);
    EXPECT_EQ(e.Texts[0].Content, "平面图 A");
    EXPECT_EQ(e.Texts[0].Style, "WenQuanYi Zen Hei");
    EXPECT_EQ(e.Texts[0].At, kest::Vector3d(50, 60, 0));
    EXPECT_EQ(e.Texts[0].AlignedAt, kest::Vector3d(60, 60, 0)) << "fitted between the baseline's ends";
    EXPECT_DOUBLE_EQ(e.Texts[0].Height, 3.5);
    // The title-block and viewports layers have to be listed too, although nothing was drawn on
    // them here.
    for (const char* layer : {"0", "frame", "title-block", "viewports", "titles", "text", "content"})
        EXPECT_NE(std::find(read.Drawing.Layers.begin(), read.Drawing.Layers.end(), layer), read.Drawing.Layers.end())
            << layer;
}

// Rows of the title block: the first text of a row is its label, kept in the
// block; the others are values, attributes of the insert with definitions in the block.
TEST_F(PaintedSheet, TheTitleBlockIsABlockWhoseValuesAreAttributes) {
    qimdraw::SheetPage page;
    page.Paper = kest::Box3d::Create({0, 0, 0}, {420, 297, 0});
    m_painter.BeginSheet(page);
    // Title block strokes up to EndElement are gathered into one block. The frame line below is
    // drawn inside this bracket yet stays loose, so the layer counts as well as the bracket.
    m_painter.BeginElement(SheetLayer::TitleBlock, 7);
    m_painter.Line(SheetLayer::TitleBlock, {280, 10, 0}, {410, 10, 0}, {});
    m_painter.Line(SheetLayer::Frame, {25, 5, 0}, {415, 5, 0}, {});
    m_painter.Text(SheetLayer::TitleBlock, Text("图号", 282, 20));
    m_painter.Text(SheetLayer::TitleBlock, Text("建施-01", 312, 20));
    m_painter.Text(SheetLayer::TitleBlock, Text("比例", 282, 12));
    m_painter.Text(SheetLayer::TitleBlock, Text("1:100", 312, 12));
    // A row with a label and no value: it adds a text to the block but no attribute, which leaves
    // two attributes for three rows.
    m_painter.Text(SheetLayer::TitleBlock, Text("备注", 282, 28));
    m_painter.EndElement();
    m_painter.Text(SheetLayer::Titles, Text("一层平面图", 100, 50));
    m_painter.EndSheet();
    const qimdxf::DxfReadResult read = ReadBack();
    ASSERT_TRUE(read.Succeeded) << read.Error;
    const qimdxf::DxfEntities& e = read.Drawing.Entities;
    ASSERT_EQ(e.Lines.size(), 1U) << "the frame's border stays outside the block";
    EXPECT_EQ(e.Lines[0].Properties.Layer, "frame");
    ASSERT_EQ(e.Texts.size(), 1U);
    ASSERT_EQ(e.Inserts.size(), 1U);
    const qimdxf::DxfInsert& insert = e.Inserts[0];
    EXPECT_EQ(insert.Block, "title-block");
    EXPECT_EQ(insert.At, kest::Vector3d(280, 10, 0)) << "at the block's lower-left corner";
    ASSERT_EQ(insert.Attributes.size(), 2U);
    EXPECT_EQ(insert.Attributes[0].Tag, "FIELD1");
    EXPECT_EQ(insert.Attributes[0].Content, "建施-01");
    EXPECT_EQ(insert.Attributes[0].At, kest::Vector3d(312, 20, 0));
    EXPECT_EQ(insert.Attributes[1].Content, "1:100");

    const qimdxf::DxfBlock* block = read.Drawing.FindBlock("title-block");
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->Entities.Lines.size(), 1U);
    EXPECT_EQ(block->Entities.Lines[0].From, kest::Vector3d(0, 0, 0)) << "drawn from the block's base";
    std::vector<std::string> labels;
    for (const qimdxf::DxfText& text : block->Entities.Texts) labels.push_back(text.Content);
    // Rows run from the top down by baseline, 28, 20, 12, and not in the order they were painted.
    EXPECT_EQ(labels, (std::vector<std::string>{"备注", "图号", "比例"}));
    ASSERT_EQ(block->Entities.AttributeDefinitions.size(), 2U);
    EXPECT_EQ(block->Entities.AttributeDefinitions[0].Tag, "FIELD1");
    // Block coordinates are sheet coordinates less the insertion point: (312, 20) - (280, 10) =
    // (32, 10). The matching attribute above keeps (312, 20).
    EXPECT_EQ(block->Entities.AttributeDefinitions[0].At, kest::Vector3d(32, 10, 0));
}

// A raw line end would split a value in two, since DXF gives a value one line, so control
// characters become U+FFFD. So does the four-byte character, whose code doesn't fit the escape's
// four hex digits.
TEST(DxfTextEncoding, WhatIsNotAsciiIsEscaped) {
    const struct {
        const char* Utf8;
        const char* Stored;
    } cases[] = {
        {"A1 1:100", "A1 1:100"},
        {"图号", "\\U+56FE\\U+53F7"},
        {"line\nend\t", "line\\U+FFFDend\\U+FFFD"},
        {"\xF0\x9F\x98\x80", "\\U+FFFD"},
        {"bad \xff byte", "bad \\U+FFFD byte"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(qimdxf::EncodeDxfText(c.Utf8), c.Stored) << c.Utf8;
}

}  // namespace
