/*
 * Tests two retired title components, one that offers a grip handle and one that offers a snap
 * line, first on a live title and then through a saved document. The fixture puts both on the
 * title of the behaviour fixture, and the tests reach them only through the component interfaces,
 * as a view would. Most checks compare against the title's own grip point and bounding box rather
 * than fixed coordinates. The file tests save, reopen and save again, comparing the stored rows of
 * both files. Warnings are part of the expected result: none on success, one exact text for each
 * failure.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../behaviours/BehaviourFixture.h"
#include "../documents/DocumentFileFixture.h"
#include "QimTitleSnapComponent_deprecated.h"
#include "QimViewportTitleGripPointBehavior.h"
#include "QimViewportTitleUiManipulatorComponent_deprecated.h"
#include "kest/Curve3d.h"
#include "kest/DocumentFile.h"
#include "kest/ElementShapeHandle.h"
#include "kest/ElementSnap.h"
#include "kest/ElementUiManipulator.h"

namespace {

using qim::TitleSnapComponent_deprecated;
using qim::ViewportTitleUiManipulatorComponent_deprecated;

// The stored rows of a document file, through the document tests' reader.
struct StoredRows : qimtest::DocumentFileTest {
    using DocumentFileTest::Rows;
};

kest::OwnerPtr<ViewportTitleUiManipulatorComponent_deprecated> NewManipulator() {
    return kest::OwnerPtr<ViewportTitleUiManipulatorComponent_deprecated>(
        new ViewportTitleUiManipulatorComponent_deprecated());
}
kest::OwnerPtr<TitleSnapComponent_deprecated> NewSnap() {
    return kest::OwnerPtr<TitleSnapComponent_deprecated>(new TitleSnapComponent_deprecated());
}

// A title as earlier documents hold it: the components of today and both
// retired ones.
class RetiredTitleComponents : public behaviourtest::BehaviourTest {
protected:
    // The base SetUp has to run first because it provides m_title. Each component is set under its
    // interface type, which is also the key Manipulator and Snap use to fetch it.
    void SetUp() override {
        BehaviourTest::SetUp();
        kest::IElement* element = m_title->GetOwnerElement();
        ASSERT_TRUE(element->SetComponent<kest::IElementUiManipulatorComponent>(NewManipulator()));
        ASSERT_TRUE(element->SetComponent<kest::IElementSnapComponent>(NewSnap()));
    }

    static kest::IElementUiManipulatorComponent* Manipulator(kest::IElement* element) {
        return element->GetComponent<kest::IElementUiManipulatorComponent>();
    }
    static kest::IElementSnapComponent* Snap(kest::IElement* element) {
        return element->GetComponent<kest::IElementSnapComponent>();
    }
    kest::IModelView* SheetView() const { return m_layout->GetModelView(); }
    size_t ElementCount() const { return m_document->GetAllElements().size(); }
};

// The one line offered, as its two points.
std::vector<kest::Vector3d> SnapLine(kest::IElementSnapComponent* snap, const kest::IModelView* view) {
    // Each line adds two points, so one line gives a size of 2 and two lines give 4; a caller that
    // expects 2 therefore also notices surplus lines. Geometry that is not a line drops everything
    // gathered so far and gives an empty list.
    std::vector<kest::Vector3d> points;
    for (const auto& geometry : snap->GetRemoteSnappableGeometry(view)) {
        const auto* line = dynamic_cast<const kest::ILine3d*>(geometry.get());
        if (!line) return {};
        points.push_back(line->GetStartPoint());
        points.push_back(line->GetEndPoint());
    }
    return points;
}

// Asked again and again during a drag, the manipulator answers the same
// handle at the grip point; the document does not fill up with handles.
TEST_F(RetiredTitleComponents, GivesOneReusedGripHandleAtTheGripPointInTheSheetView) {
    // Counted before the first request, so that request may add exactly one element and the three
    // repeats none.
    const size_t before = ElementCount();
    const std::vector<kest::ElementId> first =
        Manipulator(m_title->GetOwnerElement())->CreateAuxiliaryElements(SheetView());
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(ElementCount(), before + 1);
    for (int drag = 0; drag < 3; ++drag)
        EXPECT_EQ(Manipulator(m_title->GetOwnerElement())->CreateAuxiliaryElements(SheetView()), first);
    EXPECT_EQ(ElementCount(), before + 1);

    auto* handle = kest::ObjectCast<kest::IElementShapeHandle>(m_document->GetElement(first[0]));
    ASSERT_NE(handle, nullptr);
    // The handle must point back to the title as its master, and its behavior must know both the
    // document and the handle it serves.
    EXPECT_EQ(handle->GetMasterElementId(), TitleId());
    EXPECT_TRUE(handle->GetPosition().IsAlmostEqual(m_title->GetGripPointPosition()));
    auto* behavior = kest::ObjectCast<qim::ViewportTitleGripPointBehavior>(handle->GetBehavior());
    ASSERT_NE(behavior, nullptr);
    EXPECT_EQ(behavior->GetDocument(), m_document.get());
    EXPECT_EQ(behavior->GetElementShapeHandleId(), handle->GetElementId());

    // After a move the same handle follows the title's grip point.
    ASSERT_TRUE(kest::MoveElement(m_title->GetOwnerElement(), {5, 7, 0}));
    // The id list must still equal the first one, and the position is read through the handle
    // pointer fetched before the move, so it is the existing handle that has to follow and not a
    // replacement.
    EXPECT_EQ(Manipulator(m_title->GetOwnerElement())->CreateAuxiliaryElements(SheetView()), first);
    EXPECT_TRUE(handle->GetPosition().IsAlmostEqual(m_title->GetGripPointPosition()));
    EXPECT_TRUE(Warnings().empty());
}

// Grip where the title is visible (its own sheet view); snap line in any view
// of the sheet view's type, horizontal at mid-height from edge to edge.
TEST_F(RetiredTitleComponents, GripAndSnapLineFollowTheView) {
    // A second sheet has a view of the same type as the title's sheet view but does not show the
    // title, which separates the grip's condition from the snap line's.
    kest::IModelView* otherSheet = kest::IDrawingLayoutManager::Get(m_document.get(), nullptr)
                                       ->CreateDrawingLayout(L"图纸二", nullptr)
                                       ->GetModelView();
    const kest::Box3d box = m_title->GetBoundingBox();
    // The expected line is taken from the middle of the box, so the box is first checked to be
    // exactly the default height, with nothing else stretching it.
    ASSERT_NEAR(box.GetMaxPoint().Y() - box.GetMinPoint().Y(), m_title->GetDefaultBoundingBoxHeight(), 1e-9);
    // For a box from Y 10 to Y 16 this gives 13; start and end then differ only in X, which makes
    // the line horizontal.
    const double midY = (box.GetMinPoint().Y() + box.GetMaxPoint().Y()) / 2;
    const kest::Vector3d start(box.GetMinPoint().X(), midY, box.GetMinPoint().Z());
    const kest::Vector3d end(box.GetMaxPoint().X(), midY, box.GetMaxPoint().Z());
    // The middle case tells the two rules apart: another sheet's view gets no grip but still gets
    // the snap line, while the plan view gets neither.
    const struct {
        const char* Name;
        const kest::IModelView* View;
        size_t Grips;
        bool Snaps;
    } cases[] = {{"its sheet view", SheetView(), 1, true},
                 {"another sheet's view", otherSheet, 0, true},
                 {"the plan view", m_view, 0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(Manipulator(m_title->GetOwnerElement())->CreateAuxiliaryElements(c.View).size(), c.Grips) << c.Name;
        const std::vector<kest::Vector3d> line = SnapLine(Snap(m_title->GetOwnerElement()), c.View);
        // Must be an assertion that stops the test, since line[0] and line[1] are read below. For
        // the plan view the list is empty, hence the continue before those reads.
        ASSERT_EQ(line.size(), c.Snaps ? 2u : 0u) << c.Name;
        if (!c.Snaps) continue;
        EXPECT_TRUE(line[0].IsAlmostEqual(start)) << c.Name;
        EXPECT_TRUE(line[1].IsAlmostEqual(end)) << c.Name;
    }
    EXPECT_TRUE(Warnings().empty());
}

// Stands in for the factory of shape handles and returns null, so the manipulator meets a creation
// that fails after all its lookups have succeeded.
kest::IElementShapeHandle* RefuseHandle(kest::IDocument*, const kest::ElementId&,
                                        kest::OwnerPtr<kest::IElementShapeHandleBehavior>) {
    return nullptr;
}

// Each failed lookup answers an empty list with its warning; a refused
// handle leaves no invalid id in the list.
TEST_F(RetiredTitleComponents, FailedLookupsAnswerEmptyListsWithTheirWarning) {
    // This element is given no external object, so its components have an owner but find no title.
    // It is created before the elements are counted, which keeps it out of the comparison at the
    // end.
    kest::IElement* bare = kest::IGenericElement::Create(m_document.get(), L"无标题", kest::UniIdentity());
    bare->SetComponent<kest::IElementUiManipulatorComponent>(NewManipulator());
    bare->SetComponent<kest::IElementSnapComponent>(NewSnap());
    // These two are never set on an element, so they have no owner to look up.
    ViewportTitleUiManipulatorComponent_deprecated unboundManipulator;
    TitleSnapComponent_deprecated unboundSnap;
    const struct {
        const char* Name;
        kest::IElementUiManipulatorComponent* Manipulator;
        kest::IElementSnapComponent* Snap;
        const kest::IModelView* View;
        // The components word the same failure differently, so each case carries two texts. For a
        // missing title the manipulator's warning ends with a full stop and the snap's does not;
        // for a missing owner they name different pointers.
        std::wstring ManipulatorWarning;
        std::wstring SnapWarning;
    } cases[] = {
        {"no view", Manipulator(m_title->GetOwnerElement()), Snap(m_title->GetOwnerElement()), nullptr,
         L"pModelView为空", L"pModelView为空"},
        {"no owner", &unboundManipulator, &unboundSnap, SheetView(), L"m_pElement为空", L"pGenericElement为空"},
        {"no title", Manipulator(bare), Snap(bare), SheetView(), L"pTitle为空。", L"pTitle为空"},
    };
    const size_t before = ElementCount();
    for (const auto& c : cases) {
        // Cleared before each call, because the comparison is with a list of exactly one warning
        // and an earlier one would make it fail.
        ClearWarnings();
        EXPECT_TRUE(c.Manipulator->CreateAuxiliaryElements(c.View).empty()) << c.Name;
        EXPECT_EQ(Warnings(), std::vector<std::wstring>{c.ManipulatorWarning}) << c.Name;
        ClearWarnings();
        EXPECT_TRUE(c.Snap->GetRemoteSnappableGeometry(c.View).empty()) << c.Name;
        EXPECT_EQ(Warnings(), std::vector<std::wstring>{c.SnapWarning}) << c.Name;
    }

    ClearWarnings();
    {
        // The refusing factory is limited to this block, which holds only the one call that needs
        // it.
        const qimtest::ScopedFactory<kest::IElementShapeHandle> refusing(&RefuseHandle);
        EXPECT_TRUE(Manipulator(m_title->GetOwnerElement())->CreateAuxiliaryElements(SheetView()).empty());
    }
    EXPECT_EQ(Warnings(), std::vector<std::wstring>{L"pGripPoint为空"});
    // Covers the three table cases and the refused handle together: none of them may leave an
    // element behind.
    EXPECT_EQ(ElementCount(), before);
}

// ---- documents that hold them ----

class RetiredTitleComponentsFile : public RetiredTitleComponents {
protected:
    void TearDown() override {
        // Removing a path that does not exist is not an error, so this also works for a test that
        // stopped before its second save.
        for (const std::string& path : {m_path, m_copy}) std::filesystem::remove(path);
        RetiredTitleComponents::TearDown();
    }
    // The rows of the two components and of the title's grip handle.
    static std::vector<std::string> RetiredRows(const std::string& path, kest::ElementId handle) {
        const std::string id = std::to_string(handle.AsInt64());
        // The slot condition takes these components from any element in the file, while the second
        // condition adds every object row of the handle. Each query is ordered, so the lists from
        // two files can be compared directly, row by row.
        std::vector<std::string> rows = StoredRows::Rows(
            path,
            "SELECT element_id, ord, slot, class_id, class_name, version FROM object WHERE slot IN "
            "('Component:kest::IElementUiManipulatorComponent', 'Component:kest::IElementSnapComponent') "
            "OR element_id = " +
                id + " ORDER BY element_id, ord");
        for (const std::string& row :
             StoredRows::Rows(path,
                              "SELECT element_id, ord, name, type, quote(value) FROM element_value "
                              "WHERE element_id = " +
                                  id + " ORDER BY ord"))
            rows.push_back(row);
        // Here the order goes by the first two selected columns, object_ord and then ord, which
        // keeps the properties of each object together.
        for (const std::string& row : StoredRows::Rows(path,
                                                       "SELECT object_ord, ord, name, type, quote(value) FROM "
                                                       "property WHERE element_id = " +
                                                           id + " ORDER BY 1, 2"))
            rows.push_back(row);
        return rows;
    }
    // The process id keeps test processes running side by side from sharing a file; for process
    // 4321 the name "saved" gives qim-retired-saved-4321.qimdoc. It uses no other member, so the
    // initialisers of m_path and m_copy can call it.
    std::string TempPath(const char* name) const {
        return (std::filesystem::temp_directory_path() /
                ("qim-retired-" + std::string(name) + "-" + std::to_string(::getpid()) + ".qimdoc"))
            .string();
    }
    const std::string m_path = TempPath("saved");
    const std::string m_copy = TempPath("copy");
};

// Saved with its grip handle and opened again, the title keeps both retired
// components, draws the same grip outline and snap line, and is saved back
// row for row as it was read.
TEST_F(RetiredTitleComponentsFile, OpensDrawsItsGripAndSnapLineAndSavesThemBackUnchanged) {
    const std::vector<kest::ElementId> grip =
        Manipulator(m_title->GetOwnerElement())->CreateAuxiliaryElements(SheetView());
    ASSERT_EQ(grip.size(), 1u);
    // Taken from the live title before saving, as the reference for the line read after opening.
    const std::vector<kest::Vector3d> line = SnapLine(Snap(m_title->GetOwnerElement()), SheetView());
    ASSERT_TRUE(kest::DocumentFile::Save(m_document.get(), m_path).Succeeded);
    const std::vector<std::string> stored = RetiredRows(m_path, grip[0]);
    const std::string titleId = std::to_string(TitleId().AsInt64());
    // Two component rows and at least one for the handle. Without this minimum, two empty results
    // would compare equal at the end and prove nothing.
    ASSERT_GE(stored.size(), 3u);
    // The separator is part of the comparison so that title 12 is not mistaken for element 123:
    // "12|" does not match "123".
    EXPECT_EQ(stored[0].substr(0, titleId.size() + 1), titleId + "|");

    kest::DocumentFileResult opened = kest::DocumentFile::Open(m_path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    EXPECT_TRUE(opened.Report.MissingClasses.empty());
    kest::IDocument* document = opened.Document.get();
    kest::IElement* element = document->GetElement(TitleId());
    ASSERT_NE(element, nullptr);
    // The casts to the concrete classes show that the retired types themselves were read back, not
    // some other component in the same slot.
    ASSERT_NE(kest::ObjectCast<ViewportTitleUiManipulatorComponent_deprecated>(Manipulator(element)), nullptr);
    ASSERT_NE(kest::ObjectCast<TitleSnapComponent_deprecated>(Snap(element)), nullptr);
    EXPECT_EQ(Manipulator(element)->GetOwnerElement(), element);
    EXPECT_EQ(Snap(element)->GetOwnerElement(), element);

    auto* title =
        kest::ObjectCast<qim::ViewportTitle>(kest::ObjectCast<kest::IGenericElement>(element)->GetExternalObject());
    ASSERT_NE(title, nullptr);
    kest::IModelView* sheetView = title->GetDrawingLayoutModelView();
    ASSERT_NE(sheetView, nullptr);
    // Equal ids mean the handle read from the file is found again and reused; a newly created one
    // would have a different id.
    EXPECT_EQ(Manipulator(element)->CreateAuxiliaryElements(sheetView), grip);
    auto* handle = kest::ObjectCast<kest::IElementShapeHandle>(document->GetElement(grip[0]));
    ASSERT_NE(handle, nullptr);
    const kest::OwnerPtr<kest::IGraphicsElementShape> outline =
        handle->GetBehavior()->CreateGrahicsElementShapeInModelView(sheetView);
    ASSERT_NE(outline, nullptr);
    const auto segments = outline->GetChildren();
    // The outline is the four sides of the title's box, and the first is the top edge from left to
    // right. For a box from (0,0,0) to (10,4,0) it runs from (0,4,0) to (10,4,0).
    ASSERT_EQ(segments.size(), 4u);
    const kest::Box3d box = title->GetBoundingBox();
    const auto* top = kest::ObjectCast<kest::IGraphicsCurve3d>(segments[0]);
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->GetCurve().GetStartPoint().IsAlmostEqual(
        {box.GetMinPoint().X(), box.GetMaxPoint().Y(), box.GetMinPoint().Z()}));
    EXPECT_TRUE(top->GetCurve().GetEndPoint().IsAlmostEqual(box.GetMaxPoint()));
    const std::vector<kest::Vector3d> readLine = SnapLine(Snap(element), sheetView);
    ASSERT_EQ(readLine.size(), 2u);
    EXPECT_TRUE(readLine[0].IsAlmostEqual(line[0]));
    EXPECT_TRUE(readLine[1].IsAlmostEqual(line[1]));
    // Asking for the grip, the outline and the snap line must not count as a change to the opened
    // document.
    EXPECT_TRUE(document->GetChangedElementIds().empty());
    EXPECT_TRUE(Warnings().empty());

    // Saved to a second path, so that the rows compared come from what was read and written again.
    ASSERT_TRUE(kest::DocumentFile::Save(document, m_copy).Succeeded);
    EXPECT_EQ(RetiredRows(m_copy, grip[0]), stored);
}

}  // namespace
