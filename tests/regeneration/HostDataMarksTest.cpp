/*
 * Checks that editing a document's data makes the next regeneration run the calculators that read
 * it, and no others. The fixture builds a sheet with a viewport, the view it shows, a text style
 * and an element with graphics, and has one scripted calculator read each kind of data. It
 * regenerates once, so that the tests start with nothing waiting. One test then makes a series of
 * edits on the same document and compares the names that ran after each; the other lets a
 * calculator write the graphics and checks that their readers follow it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ScriptedCalculators.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementModelShape.h"
#include "kest/GraphicsNode.h"
#include "kest/ModelView.h"
#include "qim/TextStyle.h"

namespace {

using Names = std::vector<std::wstring>;

// The host's data that a sheet's drawings read, each watched by one calculator.
class HostData : public qimtest::RegenerationTest {
protected:
    void SetUp() override {
        // Comes first because the lines below use m_document, which this class does not set
        // itself.
        RegenerationTest::SetUp();
        m_layout = kest::IDrawingLayoutManager::Get(m_document.get(), nullptr)->CreateDrawingLayout(L"图纸", nullptr);
        m_view = kest::IModelView::Create(m_document.get(), L"平面", L"PlanViewType", 0.01);
        m_view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {1000, 500, 0}));
        m_viewport = m_layout->CreateViewport(m_view->GetElementId(), L"1", {}, nullptr, true);
        qim::TextStyleInput input;
        input.Name = L"标注";
        m_style = qim::TextStyleManager::Get(m_document.get())->AddTextStyle(input);
        // Has no calculators of its own; it only carries the graphics that another element's
        // calculator reads.
        m_shaped = AddScripted({});
        // The sheet's own view, not the one shown in the viewport. Both have a scale, and the
        // edits below tell them apart.
        kest::IModelView* sheetView = m_layout->GetModelView();
        // No calculator here reads "a" to "e", so none sets off another and each edit is answered
        // by a single name.
        AddScripted({{L"position", Data("a"), {m_viewport->GetPositionRdId()}},
                     {L"sheet scale", Data("b"), {sheetView->GetViewScaleRdId()}},
                     {L"sheet direction", Data("c"), {sheetView->GetViewDirectionRdId()}},
                     {L"style", Data("d"), {m_style->GetStyleChangeRdId()}},
                     {L"graphics", Data("e"), {m_shaped->GetElementModelShape()->GetGraphicsElementShapeRdId()}}});
        // Uses up whatever the setup marked, so the first edit is not blamed for it.
        Regenerate();
    }
    kest::IDrawingLayout* m_layout = nullptr;
    kest::IModelView* m_view = nullptr;
    kest::IDrawingViewport* m_viewport = nullptr;
    const qim::TextStyle* m_style = nullptr;
    kest::IGenericElement* m_shaped = nullptr;
};

TEST_F(HostData, EachEditRunsTheCalculatorsThatReadWhatItChanged) {
    struct Edit {
        const char* What;
        std::function<void()> Do;
        Names Ran;
    };
    // The edits build on each other, each setting a value unlike the one from SetUp, such as scale
    // 0.02 after 0.01. The shown view's scale and extent must reach the viewport's position id,
    // the only one that "position" reads.
    const Edit edits[] = {
        {"moving the viewport",
         [&] {
             m_viewport->MoveTo({10, 20, 0});
         },
         {L"position"}},
        {"resizing the viewport", [&] { m_viewport->SetWidthAndHeight(30, 40); }, {L"position"}},
        {"the shown view's scale", [&] { m_view->SetViewScale(0.02); }, {L"position"}},
        {"the shown view's extent",
         [&] {
             m_view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {10, 10, 0}));
         },
         {L"position"}},
        {"the sheet view's scale", [&] { m_layout->GetModelView()->SetViewScale(2.0); }, {L"sheet scale"}},
        {"the sheet view's directions",
         [&] { m_layout->GetModelView()->SetDirections(kest::Vector3d::UnitY, kest::Vector3d::UnitZ); },
         {L"sheet direction"}},
        {"editing the text style",
         [&] { qim::TextStyleManager::Get(m_document.get())->GetTextStyle(L"标注")->SetCharSize(3.5); },
         {L"style"}},
        {"new graphics",
         [&] { m_shaped->GetElementModelShape()->SetGraphicsElementShape(kest::IGraphicsElementShape::Create(0)); },
         {L"graphics"}},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.What);
        edit.Do();
        // The list must match exactly: a missing name means a change went unmarked, an extra one
        // that too much was marked.
        EXPECT_EQ(Regenerate(), edit.Ran);
    }
}

TEST_F(HostData, ACalculatorWritingGraphicsRunsBeforeTheirReader) {
    const kest::RegenDataId graphics = m_shaped->GetElementModelShape()->GetGraphicsElementShapeRdId();
    // Added before the writer, so creation order alone would run it too early; only the shared
    // graphics id puts the writer first.
    AddScripted({{L"reader", Data("r"), {graphics}}});
    AddScripted({{L"writer", graphics, {Data("x")}, [&] {
                      m_shaped->GetElementModelShape()->SetGraphicsElementShape(kest::IGraphicsElementShape::Create(0));
                  }}});
    // With checking on, writing graphics that were not the writer's declared output would show up
    // in m_undeclared.
    m_document->SetRegenerationChecking(true);
    Mark(Data("x"));
    Names ran = Regenerate();
    // "graphics" is the fixture's own calculator, which reads the same id and so runs as well.
    EXPECT_EQ(ran, (Names{L"writer", L"graphics", L"reader"}));
    EXPECT_TRUE(m_undeclared.empty());
}

}  // namespace
