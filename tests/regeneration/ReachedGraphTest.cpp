// A document read from a file builds calculators only for what a run
// reaches. Two copies of one file, one regenerating as reached and one in
// checking mode (the whole graph, each calculator's inputs checked against
// what its element depends on), get the same random edits: the same
// calculators run and the files they save hold the same rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "QimDrawingLayoutFrame.h"
#include "QimDrawingLayoutUtils.h"
#include "QimDrawingLayoutVisibilityFilter.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "StoredRows.h"
#include "TestSupport.h"
#include "kest/DocumentFile.h"
#include "kest/DrawingLayout.h"
#include "kest/GenericElement.h"
#include "kest/ModelView.h"
#include "kest/ParameterPanel.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "qim/TextStyle.h"

namespace {

using Categories = qim::BuiltInCategoryUniIdentities;
using Lines = std::vector<std::string>;

// What a document's runs executed, and what checking found out of reach.
class RunRecorder final : public kest::IRegenerationObserver {
public:
    void OnCalculatorExecuted(const kest::ICalculator& calculator) override {
        // Both copies come from the same file, so name and object id identify the same calculator
        // in each.
        m_ran.push_back(kest::ToUtf8(calculator.GetCalculatorName()) + "#" +
                        std::to_string(calculator.GetRegenDataId().ObjectId));
    }
    void OnInputOutOfReach(const kest::ICalculator& calculator, const kest::RegenDataId& id) override {
        OutOfReach.push_back(kest::ToUtf8(calculator.GetCalculatorName()) + " reads " + std::to_string(id.ObjectId));
    }
    // Sorted: the two graphs may order independent calculators differently.
    Lines TakeRan() {
        // The swap empties m_ran, so each call returns what ran since the last one.
        Lines ran;
        ran.swap(m_ran);
        std::sort(ran.begin(), ran.end());
        return ran;
    }
    // TakeRan does not empty this, so one entry fails the check in every later step too, even
    // after the file is opened again.
    Lines OutOfReach;

private:
    Lines m_ran;
};

std::vector<kest::ElementId> IdsOf(kest::IDocument* document, const kest::UniIdentity& category) {
    std::vector<kest::ElementId> ids;
    for (const kest::IElement* element : document->GetElementsByCategory(category))
        ids.push_back(element->GetElementId());
    return ids;
}

// Null when the element is not a generic one or its external object is not a T. Callers test for
// that, and the edit then does nothing.
template <class T>
T* ExternalObject(kest::IDocument* document, const kest::ElementId& id) {
    auto* generic = kest::ObjectCast<kest::IGenericElement>(document->GetElement(id));
    return generic ? kest::ObjectCast<T>(generic->GetExternalObject()) : nullptr;
}

// FindEntry has to come before Edit because it fills in the parameter id. The result is false when
// the panel has no such entry or the edit does not succeed.
bool EditByName(kest::IElement* element, const std::wstring& name, const std::wstring& value) {
    kest::ParameterPanel panel(element);
    kest::ParameterPanelEntry entry;
    return element && panel.FindEntry(name, entry) && panel.Edit(entry.ParameterId, value).Succeeded;
}

// One edit, named by kind and by the ids of the elements it touches, so
// that it does the same to both copies.
struct Edit {
    int Kind = 0;
    kest::ElementId Target;
    kest::ElementId Other;
    double Amount = 0;
    // Has to match the kinds that Apply and RandomEdit handle, 0 to 6. A new kind needs a case in
    // both switches, since Apply's default deletes the target and RandomEdit's default picks a
    // viewport.
    static constexpr int kKinds = 7;
};

// Called once for each copy with the same edit. Elements are looked up by id in the given
// document, so no pointer from one copy is used in the other.
void Apply(kest::IDocument* document, const Edit& edit) {
    switch (edit.Kind) {
        case 0:
            EXPECT_TRUE(EditByName(document->GetElement(edit.Target), L"标题名称",
                                   L"改名" + std::to_wstring(static_cast<int>(edit.Amount))));
            return;
        case 1:
            // The move is relative, so repeated moves keep changing the position: an amount of 10
            // shifts the viewport by 10 and -5.
            if (auto* viewport = ExternalObject<kest::IDrawingViewport>(document, edit.Target))
                viewport->MoveTo(viewport->GetLeftDownPoint() + kest::Vector3d(edit.Amount, -edit.Amount / 2, 0));
            return;
        case 2:
            // Amounts of 1 to 40 give sizes from 2.1 to 6.0; 15 gives 3.5. The lookup returns a
            // const style, hence the cast before the setter.
            if (const qim::TextStyle* style = qim::TextStyle::Get(document, edit.Target))
                const_cast<qim::TextStyle*>(style)->SetCharSize(2.0 + edit.Amount / 10);
            return;
        case 3:
            if (const auto* type = kest::ObjectCast<qim::ViewportTitleType>(
                    qim::ViewportTitleType::GetTitleType(document, edit.Target)))
                const_cast<qim::ViewportTitleType*>(type)->SetIndexCharSize(2.0 + edit.Amount / 10);
            return;
        case 4:
            // Gives scales from 1/51 to 1/90, never the 0.01 with which BuildSheets creates its
            // views.
            if (auto* view = kest::ObjectCast<kest::IModelView>(document->GetElement(edit.Target)))
                view->SetViewScale(1.0 / (50 + edit.Amount));
            return;
        case 5:
            // Other is drawn at random, so it may be the viewport that the title already has.
            if (auto* title = ExternalObject<qim::ViewportTitle>(document, edit.Target))
                title->SetViewportElementId(edit.Other);
            return;
        // Kind 6, the deletion of a viewport.
        default: document->DeleteElement(edit.Target);
    }
}

class ReachedGraph : public qimtest::DocumentTest {
protected:
    void TearDown() override {
        // The recorders are members of this fixture, so they are taken off before the documents
        // are let go. Both pointers are null in a test that was skipped before opening anything.
        if (m_reached) m_reached->RemoveRegenerationObserver(&m_reachedRuns);
        if (m_full) m_full->RemoveRegenerationObserver(&m_fullRuns);
        m_reached.reset();
        m_full.reset();
        std::filesystem::remove_all(m_folder);
        DocumentTest::TearDown();
    }

    std::string Path(const std::string& name) const { return (m_folder / (name + ".qimdoc")).string(); }

    // Sheets of two titled views and a frame, titles of a type, and a view shown on two sheets.
    void BuildSheets(int sheets) {
        kest::IDocument* document = m_document.get();
        ASSERT_TRUE(qim::IViewportTitleType::Create(document, L"视口标题类型"));
        kest::IInstanceType* frameType =
            kest::IInstanceType::Create(document, L"图框", Categories::BICU_QIM_DRWAING_LAYOUT_FRAME);
        ASSERT_TRUE(frameType);
        // The first view made, shown again by the second viewport of each sheet, the first sheet
        // included. With three sheets that makes three plan views and six viewports, four of which
        // show this view.
        kest::IModelView* shared = nullptr;
        for (int s = 0; s < sheets; ++s) {
            kest::IDrawingLayout* sheet = kest::IDrawingLayoutManager::Get(document, nullptr)
                                              ->CreateDrawingLayout(L"建施-" + std::to_wstring(s + 1), nullptr);
            ASSERT_TRUE(sheet);
            sheet->GetModelView()->SetElementVisibilityFilter(
                kest::OwnerPtr<kest::IElementVisibilityFilter>(new qim::DrawingLayoutVisibilityFilter()));
            for (int v = 0; v < 2; ++v) {
                const std::wstring name = L"平面图" + std::to_wstring(s) + L"-" + std::to_wstring(v);
                kest::IModelView* view =
                    v == 1 && shared ? shared : kest::IModelView::Create(document, name, L"PlanViewType", 0.01);
                ASSERT_TRUE(view);
                view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {12000, 9000, 0}));
                if (!shared) shared = view;
                // The two viewports of a sheet start at x 20 and x 220.
                kest::IDrawingViewport* viewport = qim::DrawingLayoutUtils::CreateViewPort(
                    sheet->GetModelView(), view->GetElementId(), {20.0 + 200 * v, 30, 0}, nullptr);
                ASSERT_TRUE(viewport);
                qim::ViewportTitleInput input;
                input.Document = document;
                input.ViewportId = viewport->GetOwnerElement()->GetElementId();
                input.ModelView = sheet->GetModelView();
                // Takes the input once document, viewport and view are set, and before Create uses
                // it.
                qim::DrawingLayoutUtils::GetPresetParameters(document, input);
                ASSERT_TRUE(qim::ViewportTitle::Create(input));
                ASSERT_TRUE(EditByName(viewport->GetOwnerElement(), L"PD - Viewport Title Visible", L"1"));
            }
            qim::DrawingLayoutFrameInput frame;
            frame.Document = document;
            frame.InstanceTypeId = frameType->GetElementId();
            frame.AssociatedPlaneId = sheet->GetModelViewId();
            frame.CategoryUid = Categories::BICU_QIM_DRWAING_LAYOUT_FRAME;
            frame.LayoutId = sheet->GetOwnerElement()->GetElementId();
            frame.LayoutName = sheet->GetName();
            ASSERT_TRUE(qim::IDrawingLayoutFrame::Create(&frame));
        }
        // Runs what the building marked before the save, so that both copies start from a file
        // with up-to-date results.
        document->Regenerate();
        ASSERT_TRUE(kest::DocumentFile::Save(document, Path("base")).Succeeded);
    }

    void OpenCopies(const std::string& path) {
        // The old documents are replaced below, so the recorders leave them first. The same two
        // recorders then serve the new pair.
        if (m_reached) m_reached->RemoveRegenerationObserver(&m_reachedRuns);
        if (m_full) m_full->RemoveRegenerationObserver(&m_fullRuns);
        // Opened twice so that each copy has a document of its own, with the same element ids.
        kest::DocumentFileResult reached = kest::DocumentFile::Open(path);
        kest::DocumentFileResult full = kest::DocumentFile::Open(path);
        ASSERT_TRUE(reached.Succeeded && full.Succeeded);
        m_reached = std::move(reached.Document);
        m_full = std::move(full.Document);
        // Only this copy checks, so only its recorder can receive inputs out of reach. The
        // observers are added last, so nothing that runs during opening is recorded.
        m_full->SetRegenerationChecking(true);
        m_reached->AddRegenerationObserver(&m_reachedRuns);
        m_full->AddRegenerationObserver(&m_fullRuns);
    }

    // Of the given kind, or of any kind (-1).
    Edit RandomEdit(std::mt19937& random, int kind) {
        // Taking the remainder of the generator's own numbers, whose sequence the standard fixes,
        // lets a seed repeat the same choices with any library; the standard distributions do not
        // promise that.
        auto pick = [&](const std::vector<kest::ElementId>& ids) {
            return ids.empty() ? kest::ElementId::InvalidID : ids[random() % ids.size()];
        };
        // Ids are drawn from one copy and used on both, so the two need not list their elements in
        // the same order.
        kest::IDocument* document = m_reached.get();
        Edit edit;
        edit.Kind = kind >= 0 ? kind : static_cast<int>(random() % Edit::kKinds);
        // From 1 to 40 and never 0, so a move really moves.
        edit.Amount = static_cast<double>(random() % 40 + 1);
        const std::vector<kest::ElementId> viewports = IdsOf(document, Categories::BICU_DRAWING_VIEWPORT);
        // Kinds 1 and 6 both fall to the default and take a viewport, so a deletion turned into a
        // move below keeps a fitting target. With four or more viewports, about one random
        // deletion in three stays; with three or fewer, none does. A kind asked for by the caller
        // is left as it is.
        switch (edit.Kind) {
            case 0:
            case 5: edit.Target = pick(IdsOf(document, Categories::BICU_VIEWPORT_TITLE)); break;
            case 2: edit.Target = pick(IdsOf(document, Categories::BICU_TEXT_STYLE)); break;
            case 3: edit.Target = pick(IdsOf(document, Categories::BICU_VIEWPORT_TITLE_TYPE)); break;
            case 4: edit.Target = pick(IdsOf(document, Categories::BICU_MODEL_VIEW)); break;
            default: edit.Target = pick(viewports);
        }
        // Drawn for every kind, though only kind 5 uses it.
        edit.Other = pick(viewports);
        // Deletion now and then, while the sheets still have viewports to spare.
        if (kind < 0 && edit.Kind == 6 && (viewports.size() < 4 || random() % 3)) edit.Kind = 1;
        return edit;
    }

    // Each edit runs the same calculators on both copies, none of them reading
    // beyond what its element depends on, and leaves the same rows to save.
    // With `fresh`, each edit is the first after the file is opened, and the kinds take turns.
    void ExpectSameThroughEdits(const std::string& path, unsigned seed, int edits, bool fresh) {
        std::mt19937 random(seed);
        size_t ran = 0;
        for (int step = 0; step < edits; ++step) {
            // With fresh, a new pair is opened for each step, so no earlier run has built any
            // calculators. Otherwise one pair is kept and the edits pile up on it.
            if (fresh || step == 0) OpenCopies(path);
            // With fresh, 14 steps go through the seven kinds twice, deletion included.
            const Edit edit = RandomEdit(random, fresh ? step % Edit::kKinds : -1);
            SCOPED_TRACE("step " + std::to_string(step) + ": edit " + std::to_string(edit.Kind) + " of " +
                         std::to_string(edit.Target.AsInt64()));
            Apply(m_reached.get(), edit);
            Apply(m_full.get(), edit);
            m_reached->Regenerate();
            m_full->Regenerate();
            // Kept in a variable because TakeRan empties the recorder and the list is needed again
            // for the count.
            const Lines reachedRan = m_reachedRuns.TakeRan();
            EXPECT_EQ(reachedRan, m_fullRuns.TakeRan());
            ran += reachedRan.size();
            EXPECT_EQ(m_fullRuns.OutOfReach, Lines{});
            // Starts with 1 or 0 for fresh, so the two calls within one test do not overwrite each
            // other's files: step 3 gives 1-3 and 0-3.
            const std::string name = std::to_string(fresh) + "-" + std::to_string(step);
            ASSERT_TRUE(kest::DocumentFile::Save(m_reached.get(), Path("reached-" + name)).Succeeded);
            ASSERT_TRUE(kest::DocumentFile::Save(m_full.get(), Path("full-" + name)).Succeeded);
            // Compares the stored rows rather than the bytes of the files.
            EXPECT_EQ(qimtest::FileRows(Path("reached-" + name), qimtest::kStoredRows),
                      qimtest::FileRows(Path("full-" + name), qimtest::kStoredRows));
        }
        // Two empty lists are equal as well, so without this the comparison could pass with
        // nothing having run.
        EXPECT_GT(ran, 0u) << "the edits reach calculators";
    }

    // Initialised while the fixture is built for a running test, when current_test_info is set.
    // Each test thus gets a folder named after itself.
    std::filesystem::path m_folder =
        std::filesystem::path(::testing::TempDir()) /
        ("reached-graph-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    kest::OwnerPtr<kest::IDocument> m_reached;
    kest::OwnerPtr<kest::IDocument> m_full;
    // Declared after the documents and so destroyed before them, which is why TearDown has to take
    // the recorders off.
    RunRecorder m_reachedRuns;
    RunRecorder m_fullRuns;
};

// Under valgrind (tools/valgrind.sh) each edit is tens of times slower: fewer random ones.
int RandomEdits() { return std::getenv("QIM_UNDER_VALGRIND") ? 6 : 20; }

TEST_F(ReachedGraph, RandomEditsOfSheetsRunWhatTheWholeGraphRuns) {
    // Made by the test and not in a SetUp, so that a skipped test creates no folder.
    std::filesystem::create_directories(m_folder);
    BuildSheets(3);
    // The first call tries each kind of edit twice on a newly opened file; the second lets random
    // edits build up on one pair of copies.
    ExpectSameThroughEdits(Path("base"), 25, 2 * Edit::kKinds, true);
    ExpectSameThroughEdits(Path("base"), 26, RandomEdits(), false);
}

// The demonstration's document, when a script has made it (see tests/CMakeLists.txt).
TEST_F(ReachedGraph, RandomEditsOfTheDemonstrationRunWhatTheWholeGraphRuns) {
    const char* demo = std::getenv("QIM_DEMO_DOCUMENT");
    // Returns from the test at once, but TearDown still runs.
    if (!demo) GTEST_SKIP() << "QIM_DEMO_DOCUMENT names no file";
    std::filesystem::create_directories(m_folder);
    // The demonstration file is only opened; the saves go to the test's own folder.
    ExpectSameThroughEdits(demo, 7, 2 * Edit::kKinds, true);
    ExpectSameThroughEdits(demo, 8, RandomEdits(), false);
}

}  // namespace
