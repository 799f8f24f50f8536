/*
 * Checks how sheets, viewports and model views hang together in one document. A manager creates
 * layouts, each with a view of its own, and a layout creates viewports that refer to a model view
 * by id. Changes to the view reach its viewports: the scale alters the size of an automatic one,
 * and deleting the view deletes them. The fixture sets up one layout and one view, and each test
 * adds the viewports it needs.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementParameters.h"
#include "kest/GenericElement.h"
#include "kest/ModelView.h"
#include "kest/ParameterDefinition.h"

namespace {

class Sheets : public qimtest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        m_manager = kest::IDrawingLayoutManager::Get(m_document.get(), nullptr);
        m_layout = m_manager->CreateDrawingLayout(L"图纸一", nullptr);
        m_view = kest::IModelView::Create(m_document.get(), L"一层平面图", L"PlanViewType", 0.01);
        // At the starting scale of 0.01 this extent gives 200 by 100 on the sheet, the size the
        // viewport test starts from.
        m_view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {20000, 10000, 0}));
    }
    kest::IDrawingLayoutManager* m_manager = nullptr;
    kest::IDrawingLayout* m_layout = nullptr;
    kest::IModelView* m_view = nullptr;
};

TEST_F(Sheets, ALayoutHasItsOwnViewAndIsFoundByName) {
    ASSERT_NE(m_layout, nullptr);
    EXPECT_EQ(m_layout->GetName(), L"图纸一");
    ASSERT_NE(m_layout->GetModelView(), nullptr);
    EXPECT_EQ(m_layout->GetModelView()->GetViewType(), L"DrawingLayoutViewType");
    EXPECT_EQ(m_layout->GetModelView()->GetName(), L"图纸一");
    EXPECT_EQ(m_manager->GetDrawingLayout(L"图纸一"), m_layout);
    EXPECT_EQ(m_manager->GetDrawingLayout(L"图纸二"), nullptr);
    std::wstring error;
    // Names are unique within the document. A second layout of the same name is refused with null
    // and an error text, and the list below shows that nothing was added.
    EXPECT_EQ(m_manager->CreateDrawingLayout(L"图纸一", &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(m_manager->GetAllDrawingLayouts(), (std::vector<kest::IDrawingLayout*>{m_layout}));
}

TEST_F(Sheets, AutomaticSizeFollowsTheViewWhileAFixedSizeStays) {
    // The last argument selects the automatic size. Both viewports show the same view, so only
    // this flag can explain the different sizes below.
    kest::IDrawingViewport* automatic =
        m_layout->CreateViewport(m_view->GetElementId(), L"1", {10, 20, 0}, nullptr, true);
    kest::IDrawingViewport* fixed = m_layout->CreateViewport(m_view->GetElementId(), L"2", {0, 0, 0}, nullptr, false);
    ASSERT_NE(automatic, nullptr);
    EXPECT_EQ(m_layout->GetViewports(), (std::vector<kest::IDrawingViewport*>{automatic, fixed}));
    EXPECT_EQ(automatic->GetLeftDownPoint(), kest::Vector3d(10, 20, 0));
    EXPECT_EQ(automatic->GetModelViewId(), m_view->GetElementId());
    EXPECT_EQ(automatic->GetDrawingLayoutId(), m_layout->GetOwnerElement()->GetElementId());
    EXPECT_EQ(automatic->GetCode(), L"1");

    m_view->SetViewScale(0.02);
    double w = 0, h = 0;
    automatic->GetWidthAndHeight(w, h);
    // The automatic size follows the new scale: 20000 * 0.02 = 400 and 10000 * 0.02 = 200.
    EXPECT_DOUBLE_EQ(w, 400.0);
    EXPECT_DOUBLE_EQ(h, 200.0);
    fixed->GetWidthAndHeight(w, h);
    // The fixed viewport keeps what it had when it was created at 0.01: 20000 * 0.01 = 200 and
    // 10000 * 0.01 = 100.
    EXPECT_DOUBLE_EQ(w, 200.0);
    EXPECT_DOUBLE_EQ(h, 100.0);

    std::wstring error;
    // No view has this id, so no viewport is made and the reason is put into the error text.
    EXPECT_EQ(m_layout->CreateViewport(kest::ElementId(999), L"3", {}, &error, true), nullptr);
    EXPECT_FALSE(error.empty());
}

TEST_F(Sheets, MovingAViewportAndChangingAViewMarkTheirData) {
    kest::IDrawingViewport* viewport = m_layout->CreateViewport(m_view->GetElementId(), L"1", {}, nullptr, true);
    // Creating the viewport may leave marks of its own, and the list compared below must hold only
    // those of the three changes.
    m_regen->Clear();
    viewport->MoveTo({5, 6, 0});
    m_view->SetViewScale(0.05);
    m_view->SetDirections(kest::Vector3d::UnitY, kest::Vector3d::UnitZ);
    EXPECT_EQ(viewport->GetLeftDownPoint(), kest::Vector3d(5, 6, 0));
    // The order matters. The move marks the position, then the scale marks itself and the position
    // again, because the automatic viewport changes size with it. The direction marks only itself.
    EXPECT_EQ(m_regen->MarkedIds(),
              (std::vector<kest::RegenDataId>{viewport->GetPositionRdId(), m_view->GetViewScaleRdId(),
                                              viewport->GetPositionRdId(), m_view->GetViewDirectionRdId()}));
    // The data id names the element that owns the viewport, which ties a mark to the right
    // element.
    EXPECT_EQ(viewport->GetPositionRdId().ObjectId, viewport->GetOwnerElement()->GetElementId().AsInt64());
    // Both ids belong to one view and must still differ, or a change of scale would look like a
    // change of direction.
    EXPECT_NE(m_view->GetViewScaleRdId(), m_view->GetViewDirectionRdId());
}

TEST_F(Sheets, TheViewScaleParameterReadsAndWritesTheView) {
    const kest::UniIdentity& uid = kest::GetParamDef_ViewScaleBuiltInParameter()->GetUid();
    kest::IElementParameters* parameters = m_view->GetElementParameters();
    // The parameter is an object of its own, owned by the caller and filled with the view's
    // present scale.
    kest::OwnerPtr<kest::IParameter> scale = parameters->GetParameterByUid(uid);
    ASSERT_TRUE(kest::IParameter::IsValidParameter(scale));
    EXPECT_EQ(scale->GetValueAsDouble(), 0.01);
    scale->SetValueAsDouble(0.002);
    // The changed parameter has to be handed back for the view to take over its value.
    EXPECT_TRUE(parameters->SetParameter(scale.get(), false));
    EXPECT_EQ(m_view->GetViewScale(), 0.002);
    // The value goes to the view itself and is not stored a second time among the parameters,
    // where the two could drift apart.
    EXPECT_TRUE(parameters->GetStoredParameters().empty());
}

TEST_F(Sheets, DeletingAViewDeletesItsViewportsAndWhatHangsOnThem) {
    kest::IDrawingViewport* viewport = m_layout->CreateViewport(m_view->GetElementId(), L"1", {}, nullptr, true);
    // Both ids are read before the deletion, because the viewport pointer is no longer good
    // afterwards.
    const kest::ElementId viewportId = viewport->GetOwnerElement()->GetElementId();
    const kest::ElementId layoutId = m_layout->GetOwnerElement()->GetElementId();
    EXPECT_TRUE(m_document->DeleteElement(m_view->GetElementId()));
    EXPECT_EQ(m_document->GetElement(viewportId), nullptr);
    // The deletion goes from the view to its viewports but not on to the sheet they were placed
    // on, which only loses them from its list.
    EXPECT_NE(m_document->GetElement(layoutId), nullptr);
    EXPECT_TRUE(m_layout->GetViewports().empty());
    // The viewport went with its view, so deleting it again finds nothing and returns false.
    EXPECT_FALSE(m_document->DeleteElement(viewportId));
}

TEST_F(Sheets, WithoutAManagerThereAreNoSheets) {
    // The layout and manager pointers from the set-up are not to be used after this call, so the
    // test asks only through the document.
    qimtest::RemoveDrawingLayoutManager(m_document.get());
    std::wstring error;
    EXPECT_EQ(kest::IDrawingLayoutManager::Get(m_document.get(), &error), nullptr);
    EXPECT_FALSE(error.empty());
}

}  // namespace
