/*
 * Checks the table of paper sizes and how a sheet's own size is stored and drawn. The first tests
 * look papers up by name and by measurements, in both orientations, and derive margins and border
 * from the size alone. The last one sets a size on one of two sheets, saves and reopens the
 * document, and reads the size back both directly and from the SVG page.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "PaperSize.h"
#include "TestSupport.h"
#include "kest/DocumentFile.h"
#include "kest/DrawingLayout.h"
#include "kest/SvgDrawing.h"

namespace {

// Every size the table names, its frame margins and its border, both ways round.
TEST(PaperSizes, StandardSizesTheirMarginsAndBorders) {
    // The long sides are written out because the name does not always give them exactly: 594 × 3.5
    // is 2079, but A2+5/2 is 2080 long.
    const struct {
        const char* Name;
        double Long, Short, Other;
    } cases[] = {
        {"A0", 1189, 841, 10},     {"A1", 841, 594, 10},      {"A2", 594, 420, 10},      {"A3", 420, 297, 5},
        {"A4", 297, 210, 5},       {"A0+1/4", 1486, 841, 10}, {"A0+1", 2378, 841, 10},   {"A1+1/4", 1051, 594, 10},
        {"A1+3/2", 2102, 594, 10}, {"A2+1/2", 891, 420, 10},  {"A2+5/2", 2080, 420, 10}, {"A3+1/2", 630, 297, 5},
        {"A3+7/2", 1892, 297, 5},
    };
    for (const auto& c : cases) {
        for (const bool portrait : {false, true}) {
            SCOPED_TRACE(std::string(c.Name) + (portrait ? " portrait" : " landscape"));
            qimdraw::PaperSize paper;
            ASSERT_TRUE(qimdraw::FindPaper(c.Name, portrait, paper));
            const double width = portrait ? c.Short : c.Long;
            const double height = portrait ? c.Long : c.Short;
            EXPECT_EQ(paper.Width, width);
            EXPECT_EQ(paper.Height, height);
            EXPECT_EQ(qimdraw::PaperName(width, height), c.Name);
            const qimdraw::FrameMargins margins = qimdraw::MarginsOf(width, height);
            EXPECT_EQ(margins.Binding, 25);
            EXPECT_EQ(margins.Other, c.Other);
            const kest::Box3d border = qimdraw::FrameBorder(width, height);
            // The binding margin stays on the left whichever way the paper is turned. A3 portrait,
            // 297 by 420, has its border from (25, 5) to (292, 415).
            EXPECT_EQ(border.GetMinPoint(), kest::Vector3d(25, c.Other, 0));
            EXPECT_EQ(border.GetMaxPoint(), kest::Vector3d(width - c.Other, height - c.Other, 0));
        }
    }
}

TEST(PaperSizes, OtherSizesAreCustomAndUnknownNamesAreRefused) {
    EXPECT_EQ(qimdraw::PaperName(500, 300), "500×300");
    EXPECT_EQ(qimdraw::PaperName(841.3, 594), "A1") << "within half a millimetre";
    EXPECT_EQ(qimdraw::PaperName(842, 594), "842×594");
    EXPECT_EQ(qimdraw::MarginsOf(500, 300).Other, 5) << "smaller than A2 across";
    // This size is not in the table, but its short side equals that of A2, so the limit itself
    // already gets the wider margin.
    EXPECT_EQ(qimdraw::MarginsOf(1000, 420).Other, 10);
    qimdraw::PaperSize paper;
    // A name has to match in full and in case, and A4 has no lengthened form.
    for (const char* name : {"A5", "A1+1/3", "a1", "", "A4+1/4"})
        EXPECT_FALSE(qimdraw::FindPaper(name, false, paper)) << name;
}

class SheetPaper : public qimtest::DocumentTest {};

// A sheet keeps its paper through a save; an unset or bad size fits the content, as older files do.
TEST_F(SheetPaper, IsSavedWithTheSheetAndDrawsThePageAtItsSize) {
    auto* sheets = kest::IDrawingLayoutManager::Get(m_document.get(), nullptr);
    kest::IDrawingLayout* onPaper = sheets->CreateDrawingLayout(L"建施-01", nullptr);
    kest::IDrawingLayout* fitting = sheets->CreateDrawingLayout(L"建施-02", nullptr);
    ASSERT_TRUE(onPaper && fitting);
    onPaper->SetPaperSize(841, 594);
    // The drawing tests also run a second time at once, without fonts: a file of this process's own.
    const std::string file = testing::TempDir() + "sheet-paper-" + std::to_string(::getpid()) + ".qimdoc";
    ASSERT_TRUE(kest::DocumentFile::Save(m_document.get(), file).Succeeded);
    const kest::DocumentFileResult opened = kest::DocumentFile::Open(file);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    auto* read = kest::IDrawingLayoutManager::Get(opened.Document.get(), nullptr);
    // Starting from -1 shows that the getter writes both values. The second sheet is read into the
    // same variables, so its zeros must replace 841 and 594.
    double width = -1, height = -1;
    read->GetDrawingLayout(L"建施-01")->GetPaperSize(width, height);
    EXPECT_EQ(width, 841);
    EXPECT_EQ(height, 594);
    const std::string svg = kest::SvgDrawing::DrawSheet(read->GetDrawingLayout(L"建施-01"));
    // One viewBox unit is one millimetre. SVG counts y downwards, so a sheet reaching from 0 up to
    // 594 is drawn from -594 to 0.
    EXPECT_NE(svg.find("width=\"841mm\" height=\"594mm\" viewBox=\"0 -594 841 594\""), std::string::npos) << svg;
    read->GetDrawingLayout(L"建施-02")->GetPaperSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    // Each pair has a single bad side, yet both must come back as 0. The first is set over a valid
    // 841 by 594, so a refused size clears the old one instead of keeping it.
    for (const auto& [w, h] :
         {std::pair{0.0, 100.0}, {100.0, -1.0}, {std::nan(""), 100.0}, {100.0, HUGE_VAL}, {100001.0, 100.0}}) {
        onPaper->SetPaperSize(w, h);
        onPaper->GetPaperSize(width, height);
        EXPECT_EQ(width, 0) << w << "x" << h;
        EXPECT_EQ(height, 0) << w << "x" << h;
    }
    std::remove(file.c_str());
}

}  // namespace
