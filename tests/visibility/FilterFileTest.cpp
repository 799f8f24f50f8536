/*
 * Saves documents with view filters to a temporary folder, opens them again and checks that the
 * filters, their flags and the drawn elements come back. Elements are remembered by id, since the
 * opened document holds new objects under the same ids. The first test compares through the
 * document interfaces. The second also reads and edits the rows of the stored file, to pass off a
 * known filter class as an unknown one. Both go through SaveAndOpen, whose result has to be
 * checked for null before it is used.
 */
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "StoredRows.h"
#include "VisibilityFixture.h"
#include "kest/Curve3d.h"
#include "kest/DocumentFile.h"
#include "kest/ElementModelShape.h"
#include "kest/GraphicsNode.h"
#include "kest/ViewGraphics.h"

namespace visibilitytest {
namespace {

// Rows come back as text with the columns joined by a bar, such as
// "id|DrawingLayoutVisibilityFilter|[1]". The order by element id is what lets a test compare
// whole lists and pick a row by its index.
const char* const kFilterRows =
    "SELECT o.element_id, l.class_name, o.data FROM object o JOIN layout l ON l.id = o.layout"
    " WHERE o.slot = 'VisibilityFilter' ORDER BY o.element_id";

class FilterFile : public VisibilityTest {
protected:
    // The folder goes with whatever files a test left in it, so no test has to clean up after a
    // failed assertion.
    void TearDown() override {
        std::filesystem::remove_all(m_folder);
        VisibilityTest::TearDown();
    }
    std::string Path(const char* name) const { return (m_folder / name).string(); }
    // Failures are recorded with EXPECT, because ASSERT cannot be used in a function that returns
    // a value. The function therefore carries on after a failed save or open, and the caller has
    // to assert that the document is not null.
    kest::OwnerPtr<kest::IDocument> SaveAndOpen(kest::IDocument* document, const std::string& path,
                                                kest::DocumentFileReport* report = nullptr) {
        const kest::DocumentFileResult saved = kest::DocumentFile::Save(document, path);
        EXPECT_TRUE(saved.Succeeded) << kest::ToUtf8(saved.Error);
        kest::DocumentFileResult opened = kest::DocumentFile::Open(path);
        EXPECT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
        if (report) *report = opened.Report;
        // The document is a member of the result, so it is not moved out by a plain return and
        // needs the explicit move.
        return std::move(opened.Document);
    }
    static kest::IModelView* View(kest::IDocument* document, const kest::ElementId& id) {
        return kest::ObjectCast<kest::IModelView>(document->GetElement(id));
    }
    // Keeps the order in which the view draws, so comparing two lists compares the drawing order
    // too.
    static std::vector<kest::ElementId> Drawn(const kest::IModelView* view) {
        std::vector<kest::ElementId> ids;
        for (const kest::ViewElementGraphics& g : kest::CollectViewGraphics(view)) ids.push_back(g.Element);
        return ids;
    }

    // Made once per fixture object, and so anew for each test, which is why TearDown may remove
    // it. The process id keeps test processes running at the same time out of each other's files.
    const std::filesystem::path m_folder = [] {
        auto folder = std::filesystem::temp_directory_path() / ("qim-visibility-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        return folder;
    }();
};

// Saved and opened, each view keeps its filter and flag (a view without one
// stays without), the annotation kinds keep their data, and the sheet's
// view draws the same elements.
TEST_F(FilterFile, SaveOpenKeepsTheFilterAndWhatItShows) {
    kest::IModelView* otherView = m_otherSheet->GetModelView();
    otherView->SetElementVisibilityFilter(
        kest::OwnerPtr<kest::IElementVisibilityFilter>(new qim::DrawingLayoutVisibilityFilter()));
    // One filter is stored switched off and the sheet's filter switched on, so a flag that came
    // back as a fixed value would fail one of the two checks below.
    otherView->GetElementVisibilityFilter()->EnableFilter(false);
    const kest::ElementId text = kest::IAnnotationText::Create(m_document.get(), L"注释", {1, 2, 0})->GetElementId();
    const kest::ElementId line = kest::IDrawingLine::Create(m_document.get(), {0, 0, 0}, {3, 4, 0})->GetElementId();
    auto shape = kest::IGraphicsElementShape::Create(0);
    shape->AddChild(kest::TransferOwnership<kest::IGraphicsNode>(
        kest::IGraphicsCurve3d::Create(kest::ILine3d::Create({0, 0, 0}, {1, 1, 0}).get())));
    const kest::ElementId graphics =
        kest::IPureGraphicsElement::Create(m_document.get(), std::move(shape))->GetElementId();
    // The same kind of content held the other way: the text is an external object inside a generic
    // element, not an element of its own.
    const kest::ElementId sheetText =
        WithObject(Generic(kest::UniIdentity()), kest::TransferOwnership<kest::IExternalObject>(
                                                     kest::IDrawingAnnotationText::Create(L"图纸说明", {5, 6, 0})))
            ->GetElementId();
    const kest::ElementId model = Probe(kest::UniIdentity(), false)->GetElementId();
    // The probe gets graphics too, so its absence from the drawn list means that the view leaves
    // it out, not that it has nothing to show.
    m_document->GetElement(model)->GetElementModelShape()->SetGraphicsElementShape(
        kest::IGraphicsElementShape::Create(0));
    const std::vector<kest::ElementId> drawn = Drawn(m_sheetView);
    // Pinned to exact ids before saving, since the comparison after opening would also pass for
    // two empty lists.
    ASSERT_EQ(drawn, (std::vector<kest::ElementId>{line, graphics}));
    // The probe object is not stored: its element opens without external object.
    m_document->DeleteElement(model);

    kest::OwnerPtr<kest::IDocument> opened = SaveAndOpen(m_document.get(), Path("filter.qimdoc"));
    ASSERT_NE(opened, nullptr);
    kest::IModelView* sheetView = View(opened.get(), m_sheetView->GetElementId());
    // The cast to the module's own class checks that the filter was read as that class and not
    // merely as some filter.
    const auto* filter = kest::ObjectCast<qim::DrawingLayoutVisibilityFilter>(sheetView->GetElementVisibilityFilter());
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->GetIsFilterEnabled());
    const kest::IElementVisibilityFilter* other =
        View(opened.get(), otherView->GetElementId())->GetElementVisibilityFilter();
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->IsFilterEnabled());
    EXPECT_EQ(View(opened.get(), m_planView->GetElementId())->GetElementVisibilityFilter(), nullptr);
    EXPECT_EQ(Drawn(sheetView), drawn);

    const auto* readText = kest::ObjectCast<kest::IAnnotationText>(opened->GetElement(text));
    ASSERT_NE(readText, nullptr);
    EXPECT_EQ(readText->GetText(), L"注释");
    EXPECT_EQ(readText->GetPosition(), kest::Vector3d(1, 2, 0));
    const auto* readLine = kest::ObjectCast<kest::IDrawingLine>(opened->GetElement(line));
    ASSERT_NE(readLine, nullptr);
    EXPECT_EQ(readLine->GetEndPoint(), kest::Vector3d(3, 4, 0));
    const auto* generic = kest::ObjectCast<kest::IGenericElement>(opened->GetElement(sheetText));
    const auto* annotation = kest::ObjectCast<kest::IDrawingAnnotationText>(generic->GetExternalObject());
    ASSERT_NE(annotation, nullptr);
    EXPECT_EQ(annotation->GetText(), L"图纸说明");
    EXPECT_EQ(annotation->GetPosition(), kest::Vector3d(5, 6, 0));
    // Visible is wider than drawn: both texts pass the filter although neither is in the drawn
    // list.
    for (const kest::ElementId& id : {text, line, graphics, sheetText})
        EXPECT_TRUE(filter->IsElementVisible(sheetView, opened->GetElement(id)));
}

// A filter of a class this host does not know is kept and written back as it
// was stored; a filter set on the view afterwards replaces it.
TEST_F(FilterFile, UnknownFilterClassIsKeptUntilReplaced) {
    // With this one the document stores two filters, one on each sheet's view.
    m_otherSheet->GetModelView()->SetElementVisibilityFilter(
        kest::OwnerPtr<kest::IElementVisibilityFilter>(new qim::DrawingLayoutVisibilityFilter()));
    const std::string path = Path("unknown.qimdoc");
    ASSERT_TRUE(kest::DocumentFile::Save(m_document.get(), path).Succeeded);
    // Changes only the layout's class id and name; the stored data of both filters stays as it was
    // written.
    qimtest::FileRows(
        path,
        "UPDATE layout SET class_id = '0BADF00D - 0000 - 4000 - 8000 - 000000000001', class_name = 'OtherFilter'"
        " WHERE class_name = 'DrawingLayoutVisibilityFilter'");
    const std::vector<std::string> stored = qimtest::FileRows(path, kFilterRows);
    ASSERT_EQ(stored.size(), 2u);

    kest::DocumentFileReport report;
    // The inner result is a temporary that lives until the whole call has ended, so the pointer
    // taken from it stays valid during the save. The report is the one from opening the second
    // file.
    kest::OwnerPtr<kest::IDocument> opened =
        SaveAndOpen(kest::DocumentFile::Open(path).Document.get(), Path("again.qimdoc"), &report);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(report.UnreadObjects.size(), 2u);
    EXPECT_EQ(qimtest::FileRows(Path("again.qimdoc"), kFilterRows), stored);
    kest::IModelView* sheetView = View(opened.get(), m_sheetView->GetElementId());
    // To the program the view has no filter, although its row is still carried along by the
    // document.
    EXPECT_EQ(sheetView->GetElementVisibilityFilter(), nullptr);

    sheetView->SetElementVisibilityFilter(
        kest::OwnerPtr<kest::IElementVisibilityFilter>(new qim::DrawingLayoutVisibilityFilter()));
    ASSERT_TRUE(kest::DocumentFile::Save(opened.get(), Path("again.qimdoc")).Succeeded);
    // Only the row of the view that got a new filter changes. The other view was not touched, so
    // its unknown row has to be the same text as before.
    EXPECT_EQ(
        qimtest::FileRows(Path("again.qimdoc"), kFilterRows),
        (std::vector<std::string>{
            std::to_string(m_sheetView->GetElementId().AsInt64()) + "|DrawingLayoutVisibilityFilter|[1]", stored[1]}));
}

}  // namespace
}  // namespace visibilitytest
