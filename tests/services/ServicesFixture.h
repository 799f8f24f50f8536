/*
 * Gives service tests a document with one real sheet and one plan view, plus fakes for situations
 * that real sheets do not easily produce. SheetTest builds the real objects in SetUp, and its
 * helpers add more views, viewports or a ScriptedLayout attached to an element. A test then fills
 * the scripted layout's public fields to decide which viewports it lists and what creating one
 * returns, and reads back the codes that were asked for.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fakes.h"
#include "TestSupport.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementParameters.h"
#include "kest/GenericElement.h"
#include "kest/ModelView.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace servicestest {

using qimtest::FakeExternalObject;

// A viewport that belongs to no element.
class LooseViewport final : public FakeExternalObject<kest::IDrawingViewport> {
public:
    explicit LooseViewport(std::wstring code) : m_code(std::move(code)) {}
    kest::Vector3d GetLeftDownPoint() const override { return {}; }
    void GetWidthAndHeight(double& width, double& height) const override { width = height = 0.0; }
    // Both ids are invalid, so code that starts from this viewport can reach neither a view nor a
    // sheet.
    kest::ElementId GetModelViewId() const override { return kest::ElementId::InvalidID; }
    kest::ElementId GetDrawingLayoutId() const override { return kest::ElementId::InvalidID; }
    // The code is the only real content. It is returned by reference and so lasts only as long as
    // the viewport.
    const std::wstring& GetCode() const override { return m_code; }
    bool IsAutoSize() const override { return false; }
    void SetWidthAndHeight(double, double) override {}
    void MoveTo(const kest::Vector3d&) override {}
    kest::RegenDataId GetPositionRdId() const override { return {}; }

private:
    std::wstring m_code;
};

// A sheet whose viewport list and viewport creation a test scripts.
class ScriptedLayout final : public FakeExternalObject<kest::IDrawingLayout> {
public:
    // The sheet takes its name from its view, so m_sheetView must be set before the name is asked
    // for; AddScriptedLayout does that.
    const std::wstring& GetName() const override { return m_sheetView->GetName(); }
    bool SetName(const std::wstring&, std::wstring*) override { return false; }
    kest::ElementId GetModelViewId() const override {
        return m_sheetView ? m_sheetView->GetElementId() : kest::ElementId::InvalidID;
    }
    kest::IModelView* GetModelView() const override { return m_sheetView; }
    std::vector<kest::IDrawingViewport*> GetViewports() const override { return m_viewports; }
    kest::IDrawingViewport* CreateViewport(const kest::ElementId&, const std::wstring& code, kest::Vector3d,
                                           std::wstring* errorText, bool) override {
        // The code is recorded even when the call is set to fail, so a test can see each attempt
        // in order. The result is not added to m_viewports; a test that wants it listed does so
        // itself.
        m_createdCodes.push_back(code);
        if (errorText) *errorText = m_errorText;
        return m_created;
    }

    kest::IModelView* m_sheetView = nullptr;
    // Plain pointers that the layout does not own: whatever a test puts here must outlive its use.
    std::vector<kest::IDrawingViewport*> m_viewports;
    // Null by default, which makes creation fail until a test sets it. Every call returns this
    // same viewport, and m_errorText is passed on whether or not it is null.
    kest::IDrawingViewport* m_created = nullptr;
    std::wstring m_errorText;
    std::vector<std::wstring> m_createdCodes;
};

// A fresh document with a sheet "图纸一", a plan view "一层平面图" (1:100,
// 20000 by 10000) to place on it, and helpers to add viewports and fakes.
class SheetTest : public qimtest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        m_manager = kest::IDrawingLayoutManager::Get(m_document.get(), nullptr);
        // The sheet comes first because its view is fetched from it.
        m_layout = m_manager->CreateDrawingLayout(L"图纸一", nullptr);
        m_sheetView = m_layout->GetModelView();
        m_view = AddView(L"一层平面图", L"PlanViewType");
    }

    kest::IModelView* AddView(const std::wstring& name, const std::wstring& type) {
        // At the scale of 0.01 the extent set below takes up 200 by 100 on a sheet.
        kest::IModelView* view = kest::IModelView::Create(m_document.get(), name, type, 0.01);
        view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {20000, 10000, 0}));
        return view;
    }

    // A viewport of the view on the sheet with the host's code `code`.
    kest::IDrawingViewport* AddViewport(kest::IDrawingLayout* layout, const std::wstring& code) {
        // Places m_view whichever sheet is given, so viewports added to two sheets show the same
        // plan view.
        return layout->CreateViewport(m_view->GetElementId(), code, {0, 0, 0}, nullptr, true);
    }

    // A sheet of the document with a scripted viewport list, its view named `name`.
    ScriptedLayout* AddScriptedLayout(const std::wstring& name) {
        kest::IGenericElement* element = kest::IGenericElement::Create(
            m_document.get(), name, qim::BuiltInCategoryUniIdentities::BICU_DRAWING_LAYOUT);
        auto layout = kest::OwnerPtr<ScriptedLayout>(new ScriptedLayout());
        // Kept before the move, which empties the owning pointer. The element owns the layout from
        // then on, and the returned pointer is only for scripting it.
        ScriptedLayout* raw = layout.get();
        raw->m_sheetView = AddView(name, L"DrawingLayoutViewType");
        element->SetExternalObject(kest::TransferOwnership<kest::IExternalObject>(std::move(layout)));
        return raw;
    }

    kest::IDrawingLayoutManager* m_manager = nullptr;
    kest::IDrawingLayout* m_layout = nullptr;
    kest::IModelView* m_sheetView = nullptr;
    kest::IModelView* m_view = nullptr;
};

}  // namespace servicestest
