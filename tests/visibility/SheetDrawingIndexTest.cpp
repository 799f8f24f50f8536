// What a view draws is found from the elements filed under it, not from the
// whole document: the result stays what asking every element of the
// document gives, as titles and frames move between sheets, elements are
// deleted, hidden and added, and after the document is saved and read back.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "QimDrawingLayoutFrame.h"
#include "QimDrawingLayoutUtils.h"
#include "QimDrawingLayoutVisibilityFilter.h"
#include "QimViewportTitle.h"
#include "TestSupport.h"
#include "kest/DocumentFile.h"
#include "kest/DrawingElements.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementStatus.h"
#include "kest/ElementViewSpecificShape.h"
#include "kest/GenericElement.h"
#include "kest/GraphicsNode.h"
#include "kest/ModelView.h"
#include "kest/SheetDrawings.h"
#include "kest/ViewGraphics.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace visibilitytest {
namespace {

using Categories = qim::BuiltInCategoryUniIdentities;
using Drawn = std::vector<std::pair<kest::ElementId, bool>>;

// Every element of the document asked in creation order, as drawing a view
// did before views knew what they may draw.
Drawn EveryElementAsked(const kest::IModelView* view) {
    Drawn drawn;
    for (const kest::IElement* element : view->GetDocument()->GetAllElements()) {
        if (!view->IsElementVisible(element, true)) continue;
        if (const auto* specific = element->GetComponent<kest::IElementViewSpecificShapeComponent>()) {
            if (specific->CreateViewSpecificElementShape(view)) drawn.emplace_back(element->GetElementId(), true);
            continue;
        }
        const kest::IElementModelShape* shape = element->GetElementModelShape();
        if (shape && shape->GetGraphicsElementShape()) drawn.emplace_back(element->GetElementId(), false);
    }
    return drawn;
}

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
        for (const wchar_t* name : {L"建施-01", L"建施-02", L"建施-03"}) AddSheet(m_document.get(), name);
        kest::IDrawingLine::Create(m_document.get(), {0, 0, 0}, {5, 5, 0});
        kest::IAnnotationText::Create(m_document.get(), L"注", {})
            ->GetElementModelShape()
            ->SetGraphicsElementShape(kest::IGraphicsElementShape::Create(0));
        m_preview = AddFrame(m_document.get(), *m_sheets[0], true);
        m_document->Regenerate();
    }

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
            kest::IDrawingViewport* viewport = qim::DrawingLayoutUtils::CreateViewPort(
                sheet->GetModelView(), view->GetElementId(), {20.0 + 200 * i, 30, 0}, nullptr);
            ASSERT_TRUE(viewport);
            m_viewports.push_back(viewport->GetOwnerElement()->GetElementId());
            qim::ViewportTitleInput input;
            input.Document = document;
            input.ViewportId = viewport->GetOwnerElement()->GetElementId();
            input.ModelView = sheet->GetModelView();
            qim::DrawingLayoutUtils::GetPresetParameters(document, input);
            qim::ViewportTitle* title = qim::ViewportTitle::Create(input);
            ASSERT_TRUE(title);
            title->GetOwnerElement()->GetComponent<kest::IElementStatus>()->SetIsVisible(true);
            m_titles.push_back(title);
        }
        m_frames.push_back(AddFrame(document, *sheet, false));
    }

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
        auto* instance =
            frame ? kest::ObjectCast<kest::IInstance>(document->GetElement(frame->GetElementId())) : nullptr;
        EXPECT_TRUE(instance);
        if (instance) instance->GetElementModelShape()->SetGraphicsElementShape(kest::IGraphicsElementShape::Create(0));
        return instance;
    }

    // Every sheet's view and every placed view draws what asking every element gives.
    void ExpectEveryViewAsBefore(kest::IDocument* document, const char* step) {
        SCOPED_TRACE(step);
        document->Regenerate();
        size_t drawnOnSheets = 0;
        for (kest::IElement* element : document->GetAllElements()) {
            const auto* view = kest::ObjectCast<kest::IModelView>(element);
            if (!view) continue;
            const Drawn expected = EveryElementAsked(view);
            EXPECT_EQ(Collected(view), expected) << kest::ToUtf8(view->GetName());
            if (view->GetViewType() == L"DrawingLayoutViewType") drawnOnSheets += expected.size();
        }
        EXPECT_GT(drawnOnSheets, 0u);
    }

    qim::IDrawingLayoutFrame* FrameData(kest::IInstance* instance) {
        return const_cast<qim::IDrawingLayoutFrame*>(qim::IDrawingLayoutFrame::Get(instance));
    }

    kest::IInstanceType* m_frameType = nullptr;
    std::vector<kest::IDrawingLayout*> m_sheets;
    std::vector<kest::IModelView*> m_views;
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

    m_titles[0]->SetViewportElementId(m_viewports[4]);
    ExpectEveryViewAsBefore(m_document.get(), "a title moved to the third sheet");
    FrameData(m_frames[1])->SetLayoutId(m_sheets[0]->GetOwnerElement()->GetElementId());
    ExpectEveryViewAsBefore(m_document.get(), "the second sheet's frame moved to the first");

    m_titles[3]->GetOwnerElement()->GetComponent<kest::IElementStatus>()->SetIsVisible(false);
    m_views[0]->GetElementModelShape()->SetGraphicsElementShape(kest::IGraphicsElementShape::Create(0));
    ExpectEveryViewAsBefore(m_document.get(), "a title hidden, a view given graphics");

    ASSERT_TRUE(m_document->DeleteElement(m_viewports[5]));
    ASSERT_TRUE(m_document->DeleteElement(m_preview->GetElementId()));
    ExpectEveryViewAsBefore(m_document.get(), "a viewport with its title and the preview frame deleted");
    ASSERT_TRUE(m_document->DeleteElement(m_sheets[2]->GetOwnerElement()->GetElementId()));
    ExpectEveryViewAsBefore(m_document.get(), "the third sheet deleted");

    AddSheet(m_document.get(), L"建施-04");
    m_titles.back()->SetViewportElementId(m_viewports[1]);
    ExpectEveryViewAsBefore(m_document.get(), "a sheet added, its last title moved to the first sheet");
}

TEST_F(SheetDrawingIndex, ViewsDrawTheSameAfterReadingTheDocumentBack) {
    m_titles[2]->SetViewportElementId(m_viewports[0]);
    const std::string path = (std::filesystem::path(::testing::TempDir()) / "sheet-drawing-index.qimdoc").string();
    ASSERT_TRUE(kest::DocumentFile::Save(m_document.get(), path).Succeeded);
    kest::DocumentFileResult opened = kest::DocumentFile::Open(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(opened.Succeeded);
    ExpectEveryViewAsBefore(opened.Document.get(), "read back");
    // The same elements, kept with their ids, drawn in the same sheets.
    const std::vector<kest::IDrawingLayout*> read =
        kest::IDrawingLayoutManager::Get(opened.Document.get(), nullptr)->GetAllDrawingLayouts();
    ASSERT_EQ(read.size(), m_sheets.size());
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_EQ(Collected(read[i]->GetModelView()), Collected(m_sheets[i]->GetModelView()));
}

std::vector<const kest::IDrawingLayout*> SheetsOf(kest::IDocument* document) {
    const std::vector<kest::IDrawingLayout*> sheets =
        kest::IDrawingLayoutManager::Get(document, nullptr)->GetAllDrawingLayouts();
    return {sheets.begin(), sheets.end()};
}

// Threads drawing a document just read, whose index and services are made
// as they are first asked for, draw the bytes one thread draws.
TEST_F(SheetDrawingIndex, SheetsDrawnOnSeveralThreadsAreWhatOneThreadDraws) {
    for (int i = 0; i < 3; ++i) AddSheet(m_document.get(), (L"建施-1" + std::to_wstring(i)).c_str());
    m_document->Regenerate();
    const std::vector<std::string> alone = kest::DrawSheets(SheetsOf(m_document.get()), 1);
    ASSERT_EQ(alone.size(), 6u);
    EXPECT_NE(alone[0], alone[1]);
    const std::string path = (std::filesystem::path(::testing::TempDir()) / "sheet-drawing-threads.qimdoc").string();
    ASSERT_TRUE(kest::DocumentFile::Save(m_document.get(), path).Succeeded);
    kest::DocumentFileResult opened = kest::DocumentFile::Open(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(opened.Succeeded);
    EXPECT_EQ(kest::DrawSheets(SheetsOf(opened.Document.get()), 4), alone);
    // The fixture's recorder of data reads is told on every reading thread; it is not made for that.
    m_regen.reset();
    EXPECT_EQ(kest::DrawSheets(SheetsOf(m_document.get()), 16), alone);
    EXPECT_TRUE(kest::DrawSheets({}, 4).empty());
}

// Dependants are found from what each element reports, in creation order,
// and follow its changes.
TEST_F(SheetDrawingIndex, ElementsDependingOnAViewportAreItsTitles) {
    const kest::ElementId viewport = m_viewports[0];
    auto dependants = [&](const kest::ElementId& id) {
        std::vector<kest::ElementId> ids;
        for (const kest::IElement* element : m_document->GetElementsDependingOn(id))
            ids.push_back(element->GetElementId());
        return ids;
    };
    EXPECT_EQ(dependants(viewport), std::vector<kest::ElementId>{m_titles[0]->GetOwnerElementId()});
    m_titles[1]->SetViewportElementId(viewport);
    EXPECT_EQ(dependants(viewport),
              (std::vector<kest::ElementId>{m_titles[0]->GetOwnerElementId(), m_titles[1]->GetOwnerElementId()}));
    EXPECT_TRUE(dependants(m_viewports[1]).empty());
    const kest::ElementId sheet = m_sheets[0]->GetOwnerElement()->GetElementId();
    std::vector<kest::ElementId> onSheet = dependants(sheet);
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
    FrameData(m_frames[2])->SetLayoutName(L"建施-13");
    EXPECT_EQ(manager->GetDrawingLayout(L"建施-02"), nullptr);
    EXPECT_EQ(manager->GetDrawingLayout(L"建施-03"), nullptr);
    EXPECT_EQ(manager->GetDrawingLayout(L"建施-13"), m_sheets[2]);
    EXPECT_FALSE(m_sheets[0]->SetName(L"建施-12", nullptr));
    expectAsScanned("two sheets renamed");
    ASSERT_TRUE(qim::DrawingLayoutUtils::CreateViewPort(m_sheets[0]->GetModelView(), m_views[3]->GetElementId(),
                                                        {500, 30, 0}, nullptr));
    ASSERT_TRUE(m_document->DeleteElement(m_viewports[0]));
    ASSERT_TRUE(m_document->DeleteElement(m_sheets[1]->GetOwnerElement()->GetElementId()));
    EXPECT_EQ(manager->GetDrawingLayout(L"建施-12"), nullptr);
    expectAsScanned("a viewport placed, another and a sheet deleted");
    EXPECT_EQ(m_sheets[0]->GetViewports().size(), 2u);
}

}  // namespace
}  // namespace visibilitytest
