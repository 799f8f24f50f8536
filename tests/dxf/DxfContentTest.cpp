// DXF drawings as a view's content: entities placed as their inserts say,
// bulges as arcs, empty or missing blocks from the symbol folder, the
// region and the units, and librecad-data's plan symbols drawn whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "DxfContent.h"
#include "TestSupport.h"
#include "kest/Curve3d.h"
#include "kest/DrawingLayout.h"
#include "kest/GraphicsStyle.h"
#include "kest/GraphicsText.h"
#include "kest/ModelView.h"
#include "kest/SvgDrawing.h"
#include "kest/ViewContent.h"

namespace {

namespace fs = std::filesystem;
using kest::Vector3d;

// Writes each group code and its value on lines of their own, in the order given. Order matters: a
// value belongs to the entity begun by the last code 0 before it.
std::string Pairs(std::initializer_list<std::pair<int, const char*>> pairs) {
    std::string out;
    for (const auto& [code, value] : pairs) out += std::to_string(code) + "\n" + value + "\n";
    return out;
}

// A block "door" with its base at (10, 0): a leaf line from the base up 10
// and a quarter arc; a block "chair" left empty; a symbol file "chair.dxf"
// holding one line. Inserted: the door at (100, 50) turned 90° and twice as
// large, the chair at (0, 0); a polyline of one half circle (bulge 1) from
// (0, 0) to (20, 0); a line in paper space; a text 2.5 high.
class DxfContent : public qimtest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        m_folder = fs::temp_directory_path() / ("qim-dxf-content-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The symbol lies one folder below the one Import names, so finding it takes a search
        // through subfolders.
        fs::create_directories(m_folder / "symbols" / "furniture");
        // The stream is a temporary, so the file is closed and complete when the statement ends,
        // before an import reads it.
        std::ofstream(m_folder / "symbols" / "furniture" / "chair.dxf") << Pairs({{0, "SECTION"},
                                                                                  {2, "ENTITIES"},
                                                                                  {0, "LINE"},
                                                                                  {8, "0"},
                                                                                  {10, "0"},
                                                                                  {20, "0"},
                                                                                  {11, "5"},
                                                                                  {21, "5"},
                                                                                  {0, "ENDSEC"},
                                                                                  {0, "EOF"}});
        // The leaf's 370 of 50 is a line weight in hundredths of a millimetre, and 67 puts the
        // last line in paper space. Code 42 is the Y scale on the insert but the bulge on the
        // polyline, where the second 10 begins a new vertex.
        std::ofstream(m_folder / "plan.dxf")
            << Pairs({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {8, "0"},    {2, "door"},  {70, "0"},  {10, "10"},
                      {20, "0"},      {0, "LINE"},   {8, "0"},     {370, "50"}, {10, "10"},   {20, "0"},  {11, "10"},
                      {21, "10"},     {0, "ARC"},    {8, "0"},     {10, "10"},  {20, "0"},    {40, "10"}, {50, "0"},
                      {51, "90"},     {0, "ENDBLK"}, {0, "BLOCK"}, {8, "0"},    {2, "chair"}, {70, "0"},  {10, "0"},
                      {20, "0"},      {0, "ENDBLK"}, {0, "ENDSEC"}}) +
                   Pairs({{0, "SECTION"}, {2, "ENTITIES"}, {0, "INSERT"}, {8, "0"},          {2, "door"},   {10, "100"},
                          {20, "50"},     {41, "2"},       {42, "2"},     {50, "90"},        {0, "INSERT"}, {8, "0"},
                          {2, "chair"},   {10, "0"},       {20, "0"},     {0, "LWPOLYLINE"}, {8, "0"},      {90, "2"},
                          {70, "0"},      {10, "0"},       {20, "0"},     {42, "1"},         {10, "20"},    {20, "0"},
                          {0, "LINE"},    {8, "0"},        {67, "1"},     {10, "0"},         {20, "0"},     {11, "900"},
                          {21, "900"},    {0, "TEXT"},     {8, "0"},      {10, "40"},        {20, "40"},    {40, "2.5"},
                          {1, "Hall"},    {0, "ENDSEC"},   {0, "EOF"}});
    }
    void TearDown() override {
        fs::remove_all(m_folder);
        DocumentTest::TearDown();
    }

    // The default box sets no region, so the whole drawing is taken. Each call imports again into
    // the same document.
    qimdxf::DxfContentResult Import(double unit = 1.0, const kest::Box3d& region = kest::Box3d()) {
        qimdxf::DxfContentSource source;
        source.File = (m_folder / "plan.dxf").string();
        source.UnitLength = unit;
        source.Region = region;
        source.SymbolFolder = (m_folder / "symbols").string();
        return qimdxf::ImportDxfContent(m_document.get(), source);
    }

    fs::path m_folder;
};

// Keeps the order of the children and passes over those that are not curves, such as the text. The
// pointers lead into the shape, which must outlive them.
std::vector<const kest::ICurve3d*> Curves(const kest::IGraphicsElementShape& shape) {
    std::vector<const kest::ICurve3d*> curves;
    for (const kest::IGraphicsNode* node : shape.GetChildren())
        if (const auto* curve = kest::ObjectCast<kest::IGraphicsCurve3d>(node)) curves.push_back(&curve->GetCurve());
    return curves;
}

// Compares X and Y alone, as the drawings are flat.
void ExpectAt(const Vector3d& got, const Vector3d& wanted, const char* what) {
    EXPECT_NEAR(got.X(), wanted.X(), 1e-9) << what;
    EXPECT_NEAR(got.Y(), wanted.Y(), 1e-9) << what;
}

TEST_F(DxfContent, InsertsBulgesAndSymbolsArePlacedWithTheDrawingsLowerLeftAtTheOrigin) {
    const qimdxf::DxfContentResult imported = Import();
    ASSERT_TRUE(imported.Succeeded) << imported.Error;
    std::vector<const kest::ICurve3d*> curves = Curves(*imported.Graphics);
    // The half circle, the door leaf, the door's arc and the chair's line; not the paper-space line.
    ASSERT_EQ(curves.size(), 4u);
    // The polyline's half circle comes first, ahead of what the inserts bring. Moving it to the
    // end gives 0 the leaf, 1 the door's arc, 2 the chair's line and 3 the half circle.
    std::rotate(curves.begin(), curves.begin() + 1, curves.end());
    // The lowest point is the half circle's, 10 below its chord: it moves up to the origin.
    EXPECT_EQ(imported.Extent.GetMinPoint(), Vector3d(0, 0, 0));
    // The half circle has its centre at (10, 0) and radius 10, so it reaches down to y = -10.
    // Nothing lies left of x = 0, so X stays as it is.
    const Vector3d shift(0, 10, 0);
    // The leaf: base (10, 0) at (100, 50), turned 90°, twice as long: (100, 50) to (80, 50).
    ExpectAt(curves[0]->GetStartPoint(), Vector3d(100, 50, 0) + shift, "leaf start");
    // The end (10, 10) is (0, 10) from the base, (0, 20) when doubled, (-20, 0) when turned, and
    // (80, 50) once moved to the insert's point.
    ExpectAt(curves[0]->GetEndPoint(), Vector3d(80, 50, 0) + shift, "leaf end");
    // Equal scales in X and Y keep the arc circular, with its radius doubled from 10 to 20. Its
    // start (20, 0) is (10, 0) from the base, then (20, 0), then (0, 20), which lands at (100,
    // 70).
    const auto* arc = dynamic_cast<const kest::IArc3d*>(curves[1]);
    ASSERT_NE(arc, nullptr);
    EXPECT_NEAR(arc->GetRadius(), 20, 1e-9);
    ExpectAt(arc->GetStartPoint(), Vector3d(100, 70, 0) + shift, "door arc start");
    ExpectAt(arc->GetEndPoint(), Vector3d(80, 50, 0) + shift, "door arc end");
    // The file's own chair block is empty, so this line can only have come from chair.dxf.
    ExpectAt(curves[2]->GetEndPoint(), Vector3d(5, 5, 0) + shift, "the chair from the symbol folder");
    // A bulge is the tangent of a quarter of the arc's angle: 1 is the tangent of 45°, so the arc
    // spans 180° and its centre is the middle of the chord from (0, 0) to (20, 0).
    const auto* half = dynamic_cast<const kest::IArc3d*>(curves[3]);
    ASSERT_NE(half, nullptr);
    ExpectAt(half->GetCenter(), Vector3d(10, 0, 0) + shift, "bulge 1 is a half circle on the chord");
    EXPECT_TRUE(half->ContainsAngle(-kest::Constants::MATH_PI / 2)) << "turning anticlockwise, below the chord";
    // Line weights become the document's styles: the leaf's 0.50 mm, the rest the default 0.18; texts keep their
    // height.
    const kest::IGraphicsText* text = nullptr;
    for (const kest::IGraphicsNode* node : imported.Graphics->GetChildren()) {
        const auto* curve = kest::ObjectCast<kest::IGraphicsCurve3d>(node);
        // The style must already be in the document, although the graphics have not been given to
        // a view yet.
        const auto* pen = kest::ObjectCast<kest::IGraphicsStyle>(m_document->GetElement(node->GetGraphicsStyleId()));
        ASSERT_NE(pen, nullptr);
        if (!curve) {
            text = kest::ObjectCast<kest::IGraphicsText>(node);
            continue;
        }
        // The leaf is recognised by the address of its curve, which is why the curves must still
        // be those of this same shape.
        EXPECT_DOUBLE_EQ(pen->GetLineWidth(), &curve->GetCurve() == curves[0] ? 0.5 : 0.18);
    }
    ASSERT_NE(text, nullptr);
    EXPECT_FLOAT_EQ(text->GetHeight(), 2.5f);
}

TEST_F(DxfContent, MetresAndARegionTakeThePartAsked) {
    const qimdxf::DxfContentResult metres = Import(1000.0);
    ASSERT_TRUE(metres.Succeeded) << metres.Error;
    // Comparing two imports avoids a fixed height; the tolerance is wider because the lengths are
    // a thousand times larger.
    EXPECT_NEAR(metres.Extent.GetSize().Y(), 1000 * Import().Extent.GetSize().Y(), 1e-6);
    // Only the door lies in the region; its lower-left corner becomes the origin.
    const qimdxf::DxfContentResult door = Import(1.0, kest::Box3d::Create({70, 40, 0}, {110, 80, 0}));
    ASSERT_TRUE(door.Succeeded) << door.Error;
    ASSERT_EQ(Curves(*door.Graphics).size(), 2u);
    // The origin is the corner of the region asked for, (70, 40), not that of the door: (100 - 70,
    // 50 - 40) = (30, 10). The half circle is left out here, so the leaf comes first.
    ExpectAt(Curves(*door.Graphics)[0]->GetStartPoint(), {30, 10, 0}, "the leaf from the region's corner");
    // A region with nothing in it is reported as a failure that names the file, not as an empty
    // success.
    const qimdxf::DxfContentResult nothing = Import(1.0, kest::Box3d::Create({500, 500, 0}, {600, 600, 0}));
    EXPECT_FALSE(nothing.Succeeded);
    EXPECT_NE(nothing.Error.find("plan.dxf: holds nothing inside the region"), std::string::npos) << nothing.Error;
}

TEST_F(DxfContent, AMissingSymbolIsRefusedByName) {
    // The drawing still defines "chair", but without entities, and an empty block is treated like
    // a missing one.
    fs::remove(m_folder / "symbols" / "furniture" / "chair.dxf");
    const qimdxf::DxfContentResult imported = Import();
    EXPECT_FALSE(imported.Succeeded);
    EXPECT_NE(imported.Error.find("the block \"chair\" is neither in the file nor a symbol"), std::string::npos)
        << imported.Error;
}

// Every plan symbol of librecad-data imports and draws in a viewport.
TEST_F(DxfContent, LibreCadPlanSymbolsDrawInAViewport) {
    const fs::path folder = "/usr/share/librecad/library/plan";
    // Without the package the test fails here; it is not skipped.
    ASSERT_TRUE(fs::is_directory(folder)) << "librecad-data is a prerequisite";
    kest::IDrawingLayout* sheet =
        kest::IDrawingLayoutManager::Get(m_document.get(), nullptr)->CreateDrawingLayout(L"图纸", nullptr);
    int drawn = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".dxf") continue;
        qimdxf::DxfContentSource source;
        source.File = entry.path().string();
        qimdxf::DxfContentResult imported = qimdxf::ImportDxfContent(m_document.get(), source);
        ASSERT_TRUE(imported.Succeeded) << imported.Error;
        // One direction is enough, since a symbol made of a single level or upright line has no
        // size in the other.
        ASSERT_TRUE(imported.Extent.GetSize().X() > 0 || imported.Extent.GetSize().Y() > 0) << source.File;
        kest::IModelView* view =
            kest::IModelView::Create(m_document.get(), entry.path().stem().wstring(), L"Plan", 0.05);
        // The graphics are moved into the view's content, so imported.Graphics must not be used
        // after this; the extent is checked before.
        ASSERT_NE(kest::IViewContent::Create(m_document.get(), view->GetElementId(), std::move(imported.Graphics)),
                  nullptr);
        // All viewports share one place, as the test counts them and does not look at where they
        // lie. The counter also numbers them from 1.
        sheet->CreateViewport(view->GetElementId(), std::to_wstring(++drawn), {0, 0, 0}, nullptr, true);
    }
    // Guards against a folder with few or no drawings, where the loop would pass without testing
    // much.
    EXPECT_GT(drawn, 100);
    const std::string svg = kest::SvgDrawing::DrawSheet(sheet);
    size_t groups = 0;
    // Searching on from one past the last match counts each group once. The total must equal the
    // number of viewports, so a symbol that draws no content group shows up as a difference.
    for (size_t at = svg.find("class=\"viewport-content\""); at != std::string::npos;
         at = svg.find("class=\"viewport-content\"", at + 1))
        ++groups;
    EXPECT_EQ(groups, static_cast<size_t>(drawn));
}

}  // namespace
