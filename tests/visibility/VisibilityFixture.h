/*
 * Builds the scene the visibility tests run in and the small factories that fill it with elements.
 * SetUp makes the sheets, views, filter and frame type; the factories then add elements to the
 * same document, and a test asks the filter or a view about the result. The factories build on
 * each other: a generic element is made first, then given an external object. SetUp has to run
 * before any factory, since they use the document and the frame type it prepares.
 */
#pragma once
#include <gtest/gtest.h>

#include "Fakes.h"
#include "QimDrawingLayoutFrame.h"
#include "QimDrawingLayoutVisibilityFilter.h"
#include "QimViewportTitleGripPointBehavior.h"
#include "TestSupport.h"
#include "kest/DrawingElements.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementShapeHandle.h"
#include "kest/GenericElement.h"
#include "kest/ModelView.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "qim/Entity.h"

namespace visibilitytest {

using Categories = qim::BuiltInCategoryUniIdentities;

// An external object that is a drawn entity of the sibling library, or only an external object.
class ProbeObject final : public qimtest::FakeExternalObject<kest::IExternalObject>, public qim::IDrawingEntity {
public:
    explicit ProbeObject(bool drawingEntity) : m_drawingEntity(drawingEntity) {}

    const char* ObjectKind() const override { return kest::IExternalObject::ClassType(); }
    // With the flag off the probe denies being a drawing entity, although its C++ type derives
    // from that interface, so one class serves both kinds of case.
    void* QueryObject(const char* kind) const override {
        // The inner cast picks the IDrawingEntity base before the type is erased. With two bases
        // that address can differ from the object's own, and a caller casting the void pointer
        // back would otherwise read the wrong part.
        if (m_drawingEntity && kind == kest::CachedClassType<qim::IDrawingEntity>())
            return const_cast<void*>(static_cast<const void*>(static_cast<const qim::IDrawingEntity*>(this)));
        return kest::IExternalObject::QueryObject(kind);
    }

    kest::ElementId GetElementId() override { return m_owner ? m_owner->GetElementId() : kest::ElementId(); }
    // Category and name come from the owner element, so the probe must be attached to one before
    // either is asked for.
    const kest::UniIdentity& GetCategoryUid() const override {
        return m_owner->GetBasicInformation()->GetCategoryUid();
    }
    const std::wstring& GetName() const override { return m_owner->GetBasicInformation()->GetName(); }
    std::vector<kest::ElementId> GetHostElementIds() override { return {}; }
    kest::IDocument* GetDocument() const override { return m_owner ? m_owner->GetDocument() : nullptr; }
    kest::ElementId GetModelViewId() const override { return kest::ElementId(); }
    void SetModelViewId(kest::ElementId) override {}
    bool Transform(const kest::Matrix4d&) override { return false; }
    bool CanBeRotated() const override { return false; }
    bool CanBeMove() const override { return false; }
    bool TransformWithHostElements(const kest::Matrix4d&, const std::set<kest::ElementId>&) override { return false; }

private:
    bool m_drawingEntity;
};

// Two sheets, the first with the module's filter on its view and a frame
// instance bound to it, and a plan view without filter.
class VisibilityTest : public qimtest::DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        kest::IDocument* doc = m_document.get();
        kest::IDrawingLayoutManager* sheets = kest::IDrawingLayoutManager::Get(doc, nullptr);
        m_sheet = sheets->CreateDrawingLayout(L"建施-01", nullptr);
        m_otherSheet = sheets->CreateDrawingLayout(L"建施-02", nullptr);
        m_sheetView = m_sheet->GetModelView();
        m_planView = kest::IModelView::Create(doc, L"一层平面图", L"PlanViewType", 0.01);
        auto filter = kest::OwnerPtr<qim::DrawingLayoutVisibilityFilter>(new qim::DrawingLayoutVisibilityFilter());
        // The pointer is taken before the move below empties the owner. From then on the view
        // holds the filter, and m_filter only observes it.
        m_filter = filter.get();
        m_sheetView->SetElementVisibilityFilter(
            kest::TransferOwnership<kest::IElementVisibilityFilter>(std::move(filter)));
        m_frameType = kest::IInstanceType::Create(doc, L"图框", Categories::BICU_QIM_DRWAING_LAYOUT_FRAME);
        // Tests compare the whole warning list, so it has to start empty after the setup.
        ClearWarnings();
    }

public:  // for the lambdas of case tables
    // Lambdas hold a VisibilityTest reference, through which a derived test class cannot reach
    // protected members.
    kest::IDocument* Doc() const { return m_document.get(); }
    kest::IGenericElement* Generic(const kest::UniIdentity& category) {
        return kest::IGenericElement::Create(m_document.get(), L"元素", category);
    }
    kest::IGenericElement* WithObject(kest::IGenericElement* element, kest::OwnerPtr<kest::IExternalObject> object) {
        element->SetExternalObject(std::move(object));
        return element;
    }
    // The external object matters as well as the category: a probe in the viewport title category
    // is expected to show, a bare generic element in it to be hidden.
    kest::IGenericElement* Probe(const kest::UniIdentity& category, bool drawingEntity) {
        return WithObject(Generic(category), kest::OwnerPtr<kest::IExternalObject>(new ProbeObject(drawingEntity)));
    }
    // A frame instance, with frame data bound to `sheet` unless it is null.
    kest::IInstance* Frame(const kest::IDrawingLayout* sheet) {
        kest::IInstance* instance = m_frameType->CreateInstance(L"图框实例", kest::InstanceCreationFlag::Normal,
                                                                kest::ElementCreationOptions::Normal, true);
        // Leaves the instance in the frame category but without frame data, the case expected to
        // be hidden.
        if (!sheet) return instance;
        auto frame = kest::OwnerPtr<qim::DrawingLayoutFrame>(new qim::DrawingLayoutFrame());
        frame->SetOwnerElement(instance);
        // The binding is by the id of the sheet's owner element. In the first sheet's view,
        // Frame(m_sheet) is thus expected to show and Frame(m_otherSheet) to be hidden.
        frame->SetLayoutId(sheet->GetOwnerElement()->GetElementId());
        instance->GetExternalDataComponent()->SetExternalData(
            L"QvEntityExternalDataId", kest::TransferOwnership<kest::IExternalData>(std::move(frame)));
        return instance;
    }
    // The master id is passed on unchecked, so tests can name a missing element or the handle
    // itself. Allocate no id before Create here: the self-handle test draws an id, say 41, and
    // passes 42, expecting the handle to receive it.
    kest::IElementShapeHandle* Handle(const kest::ElementId& master) {
        return kest::IElementShapeHandle::Create(m_document.get(), master,
                                                 kest::OwnerPtr<kest::IElementShapeHandleBehavior>(
                                                     new qim::ViewportTitleGripPointBehavior(m_document.get())));
    }
    kest::IDrawingLayout* m_sheet = nullptr;
    kest::IDrawingLayout* m_otherSheet = nullptr;
    kest::IModelView* m_sheetView = nullptr;
    kest::IModelView* m_planView = nullptr;
    qim::DrawingLayoutVisibilityFilter* m_filter = nullptr;
    kest::IInstanceType* m_frameType = nullptr;
};

}  // namespace visibilitytest
