/*
 * Builds a small but complete sheet in memory and offers the steps for saving it and finding its
 * title again. SetUp creates the objects in the order of their dependence: sheet, view and
 * viewport, then the title type and text styles, then the title that refers to them by id. Tests
 * keep m_titleId and pass it to TitleOf with whichever document they want to look in.
 */
#pragma once
#include <gtest/gtest.h>

#include "DocumentFileFixture.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParameters.h"
#include "kest/ElementPosition.h"
#include "kest/GenericElement.h"
#include "kest/GraphicsNode.h"
#include "kest/ModelView.h"
#include "kest/Parameter.h"
#include "kest/ParameterDefinition.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "qim/GraphicsStyleLibrary.h"
#include "qim/TextStyle.h"

namespace qimtest {

// A document with a sheet "建施-01" (its own view), the view "一层平面图"
// (1:100) placed on it as a viewport, the text styles "名称" and "比例", a
// title type and a title element bound to the viewport, with a position, a
// stored parameter, a binding and its graphics as its model shape.
class SheetFileTest : public DocumentFileTest {
protected:
    void SetUp() override {
        // Runs first because everything below is built in m_document.
        DocumentFileTest::SetUp();
        kest::IDocument* doc = m_document.get();
        m_layout = kest::IDrawingLayoutManager::Get(doc, nullptr)->CreateDrawingLayout(L"建施-01", nullptr);
        // The last argument is the scale, 1:100. At that scale the extent of 20000 by 10000 set
        // next comes to 200 by 100.
        m_view = kest::IModelView::Create(doc, L"一层平面图", L"PlanViewType", 0.01);
        m_view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {20000, 10000, 0}));
        m_view->SetDirections(kest::Vector3d::UnitY, kest::Vector3d::UnitZ);
        m_viewport = m_layout->CreateViewport(m_view->GetElementId(), L"1", {100, 50, 0}, nullptr, true);
        m_typeId = qim::IViewportTitleType::Create(doc, L"视口标题类型")->GetElementId();
        const kest::ElementId nameStyle = AddTextStyle(L"名称", 4.5);
        const kest::ElementId ratioStyle = AddTextStyle(L"比例", 2.0);

        kest::IGenericElement* element =
            kest::IGenericElement::Create(doc, L"视口标题", qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE);
        element->GetBasicInformation()->SetTypeId(m_typeId);
        auto title = kest::OwnerPtr<qim::ViewportTitle>(new qim::ViewportTitle());
        // Kept because the move below empties title; the element owns the object afterwards.
        qim::ViewportTitle* raw = title.get();
        element->SetExternalObject(kest::TransferOwnership<kest::IExternalObject>(std::move(title)));
        raw->SetViewportElementId(m_viewport->GetOwnerElement()->GetElementId());
        raw->SetModelViewId(m_layout->GetModelView()->GetElementId());
        raw->SetNameTextStyleId(nameStyle);
        raw->SetRatioTextStyleId(ratioStyle);
        raw->SetPositionType(qim::ViewportTitlePositionType::Right);
        // The name and the default box are asked of the title itself, so they come after its
        // element, viewport and text styles are in place.
        raw->SetName(raw->GetAssociatedViewName());
        raw->SetDefaultBoundingBox();
        m_titleId = element->GetElementId();

        element->SetElementPosition(kest::IElementPosition::Create(m_layout->GetModelView()->GetElementId()));
        auto parameter = kest::IParameter::CreateParameter(
            doc, kest::ParameterStorageType::ElementId, {true, false, true}, qim::ViewportTitle::GetImplementationUid(),
            kest::ParameterProcessType::GeneralParameter);
        parameter->SetValueAsElementId(m_typeId);
        element->GetElementParameters()->AddParameter(std::move(parameter));
        // Definition ids are numbers of one document, so the id is looked up by the parameter's
        // uid and not written as a constant. The binding then ties the view's scale to the title.
        const int scaleId = doc->GetParameterDefinitionLibrary()->GetParameterDefinitionIdByUid(
            kest::GetParamDef_ViewScaleBuiltInParameter()->GetUid());
        element->GetElementParameters()->GetParameterBindings()->AddEntry({scaleId, m_view->GetElementId()});
        // Comes last because the graphics are built from the title as set up above; a later change
        // to the title would leave this stored shape behind.
        element->GetElementModelShape()->SetGraphicsElementShape(raw->CreateTitleGrep());
    }

    // Creates a style that differs from others by name and size alone, and returns the id of its
    // element, which is what a title stores.
    kest::ElementId AddTextStyle(const std::wstring& name, double size) {
        qim::TextStyleInput input;
        input.Name = name;
        input.Font = L"黑体";
        input.CharSize = size;
        input.WidthFactor = 0.8;
        input.Color.Rgb = 0xFF0000;
        input.BigFont = L"gbcbig.shx";
        return qim::TextStyleManager::Get(m_document.get())->AddTextStyle(input)->GetOwnerElementId();
    }

    static qim::ViewportTitle* TitleOf(kest::IDocument* document, const kest::ElementId& id) {
        auto* element = kest::ObjectCast<kest::IGenericElement>(document->GetElement(id));
        // Null when the element is not a generic element, so tests on a reopened document check
        // the result first.
        return element ? kest::ObjectCast<qim::ViewportTitle>(element->GetExternalObject()) : nullptr;
    }
    qim::ViewportTitle* Title() const { return TitleOf(m_document.get(), m_titleId); }

    // Saved to `name` and opened again; fails the test when either fails.
    kest::OwnerPtr<kest::IDocument> SaveAndOpen(const std::string& name) {
        const std::string path = Path(name);
        const kest::DocumentFileResult saved = Save(m_document.get(), path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one. A failure is recorded and the code runs on, so callers check
        // the returned document for null.
        EXPECT_TRUE(saved.Succeeded) << kest::ToUtf8(saved.Error);
        kest::DocumentFileResult opened = Open(path);
        EXPECT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
        // The move is needed: Document is a member of a local, and a return moves by itself only
        // from a whole local object.
        return std::move(opened.Document);
    }

    // These pointers are borrowed from m_document and serve for that document alone; for a
    // reopened one, take their ids and look them up there.
    kest::IDrawingLayout* m_layout = nullptr;
    kest::IModelView* m_view = nullptr;
    kest::IDrawingViewport* m_viewport = nullptr;
    kest::ElementId m_typeId;
    kest::ElementId m_titleId;
};

}  // namespace qimtest
