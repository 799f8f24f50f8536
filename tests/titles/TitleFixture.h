/*
 * Sets up one sheet with a placed view and a title bound to it, and offers helpers for checking
 * measured text and boxes. SetUp builds on DocumentTest, which supplies a new document and the
 * recorders, and finishes with CreateTitle, which joins the pieces made before it. The title is
 * put together by hand here, so a test can set its box and line styles directly through
 * TitleProbe.
 */
#pragma once
#include <gtest/gtest.h>

#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "TestSupport.h"
#include "kest/DrawingLayout.h"
#include "kest/GenericElement.h"
#include "kest/GraphicsText.h"
#include "kest/ModelView.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "qim/GraphicsStyleLibrary.h"
#include "qim/TextStyle.h"

namespace titletest {

// A title whose protected setters a test may call.
class TitleProbe final : public qim::ViewportTitle {
public:
    using ViewportTitle::SetBoundingBox__;
    using ViewportTitle::SetStyleDownLineElementId__;
    using ViewportTitle::SetStyleUpLineElementId__;
};

// A sheet "图纸一" with the view "一层平面图" (1:100, 20000 by 10000) placed as
// a viewport at (100, 50, 0), a title type, the text styles "名称" (5.0) and
// "比例" (2.5), sizes unlike the fallbacks 6.0 and 3.0, and a title element of
// that type bound to the viewport.
class TitleTest : public qimtest::DocumentTest {
protected:
    // The base comes first because it creates m_document. All seven pointers below are assigned
    // anew, so a second call leaves none of them on the old document's objects.
    void SetUp() override {
        DocumentTest::SetUp();
        m_layout = kest::IDrawingLayoutManager::Get(m_document.get(), nullptr)->CreateDrawingLayout(L"图纸一", nullptr);
        m_view = kest::IModelView::Create(m_document.get(), L"一层平面图", L"PlanViewType", 0.01);
        // At the scale of 0.01 this extent is 200 by 100 on the sheet.
        m_view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {20000, 10000, 0}));
        m_viewport = m_layout->CreateViewport(m_view->GetElementId(), L"1", {100, 50, 0}, nullptr, true);
        m_type = kest::ObjectCast<qim::ViewportTitleType>(
            qim::IViewportTitleType::Create(m_document.get(), L"视口标题类型"));
        m_nameStyle = AddTextStyle(L"名称", 5.0);
        m_ratioStyle = AddTextStyle(L"比例", 2.5);
        // Has to come last: it reads the type, the viewport, the layout and both text styles.
        m_title = CreateTitle();
    }

    // The font is the one Measured uses; change both together or the expected widths no longer fit
    // the drawn text.
    const qim::TextStyle* AddTextStyle(const std::wstring& name, double size) {
        qim::TextStyleInput input;
        input.Name = name;
        input.Font = L"黑体";
        input.CharSize = size;
        return qim::TextStyleManager::Get(m_document.get())->AddTextStyle(input);
    }

    // A title element as title creation makes it, without its components.
    TitleProbe* CreateTitle() {
        kest::IGenericElement* element = kest::IGenericElement::Create(
            m_document.get(), L"视口标题", qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE);
        element->GetBasicInformation()->SetTypeId(m_type->GetElementId());
        auto title = kest::OwnerPtr<TitleProbe>(new TitleProbe());
        // Taken before ownership moves to the element, as title can no longer be used afterwards.
        // The element then owns the object and raw only borrows it.
        TitleProbe* raw = title.get();
        element->SetExternalObject(kest::TransferOwnership<kest::IExternalObject>(std::move(title)));
        raw->SetViewportElementId(ViewportId());
        raw->SetModelViewId(m_layout->GetModelView()->GetElementId());
        raw->SetNameTextStyleId(m_nameStyle->GetOwnerElementId());
        raw->SetRatioTextStyleId(m_ratioStyle->GetOwnerElementId());
        // These two setters are protected in ViewportTitle and reachable only through TitleProbe,
        // which is why the object is made as one.
        raw->SetStyleUpLineElementId__(
            qim::IGraphicsStyleLibrary::GetStyle(m_document.get(), L"qimViewportTitleUpLine"));
        raw->SetStyleDownLineElementId__(
            qim::IGraphicsStyleLibrary::GetStyle(m_document.get(), L"qimViewportTitleDownLine"));
        return raw;
    }

    // A viewport is a component, so its id is that of the element owning it.
    kest::ElementId ViewportId() const { return m_viewport->GetOwnerElement()->GetElementId(); }
    kest::ElementId TitleId() const { return m_title->GetOwnerElementId(); }

    kest::IDrawingLayout* m_layout = nullptr;
    kest::IModelView* m_view = nullptr;
    kest::IDrawingViewport* m_viewport = nullptr;
    qim::ViewportTitleType* m_type = nullptr;
    const qim::TextStyle* m_nameStyle = nullptr;
    const qim::TextStyle* m_ratioStyle = nullptr;
    TitleProbe* m_title = nullptr;
};

// A text's width as the host measures it in the fixture's font, 黑体.
inline double Measured(const std::wstring& text, double height) {
    // Expected widths come from the host's own measuring, so tests need no fixed numbers that
    // depend on the font.
    return kest::TextMetric::TextWidth(text, height, 1.0, L"黑体");
}

// Compares with the host's tolerance, not exactly. EXPECT lets both corners be reported in one
// run, each with its actual coordinates.
inline void ExpectBox(const kest::Box3d& box, const kest::Vector3d& min, const kest::Vector3d& max) {
    EXPECT_TRUE(box.GetMinPoint().IsAlmostEqual(min))
        << "min " << box.GetMinPoint().X() << ", " << box.GetMinPoint().Y() << ", " << box.GetMinPoint().Z();
    EXPECT_TRUE(box.GetMaxPoint().IsAlmostEqual(max))
        << "max " << box.GetMaxPoint().X() << ", " << box.GetMaxPoint().Y() << ", " << box.GetMaxPoint().Z();
}

}  // namespace titletest
