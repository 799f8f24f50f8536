// What a view draws is found from the elements filed under it, not from the
// whole document: the result stays what asking every element of the
// document gives, as titles and frames move between sheets, elements are
// deleted, hidden and added, and after the document is saved and read back.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <latch>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "QimDrawingLayoutFrame.h"
#include "QimDrawingLayoutUtils.h"
#include "QimDrawingLayoutVisibilityFilter.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "StoredRows.h"
#include "TestSupport.h"
#include "kest/DocumentFile.h"
#include "kest/DrawingElements.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParentReporter.h"
#include "kest/ElementStatus.h"
#include "kest/ElementViewSpecificShape.h"
#include "kest/ExternalData.h"
#include "kest/ExternalObject.h"
#include "kest/GenericElement.h"
#include "kest/GraphicsNode.h"
#include "kest/GraphicsStyle.h"
#include "kest/ModelView.h"
#include "kest/SheetDrawings.h"
#include "kest/ViewGraphics.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "qim/TextStyle.h"

namespace visibilitytest {
namespace {

using Categories = qim::BuiltInCategoryUniIdentities;
using Drawn = std::vector<std::pair<kest::ElementId, bool>>;

// Every element of the document asked in creation order, as drawing a view
// did before views knew what they may draw.
Drawn EveryElementAsked(const kest::IModelView* view) {
    // The pairs hold the element id and whether the graphics were made for this view, in the form
    // Collected returns, so the two lists can be compared directly.
    Drawn drawn;
    for (const kest::IElement* element : view->GetDocument()->GetAllElements()) {
        if (!view->IsElementVisible(element, true)) continue;
        if (const auto* specific = element->GetComponent<kest::IElementViewSpecificShapeComponent>()) {
            if (specific->CreateViewSpecificElementShape(view)) drawn.emplace_back(element->GetElementId(), true);
            // An element with this component is never drawn by its model shape, even when it makes
            // no shape for this view.
            continue;
        }
        const kest::IElementModelShape* shape = element->GetElementModelShape();
        // The shape only has to exist. An empty one counts as drawn, which is why the fixture can
        // hand out shapes without any nodes.
        if (shape && shape->GetGraphicsElementShape()) drawn.emplace_back(element->GetElementId(), false);
    }
    return drawn;
}

// Brings the result down to the same pairs in the order drawn, so a wrong order fails the
// comparison as well as a missing element.
Drawn Collected(const kest::IModelView* view) {
    Drawn drawn;
    for (const kest::ViewElementGraphics& graphics : kest::CollectViewGraphics(view))
        drawn.emplace_back(graphics.Element, graphics.IsViewSpecific);
    return drawn;
}

// Three sheets with the module's filter, two titled viewports and a frame
// each, a frame in the preview view, and lines, notes and model graphics
// that every view without a filter draws.
class SheetDrawingIndex : public qimtest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        m_frameType = kest::IInstanceType::Create(m_document.get(), L"图框", Categories::BICU_QIM_DRWAING_LAYOUT_FRAME);
        ASSERT_TRUE(m_frameType);
        // The frame type has to exist by now, because AddSheet ends by placing a frame of that
        // type.
        for (const wchar_t* name : {L"建施-01", L"建施-02", L"建施-03"}) AddSheet(m_document.get(), name);
        kest::IDrawingLine::Create(m_document.get(), {0, 0, 0}, {5, 5, 0});
        kest::IAnnotationText::Create(m_document.get(), L"注", {})
            ->GetElementModelShape()
            ->SetGraphicsElementShape(kest::IGraphicsElementShape::Create(0));
        // Belongs to the first sheet like that sheet's own frame and differs from it in the
        // preview flag. It is created last, which the order of dependants in a later test relies
        // on.
        m_preview = AddFrame(m_document.get(), *m_sheets[0], true);
        m_document->Regenerate();
    }

    // Appends to the fixture's lists in step: sheet n has the views, viewports and titles 2n and
    // 2n + 1 and the frame n. The tests index by this rule, so m_viewports[4] is the first
    // viewport of the third sheet. An ASSERT that fails here ends only this function, not the test
    // that called it.
    void AddSheet(kest::IDocument* document, const wchar_t* name) {
        kest::IDrawingLayout* sheet =
            kest::IDrawingLayoutManager::Get(document, nullptr)->CreateDrawingLayout(name, nullptr);
        ASSERT_TRUE(sheet);
        sheet->GetModelView()->SetElementVisibilityFilter(
            kest::OwnerPtr<kest::IElementVisibilityFilter>(new qim::DrawingLayoutVisibilityFilter()));
        m_sheets.push_back(sheet);
        for (int i = 0; i < 2; ++i) {
            kest::IModelView* view =
                kest::IModelView::Create(document, std::wstring(name) + std::to_wstring(i), L"PlanViewType", 0.01);
            view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {12000, 9000, 0}));
            m_views.push_back(view);
            // The two viewports of a sheet stand side by side, at x 20 and x 220.
            kest::IDrawingViewport* viewport = qim::DrawingLayoutUtils::CreateViewPort(
                sheet->GetModelView(), view->GetElementId(), {20.0 + 200 * i, 30, 0}, nullptr);
            ASSERT_TRUE(viewport);
            m_viewports.push_back(viewport->GetOwnerElement()->GetElementId());
            qim::ViewportTitleInput input;
            input.Document = document;
            input.ViewportId = viewport->GetOwnerElement()->GetElementId();
            input.ModelView = sheet->GetModelView();
            // Called once the document, the viewport and the view are filled in, and before the
            // title is created from the same input.
            qim::DrawingLayoutUtils::GetPresetParameters(document, input);
            qim::ViewportTitle* title = qim::ViewportTitle::Create(input);
            ASSERT_TRUE(title);
            // Switched on explicitly so that the titles count among what a sheet draws; one test
            // hides a title again to see it drop out.
            title->GetOwnerElement()->GetComponent<kest::IElementStatus>()->SetIsVisible(true);
            m_titles.push_back(title);
        }
        m_frames.push_back(AddFrame(document, *sheet, false));
    }

    // Returns null after recording a failure, since ASSERT is not possible in a function with a
    // result. The type comes from m_frameType, so the document has to be the one that type was
    // created in.
    kest::IInstance* AddFrame(kest::IDocument* document, const kest::IDrawingLayout& sheet, bool preview) {
        qim::DrawingLayoutFrameInput input;
        input.Document = document;
        input.InstanceTypeId = m_frameType->GetElementId();
        input.AssociatedPlaneId = sheet.GetModelViewId();
        input.CategoryUid = Categories::BICU_QIM_DRWAING_LAYOUT_FRAME;
        input.LayoutId = sheet.GetOwnerElement()->GetElementId();
        input.LayoutName = sheet.GetName();
        input.IsInPreviewView = preview;
        qim::IDrawingLayoutFrame* frame = qim::IDrawingLayoutFrame::Create(&input);
        // Create hands back the frame's data, while the tests need the element that carries it, so
        // the instance is looked up by its id.
        auto* instance =
            frame ? kest::ObjectCast<kest::IInstance>(document->GetElement(frame->GetElementId())) : nullptr;
        EXPECT_TRUE(instance);
        if (instance) instance->GetElementModelShape()->SetGraphicsElementShape(kest::IGraphicsElementShape::Create(0));
        return instance;
    }

    // Every sheet's view and every placed view draws what asking every element gives.
    void ExpectEveryViewAsBefore(kest::IDocument* document, const char* step) {
        SCOPED_TRACE(step);
        // Brings the document up to date after the edit of this step, before either way of finding
        // the elements is used.
        document->Regenerate();
        size_t drawnOnSheets = 0;
        for (kest::IElement* element : document->GetAllElements()) {
            const auto* view = kest::ObjectCast<kest::IModelView>(element);
            // The views are elements of the document themselves, so going through all elements
            // finds the sheets' views as well as the placed ones.
            if (!view) continue;
            const Drawn expected = EveryElementAsked(view);
            EXPECT_EQ(Collected(view), expected) << kest::ToUtf8(view->GetName());
            if (view->GetViewType() == L"DrawingLayoutViewType") drawnOnSheets += expected.size();
        }
        // Guards against passing with nothing drawn: two empty lists would be equal for every
        // view.
        EXPECT_GT(drawnOnSheets, 0u);
    }

    // The tests change the frame through this pointer, so the const is cast away here, in one
    // place.
    qim::IDrawingLayoutFrame* FrameData(kest::IInstance* instance) {
        return const_cast<qim::IDrawingLayoutFrame*>(qim::IDrawingLayoutFrame::Get(instance));
    }

    // The pointers below belong to the document. Nothing is taken out of these lists when an
    // element is deleted, so the indices stay stable, but an entry whose element is gone must not
    // be used again.
    kest::IInstanceType* m_frameType = nullptr;
    std::vector<kest::IDrawingLayout*> m_sheets;
    std::vector<kest::IModelView*> m_views;
    // Kept as ids, which is what titles are given when they move, and which still name the same
    // elements after the document is read back.
    std::vector<kest::ElementId> m_viewports;
    std::vector<qim::ViewportTitle*> m_titles;
    std::vector<kest::IInstance*> m_frames;
    kest::IInstance* m_preview = nullptr;
};

TEST_F(SheetDrawingIndex, ViewsDrawWhatAskingEveryElementGivesThroughEdits) {
    ExpectEveryViewAsBefore(m_document.get(), "built");
    // A sheet's view draws its own titles and frame, the line and the note;
    // the filter keeps the preview frame to its own sheet.
    EXPECT_EQ(Collected(m_sheets[1]->GetModelView()).size(), 2u + 1u + 2u);

    // From the first viewport of the first sheet to the first viewport of the third, which means
    // out of one sheet's drawing and into another's.
    m_titles[0]->SetViewportElementId(m_viewports[4]);
    ExpectEveryViewAsBefore(m_document.get(), "a title moved to the third sheet");
    FrameData(m_frames[1])->SetLayoutId(m_sheets[0]->GetOwnerElement()->GetElementId());
    ExpectEveryViewAsBefore(m_document.get(), "the second sheet's frame moved to the first");

    m_titles[3]->GetOwnerElement()->GetComponent<kest::IElementStatus>()->SetIsVisible(false);
    // A view is an element too, so once it has graphics it may have to be drawn by other views.
    m_views[0]->GetElementModelShape()->SetGraphicsElementShape(kest::IGraphicsElementShape::Create(0));
    ExpectEveryViewAsBefore(m_document.get(), "a title hidden, a view given graphics");

    // Takes the second viewport of the third sheet, and with it the title that was created for it.
    ASSERT_TRUE(m_document->DeleteElement(m_viewports[5]));
    ASSERT_TRUE(m_document->DeleteElement(m_preview->GetElementId()));
    ExpectEveryViewAsBefore(m_document.get(), "a viewport with its title and the preview frame deleted");
    // The title moved in the first step now sits on a viewport of this sheet. From here on the
    // entries for the third sheet in the fixture's lists are no longer usable.
    ASSERT_TRUE(m_document->DeleteElement(m_sheets[2]->GetOwnerElement()->GetElementId()));
    ExpectEveryViewAsBefore(m_document.get(), "the third sheet deleted");

    AddSheet(m_document.get(), L"建施-04");
    // The new sheet was appended, so the last title is its second one. It moves to a viewport that
    // has been there since the start.
    m_titles.back()->SetViewportElementId(m_viewports[1]);
    ExpectEveryViewAsBefore(m_document.get(), "a sheet added, its last title moved to the first sheet");
}

TEST_F(SheetDrawingIndex, ViewsDrawTheSameAfterReadingTheDocumentBack) {
    // Moved before saving, so the title's place has to come from what was stored and not from the
    // sheet it was created on.
    m_titles[2]->SetViewportElementId(m_viewports[0]);
    const std::string path = (std::filesystem::path(::testing::TempDir()) / "sheet-drawing-index.qimdoc").string();
    ASSERT_TRUE(kest::DocumentFile::Save(m_document.get(), path).Succeeded);
    kest::DocumentFileResult opened = kest::DocumentFile::Open(path);
    // Removed as soon as it has been read, before any assertion can end the test; the checks below
    // work on the document in memory.
    std::filesystem::remove(path);
    ASSERT_TRUE(opened.Succeeded);
    ExpectEveryViewAsBefore(opened.Document.get(), "read back");
    // The same elements, kept with their ids, drawn in the same sheets.
    const std::vector<kest::IDrawingLayout*> read =
        kest::IDrawingLayoutManager::Get(opened.Document.get(), nullptr)->GetAllDrawingLayouts();
    ASSERT_EQ(read.size(), m_sheets.size());
    // Sheets are matched by position, which needs the list of layouts to keep its creation order
    // through the file.
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(Collected(read[i]->GetModelView()), Collected(m_sheets[i]->GetModelView()));
}

// A vector of plain pointers does not convert to a vector of const pointers, so the elements are
// copied over by range.
std::vector<const kest::IDrawingLayout*> SheetsOf(kest::IDocument* document) {
    const std::vector<kest::IDrawingLayout*> sheets =
        kest::IDrawingLayoutManager::Get(document, nullptr)->GetAllDrawingLayouts();
    return {sheets.begin(), sheets.end()};
}

// Threads drawing a document just read, whose index and services are made
// as they are first asked for, draw the bytes one thread draws.
TEST_F(SheetDrawingIndex, SheetsDrawnOnSeveralThreadsAreWhatOneThreadDraws) {
    // Three more sheets beside the three of the fixture, which gives the six results expected
    // below.
    for (int i = 0; i < 3; ++i) AddSheet(m_document.get(), (L"建施-1" + std::to_wstring(i)).c_str());
    m_document->Regenerate();
    const std::vector<std::string> alone = kest::DrawSheets(SheetsOf(m_document.get()), 1);
    ASSERT_EQ(alone.size(), 6u);
    // Two sheets that differ show that the results depend on the sheet; otherwise a mix-up between
    // threads could go unnoticed.
    EXPECT_NE(alone[0], alone[1]);
    const std::string path = (std::filesystem::path(::testing::TempDir()) / "sheet-drawing-threads.qimdoc").string();
    ASSERT_TRUE(kest::DocumentFile::Save(m_document.get(), path).Succeeded);
    kest::DocumentFileResult opened = kest::DocumentFile::Open(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(opened.Succeeded);
    // Nothing but the list of sheets has been asked of this document before, and it is not
    // regenerated first, so the remaining first requests fall to the drawing threads.
    EXPECT_EQ(kest::DrawSheets(SheetsOf(opened.Document.get()), 4), alone);
    // The fixture's recorder of data reads is told on every reading thread; it is not made for that.
    m_regen.reset();
    // More threads than sheets, 16 for 6, so some of them have no sheet of their own to draw.
    EXPECT_EQ(kest::DrawSheets(SheetsOf(m_document.get()), 16), alone);
    EXPECT_TRUE(kest::DrawSheets({}, 4).empty());
}

// Services made on first ask by threads reading a new document at once are
// one service each, and one removed is gone for every thread.
TEST_F(SheetDrawingIndex, ThreadsAskingANewDocumentAtOnceShareOneServiceOfEachKind) {
    constexpr size_t kThreads = 8;
    using Found = std::array<const void*, 3>;
    auto askAtOnce = [&](kest::IDocument* document) {
        // Sized before the threads start and never resized, so each thread can write its own slot
        // without a lock. The results are read only after all threads are joined.
        std::vector<Found> found(kThreads);
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (size_t i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                // Holds each thread until all eight have arrived, so that their first requests
                // fall as close together as possible.
                start.arrive_and_wait();
                found[i] = {qim::ITextStyleManager::Get(document), kest::IDrawingLayoutManager::Get(document, nullptr),
                            kest::IGraphicsStyleManager::Get(document)};
            });
        for (std::thread& thread : threads) thread.join();
        return found;
    };
    // A race does not show every time, so it is tried ten times, each on a new document whose
    // services have not been asked for yet.
    for (int round = 0; round < 10; ++round) {
        kest::OwnerPtr<kest::IDocument> document = kest::IDocument::Create(L"services");
        const std::vector<Found> found = askAtOnce(document.get());
        for (const Found& one : found) {
            EXPECT_EQ(one, found[0]);
            for (const void* service : one) EXPECT_NE(service, nullptr);
        }
        qimtest::RemoveTextStyleManager(document.get());
        // The text style manager stays null and is not made again by being asked for, while the
        // other two are still the same objects as in the first round.
        for (const Found& one : askAtOnce(document.get())) EXPECT_EQ(one, (Found{nullptr, found[0][1], found[0][2]}));
    }
}

// Dependants are found from what each element reports, in creation order,
// and follow its changes.
TEST_F(SheetDrawingIndex, ElementsDependingOnAViewportAreItsTitles) {
    const kest::ElementId viewport = m_viewports[0];
    // Turns the elements into ids in the order given, so the expectations below check the order as
    // well.
    auto dependants = [&](const kest::ElementId& id) {
        std::vector<kest::ElementId> ids;
        for (const kest::IElement* element : m_document->GetElementsDependingOn(id))
            ids.push_back(element->GetElementId());
        return ids;
    };
    EXPECT_EQ(dependants(viewport), std::vector<kest::ElementId>{m_titles[0]->GetOwnerElementId()});
    m_titles[1]->SetViewportElementId(viewport);
    // Both titles are listed by creation, not by when they came to depend on the viewport.
    EXPECT_EQ(dependants(viewport),
              (std::vector<kest::ElementId>{m_titles[0]->GetOwnerElementId(), m_titles[1]->GetOwnerElementId()}));
    EXPECT_TRUE(dependants(m_viewports[1]).empty());
    const kest::ElementId sheet = m_sheets[0]->GetOwnerElement()->GetElementId();
    std::vector<kest::ElementId> onSheet = dependants(sheet);
    // Only direct dependants are listed: the titles depend on the viewports and do not appear
    // here. The preview frame comes last because SetUp creates it after all the sheets.
    EXPECT_EQ(onSheet, (std::vector<kest::ElementId>{m_viewports[0], m_viewports[1], m_frames[0]->GetElementId(),
                                                     m_preview->GetElementId()}));
    ASSERT_TRUE(m_document->DeleteElement(m_titles[0]->GetOwnerElementId()));
    EXPECT_EQ(dependants(viewport), std::vector<kest::ElementId>{m_titles[1]->GetOwnerElementId()});
}

// A sheet's viewports and a sheet by its name, as a scan of every viewport
// and every sheet finds them, through renames, new viewports and deletions.
TEST_F(SheetDrawingIndex, SheetsFindTheirViewportsAndNamesAsAScanDoes) {
    kest::IDrawingLayoutManager* manager = kest::IDrawingLayoutManager::Get(m_document.get(), nullptr);
    auto expectAsScanned = [&](const char* step) {
        SCOPED_TRACE(step);
        for (kest::IDrawingLayout* sheet : manager->GetAllDrawingLayouts()) {
            std::vector<kest::IDrawingViewport*> scanned;
            // The order of this scan is part of the expectation, since the sheet's list has to be
            // equal element for element.
            for (kest::IElement* element : m_document->GetElementsByCategory(Categories::BICU_DRAWING_VIEWPORT)) {
                auto* viewport = kest::ObjectCast<kest::IDrawingViewport>(
                    kest::ObjectCast<kest::IGenericElement>(element)->GetExternalObject());
                if (viewport->GetDrawingLayoutId() == sheet->GetOwnerElement()->GetElementId())
                    scanned.push_back(viewport);
            }
            EXPECT_EQ(sheet->GetViewports(), scanned);
            EXPECT_EQ(manager->GetDrawingLayout(sheet->GetName()), sheet);
        }
    };
    expectAsScanned("built");
    ASSERT_TRUE(m_sheets[1]->SetName(L"建施-12", nullptr));
    // Setting the layout name on a frame renames the sheet it belongs to, so the lookup by name
    // has to follow this path as well as SetName.
    FrameData(m_frames[2])->SetLayoutName(L"建施-13");
    EXPECT_EQ(manager->GetDrawingLayout(L"建施-02"), nullptr);
    EXPECT_EQ(manager->GetDrawingLayout(L"建施-03"), nullptr);
    EXPECT_EQ(manager->GetDrawingLayout(L"建施-13"), m_sheets[2]);
    // The name now belongs to the second sheet. A name in use is refused, and the first sheet
    // keeps its own.
    EXPECT_FALSE(m_sheets[0]->SetName(L"建施-12", nullptr));
    expectAsScanned("two sheets renamed");
    ASSERT_TRUE(qim::DrawingLayoutUtils::CreateViewPort(m_sheets[0]->GetModelView(), m_views[3]->GetElementId(),
                                                        {500, 30, 0}, nullptr));
    ASSERT_TRUE(m_document->DeleteElement(m_viewports[0]));
    ASSERT_TRUE(m_document->DeleteElement(m_sheets[1]->GetOwnerElement()->GetElementId()));
    EXPECT_EQ(manager->GetDrawingLayout(L"建施-12"), nullptr);
    expectAsScanned("a viewport placed, another and a sheet deleted");
    // The first sheet began with two viewports, got one and lost one: 2 + 1 - 1 = 2.
    EXPECT_EQ(m_sheets[0]->GetViewports().size(), 2u);
}

// ---- deletion ----

template <class F>
void ForEachModuleObject(kest::IElement& element, F&& f) {
    // An element can hold module objects in two places: the external object of a generic element,
    // and external data stored under keys. The function f is called with both types, so callers
    // pass a lambda with an auto parameter.
    if (auto* generic = kest::ObjectCast<kest::IGenericElement>(&element))
        if (kest::IExternalObject* object = generic->GetExternalObject()) f(*object);
    if (kest::IExternalDataComponent* component = element.GetExternalDataComponent())
        for (const std::wstring& key : component->GetKeys())
            if (kest::IExternalData* data = component->GetExternalData(key)) f(*data);
}

// Everything the element holds reports into one list, so a parent named by any of its objects
// counts for the whole element.
kest::ElementParentList ParentsOf(kest::IElement& element) {
    kest::ElementParentList parents;
    ForEachModuleObject(element, [&](const auto& object) { object.ReportParents(parents); });
    return parents;
}

bool AnyIn(const std::vector<kest::ElementId>& ids, const std::set<kest::ElementId>& set) {
    return std::any_of(ids.begin(), ids.end(), [&](const kest::ElementId& id) { return set.count(id) > 0; });
}

// Deletion as it was done by asking every element of the document for its parents.
void DeleteByScan(kest::IDocument* document, const kest::ElementId& id) {
    const std::vector<kest::IElement*> elements = document->GetAllElements();
    // Collected for every element before anything changes, so the passes below work on one fixed
    // picture of the document.
    std::map<kest::ElementId, kest::ElementParentList> parents;
    for (kest::IElement* element : elements) parents[element->GetElementId()] = ParentsOf(*element);
    std::set<kest::ElementId> doomed{id};
    // Repeats until a whole pass adds nothing. Deleting a sheet dooms its viewports, and those
    // doom their titles. A child that comes before its parent in the list is missed by the pass
    // that dooms the parent and caught by the next one.
    for (bool grew = true; grew;) {
        grew = false;
        for (kest::IElement* element : elements) {
            const kest::ElementId e = element->GetElementId();
            if (!doomed.count(e) && AnyIn(parents[e].Strong, doomed)) grew = doomed.insert(e).second;
        }
    }
    // Runs once the set is complete and before anything is removed. Only survivors with a weak
    // parent in the set are told; an element that is going away itself needs no update.
    for (kest::IElement* element : elements)
        if (!doomed.count(element->GetElementId()) && AnyIn(parents[element->GetElementId()].Weak, doomed))
            ForEachModuleObject(*element, [&](auto& object) { object.UpdateForWeakParentDeletion(doomed); });
    // Removed from the newest to the oldest, so an element created after its parent goes before
    // it.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (doomed.count((*it)->GetElementId())) document->RemoveElement__((*it)->GetElementId());
}

struct DeletionCase {
    // Also used in the test's name and in its file names, so it has to be unique and made of
    // letters and digits only.
    const char* Title;
    const char* Doomed;  // a key of Deletion::Candidates
};

// Found by GoogleTest through the argument's namespace; without it a failing case would be printed
// as raw bytes.
void PrintTo(const DeletionCase& c, std::ostream* os) { *os << c.Title; }

const DeletionCase kDeletionCases[] = {
    {"AViewportWithItsTitle", "viewport"},
    {"ASheetWithViewportsAndFrame", "sheet"},
    {"ASheetsView", "sheet view"},
    {"AViewShownByTwoViewports", "view shown twice"},
    {"ATitleTypeInUse", "title type"},
    {"ATextStyleTitlesUse", "text style"},
    {"AFrame", "frame"},
    {"ATitleAlone", "title"},
};

// Derives from the fixture to reuse its document; the tests written for the base fixture are not
// repeated for each case.
class Deletion : public SheetDrawingIndex, public ::testing::WithParamInterface<DeletionCase> {
protected:
    // What the cases delete; ids stay when the document is read back.
    std::map<std::string, kest::ElementId> Candidates() const {
        // Reads the fixture's lists at the time of the call, so it has to be called after the test
        // has added its fourth sheet. The last title is then one of that sheet, created when a
        // title type existed.
        return {{"viewport", m_viewports[1]},
                {"sheet", m_sheets[1]->GetOwnerElement()->GetElementId()},
                {"sheet view", m_sheets[0]->GetModelView()->GetElementId()},
                {"view shown twice", m_views[0]->GetElementId()},
                {"title type", m_titles.back()->GetOwnerElement()->GetBasicInformation()->GetTypeId()},
                {"text style", m_titles[2]->GetNameTextStyleId()},
                {"frame", m_frames[2]->GetElementId()},
                {"title", m_titles[3]->GetOwnerElementId()}};
    }
    std::string Path(const std::string& name) const {
        // One set of files per case: the cases may run at once.
        const std::string file = std::string("deletion-") + GetParam().Title + "-" + name + ".qimdoc";
        return (std::filesystem::path(::testing::TempDir()) / file).string();
    }
    // Each call reads the base file anew, so the two documents of a case start out equal and share
    // no objects.
    kest::OwnerPtr<kest::IDocument> OpenCopy() {
        kest::DocumentFileResult opened = kest::DocumentFile::Open(Path("base"));
        EXPECT_TRUE(opened.Succeeded);
        return std::move(opened.Document);
    }
};

// The same document deleted from by the index and by asking every element
// stores the same rows; afterwards the index answers what a scan answers.
TEST_P(Deletion, RemovesAndUpdatesWhatAScanOfEveryElementDid) {
    // A second viewport showing the first view, on the second sheet.
    kest::IDrawingViewport* twice = qim::DrawingLayoutUtils::CreateViewPort(
        m_sheets[1]->GetModelView(), m_views[0]->GetElementId(), {600, 30, 0}, nullptr);
    // The first view is now shown on two sheets, which is what the case "view shown twice" needs.
    ASSERT_TRUE(twice);
    // A sheet whose titles have a type.
    ASSERT_TRUE(qim::IViewportTitleType::Create(m_document.get(), L"视口标题类型"));
    AddSheet(m_document.get(), L"建施-04");
    m_document->Regenerate();
    ASSERT_TRUE(kest::DocumentFile::Save(m_document.get(), Path("base")).Succeeded);
    // An unknown key makes at() throw, so a misspelt case fails instead of deleting nothing.
    const kest::ElementId doomed = Candidates().at(GetParam().Doomed);
    // An element without a type or a text style would give an invalid id, and the case would then
    // compare two untouched documents.
    ASSERT_TRUE(doomed.IsValid());

    kest::OwnerPtr<kest::IDocument> scanned = OpenCopy();
    kest::OwnerPtr<kest::IDocument> indexed = OpenCopy();
    ASSERT_TRUE(scanned && indexed);
    const size_t before = indexed->GetAllElements().size();
    DeleteByScan(scanned.get(), doomed);
    ASSERT_TRUE(indexed->DeleteElement(doomed));
    // Comparing the two files would not notice if neither way removed anything, so the drop in the
    // number of elements is checked by itself.
    EXPECT_LT(indexed->GetAllElements().size(), before);
    EXPECT_FALSE(indexed->DeleteElement(doomed)) << "gone already";
    // Both are regenerated the same way before saving, so a difference in the rows comes from the
    // deletion.
    scanned->Regenerate();
    indexed->Regenerate();
    ASSERT_TRUE(kest::DocumentFile::Save(scanned.get(), Path("scanned")).Succeeded);
    ASSERT_TRUE(kest::DocumentFile::Save(indexed.get(), Path("indexed")).Succeeded);
    EXPECT_EQ(qimtest::FileRows(Path("indexed"), qimtest::kStoredRows),
              qimtest::FileRows(Path("scanned"), qimtest::kStoredRows));

    for (kest::IElement* element : indexed->GetAllElements()) {
        const kest::ElementId id = element->GetElementId();
        // The qualified call skips the document's own override and runs the base class version,
        // which serves as the scan here. It is asked for every element left, so entries of deleted
        // elements that stayed in the index would show up.
        EXPECT_EQ(indexed->GetElementsDependingOn(id), indexed->IDocument::GetElementsDependingOn(id)) << id.AsInt64();
    }
    for (const char* name : {"base", "scanned", "indexed"}) std::filesystem::remove(Path(name));
}

// Names each case by its title instead of by its number in the table.
INSTANTIATE_TEST_SUITE_P(Cases, Deletion, ::testing::ValuesIn(kDeletionCases),
                         [](const auto& info) { return std::string(info.param.Title); });

}  // namespace
}  // namespace visibilitytest
