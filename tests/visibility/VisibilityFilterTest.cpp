#include <functional>
#include <string>
#include <vector>

#include "VisibilityFixture.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementStatus.h"
#include "kest/GraphicsNode.h"
#include "kest/ViewGraphics.h"

namespace visibilitytest {
namespace {

struct KindCase {
    const char* What;
    std::function<kest::IElement*(VisibilityTest&)> Make;
    bool InSheetView;
    bool InPlanView;
};

class FilterTable : public VisibilityTest {};

// The filter's answer for each kind of element, in the view of the frame's
// sheet and in a plan view; no warning for any of them.
TEST_F(FilterTable, ElementKindsAndCategoriesShownOrNot) {
    using T = VisibilityTest;
    const kest::UniIdentity none;
    const std::vector<KindCase> cases = {
        {"generic element without external object, title category",
         [](T& t) { return t.Generic(Categories::BICU_VIEWPORT_TITLE); }, false, false},
        {"viewport",
         [](T& t) {
             return t.m_sheet->CreateViewport(t.m_planView->GetElementId(), L"01", {}, nullptr, true)
                 ->GetOwnerElement();
         },
         true, true},
        {"the sheet", [](T& t) { return t.m_sheet->GetOwnerElement(); }, true, true},
        {"drawing annotation text",
         [none](T& t) {
             return t.WithObject(t.Generic(none), kest::TransferOwnership<kest::IExternalObject>(
                                                      kest::IDrawingAnnotationText::Create(L"说明", {1, 2, 0})));
         },
         true, true},
        {"drawn entity of the sibling library", [none](T& t) { return t.Probe(none, true); }, true, true},
        {"another external object, no category", [none](T& t) { return t.Probe(none, false); }, false, false},
        {"annotation text", [](T& t) { return kest::IAnnotationText::Create(t.Doc(), L"注", {}); }, true, true},
        {"drawing line",
         [](T& t) {
             return kest::IDrawingLine::Create(t.Doc(), {}, {10, 0, 0});
         },
         true, true},
        {"title", [](T& t) { return t.Probe(Categories::BICU_VIEWPORT_TITLE, false); }, true, true},
        {"detail list table", [](T& t) { return t.Probe(Categories::BICU_DETAILLIST_TABLE_GRAPH, false); }, true, true},
        {"detail line", [](T& t) { return t.Probe(Categories::BICU_DETAIL_LINE, false); }, true, true},
        {"door and window detail", [](T& t) { return t.Probe(Categories::BICU_DOOR_WINDOW_DETAIL, false); }, true,
         true},
        {"door and window detail area",
         [](T& t) { return t.Probe(Categories::BICU_DOOR_WINDOW_DETAIL_LAYOUT_AREA, false); }, true, true},
        {"title bar", [](T& t) { return t.Probe(Categories::BICU_QIM_DRWAING_LAYOUT_TITLE_BAR, false); }, true, true},
        {"countersignature bar",
         [](T& t) { return t.Probe(Categories::BICU_QIM_DRWAING_LAYOUT_COUNTERSIGNATURE_BAR, false); }, true, true},
        {"frame of the sheet", [](T& t) { return t.Frame(t.m_sheet); }, true, false},
        {"frame of the other sheet", [](T& t) { return t.Frame(t.m_otherSheet); }, false, false},
        {"frame-category generic element",
         [](T& t) { return t.Probe(Categories::BICU_QIM_DRWAING_LAYOUT_FRAME, false); }, false, false},
        {"pure graphics element",
         [](T& t) { return kest::IPureGraphicsElement::Create(t.Doc(), kest::IGraphicsElementShape::Create(0)); }, true,
         true},
        {"handle of a viewport",
         [](T& t) {
             auto* viewport = t.m_sheet->CreateViewport(t.m_planView->GetElementId(), L"02", {}, nullptr, true);
             return t.Handle(viewport->GetOwnerElement()->GetElementId());
         },
         true, true},
        // The plan view shows the model element the sheet's view hides.
        {"handle of a model element", [none](T& t) { return t.Handle(t.Probe(none, false)->GetElementId()); }, false,
         true},
        {"handle of a missing element", [](T& t) { return t.Handle(kest::ElementId(987654)); }, false, false},
        {"model view", [](T& t) { return t.m_planView; }, false, false},
        {"instance of another category",
         [](T& t) {
             return kest::IInstanceType::Create(t.Doc(), L"门", kest::UniIdentity())
                 ->CreateInstance(L"门", kest::InstanceCreationFlag::Normal, kest::ElementCreationOptions::Normal,
                                  true);
         },
         false, false},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.What);
        const kest::IElement* element = c.Make(*this);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(m_filter->IsElementVisible(m_sheetView, element), c.InSheetView);
        EXPECT_EQ(m_filter->IsElementVisible(m_planView, element), c.InPlanView);
        // Through the view's own test: the sheet's view asks the filter, the plan view has none.
        EXPECT_EQ(m_sheetView->IsElementVisible(element, false), c.InSheetView);
        EXPECT_TRUE(m_planView->IsElementVisible(element, false));
        EXPECT_TRUE(m_filter->IsElementEditable(m_sheetView, element));
    }
    EXPECT_TRUE(Warnings().empty());
}

// Frame instances whose frame data is missing (never given, deleted, or of
// another class under the key) match nothing and fall through: hidden.
TEST_F(VisibilityTest, FrameWithoutFrameDataIsHidden) {
    kest::IInstance* bare = Frame(nullptr);
    kest::IInstance* deleted = Frame(m_sheet);
    deleted->GetExternalDataComponent()->DeleteExternalData(L"QvEntityExternalDataId");
    for (const kest::IInstance* instance : {bare, deleted}) {
        EXPECT_FALSE(m_filter->IsElementVisible(m_sheetView, instance));
        EXPECT_FALSE(m_sheetView->IsElementVisible(instance, false));
    }
    EXPECT_TRUE(Frame(m_sheet) && m_filter->IsElementVisible(m_sheetView, Frame(m_sheet)));
}

// A handle whose master is a handle, or the handle itself, is hidden without
// asking the view again (which would ask the filter again, without end).
TEST_F(VisibilityTest, HandleOfAHandleOrOfItselfIsHidden) {
    kest::IElement* viewport =
        m_sheet->CreateViewport(m_planView->GetElementId(), L"01", {}, nullptr, true)->GetOwnerElement();
    kest::IElementShapeHandle* first = Handle(viewport->GetElementId());
    kest::IElementShapeHandle* ofHandle = Handle(first->GetElementId());
    // The next id is the handle's own.
    const kest::ElementId next(m_document->AllocateElementId().AsInt64() + 1);
    kest::IElementShapeHandle* ofItself = Handle(next);
    ASSERT_EQ(ofItself->GetMasterElementId(), ofItself->GetElementId());

    EXPECT_TRUE(m_sheetView->IsElementVisible(first, false));
    for (const kest::IElement* handle :
         {static_cast<kest::IElement*>(ofHandle), static_cast<kest::IElement*>(ofItself)}) {
        EXPECT_FALSE(m_filter->IsElementVisible(m_sheetView, handle));
        EXPECT_FALSE(m_sheetView->IsElementVisible(handle, false));
    }
    // A handle follows the view's verdict on its master, status included.
    viewport->GetComponent<kest::IElementStatus>()->SetIsVisible(false);
    EXPECT_FALSE(m_filter->IsElementVisible(m_sheetView, first));
}

// Null arguments and an element without basic information (once the kinds
// before it have not decided) warn and answer hidden.
TEST_F(VisibilityTest, MissingArgumentsAndBasicInformation) {
    kest::IElement* element = Probe(kest::UniIdentity(), false);
    EXPECT_FALSE(m_filter->IsElementVisible(nullptr, element));
    EXPECT_FALSE(m_filter->IsElementVisible(m_sheetView, nullptr));
    EXPECT_EQ(Warnings(), (std::vector<std::wstring>{L"参数为空", L"参数为空"}));
    ClearWarnings();

    kest::IElement* drawn = Probe(Categories::BICU_VIEWPORT_TITLE, true);
    kest::IElement* line = kest::IDrawingLine::Create(m_document.get(), {}, {1, 0, 0});
    for (kest::IElement* e : {element, drawn, line})
        ASSERT_TRUE(e->SetComponent(kest::IElementBasicInformation::ClassType(), nullptr));
    EXPECT_TRUE(m_filter->IsElementVisible(m_sheetView, drawn));
    EXPECT_TRUE(m_filter->IsElementVisible(m_sheetView, line));
    EXPECT_TRUE(Warnings().empty());
    EXPECT_FALSE(m_filter->IsElementVisible(m_sheetView, element));
    EXPECT_EQ(Warnings(), std::vector<std::wstring>{L"pElementBasicInfo为空"});
}

// The flag is stored and read back, and only the host looks at it: the
// filter answers as before, the view stops asking it.
TEST_F(VisibilityTest, DisabledFilterAnswersTheSameAndTheViewStopsAsking) {
    EXPECT_TRUE(m_filter->GetIsFilterEnabled());
    const kest::IElementVisibilityFilter* face = m_sheetView->GetElementVisibilityFilter();
    ASSERT_EQ(face, m_filter);
    EXPECT_TRUE(face->IsFilterEnabled());
    EXPECT_EQ(face->GetName(), L"DrawingLayoutVisibilityFilter");
    EXPECT_EQ(face->GetUniqueName(), L"DrawingLayoutVisibilityFilter");

    kest::IElement* model = Probe(kest::UniIdentity(), false);
    m_document->ClearChangeRecords();
    m_filter->EnableFilter(false);
    EXPECT_FALSE(face->IsFilterEnabled());
    EXPECT_TRUE(m_document->GetChangedElementIds().count(m_sheetView->GetElementId()));
    EXPECT_FALSE(m_filter->IsElementVisible(m_sheetView, model));
    EXPECT_TRUE(m_sheetView->IsElementVisible(model, false));

    qim::DrawingLayoutVisibilityFilter copy(*m_filter);
    EXPECT_FALSE(copy.GetIsFilterEnabled());
    EXPECT_TRUE(qim::DrawingLayoutVisibilityFilter().GetIsFilterEnabled());
}

// Drawing a view collects what the view's own test shows: with the filter a
// sheet's view leaves out model elements that a plan view draws.
TEST_F(VisibilityTest, ViewGraphicsFollowTheFilter) {
    auto withShape = [](kest::IElement* e) {
        e->GetElementModelShape()->SetGraphicsElementShape(kest::IGraphicsElementShape::Create(0));
        return e->GetElementId();
    };
    const kest::ElementId model = withShape(Probe(kest::UniIdentity(), false));
    const kest::ElementId line = kest::IDrawingLine::Create(m_document.get(), {}, {5, 5, 0})->GetElementId();
    const kest::ElementId hidden = withShape(kest::IAnnotationText::Create(m_document.get(), L"注", {}));
    m_document->GetElement(hidden)->GetComponent<kest::IElementStatus>()->SetIsVisible(false);
    auto drawn = [](const kest::IModelView* view) {
        std::vector<kest::ElementId> ids;
        for (const kest::ViewElementGraphics& g : kest::CollectViewGraphics(view)) ids.push_back(g.Element);
        return ids;
    };
    EXPECT_EQ(drawn(m_sheetView), std::vector<kest::ElementId>{line});
    EXPECT_EQ(drawn(m_planView), (std::vector<kest::ElementId>{model, line}));
    m_filter->EnableFilter(false);
    EXPECT_EQ(drawn(m_sheetView), (std::vector<kest::ElementId>{model, line}));
    m_sheetView->SetElementVisibilityFilter(nullptr);
    EXPECT_EQ(m_sheetView->GetElementVisibilityFilter(), nullptr);
    EXPECT_EQ(drawn(m_sheetView), (std::vector<kest::ElementId>{model, line}));
}

}  // namespace
}  // namespace visibilitytest
