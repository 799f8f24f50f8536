/*
 * Implements the model view element, which keeps a view's type, scale, directions, extent and
 * optional visibility filter, and decides whether an element is shown in it. Setters store the
 * value and record the change; those for scale and directions also mark the view's own data for
 * the regenerator, and those for scale and extent mark the viewports showing the view. Directions
 * and filter sit in a separate block that is allocated when first needed. The scale is also
 * offered as a parameter whose reads and writes go through the view. Plain values are stored
 * through the schema, the filter through a named slot.
 */
#include "kest/ModelView.h"

#include <bit>
#include <cstdint>
#include <iterator>
#include <memory>

#include "documents/ElementImpl.h"
#include "files/ElementKinds.h"
#include "files/HostObjects.h"
#include "foundation/HostClassType.h"
#include "foundation/SharedText.h"
#include "kest/ElementStatus.h"
#include "kest/ElementViewSpecificShape.h"
#include "kest/ElementVisibilityFilter.h"
#include "kest/OwnerCast.h"
#include "kest/Parameter.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "sheets/ViewportMarks.h"

namespace kest {

KEST_DEFINE_INTERFACE(IModelView, "kest::IModelView", IElement)
KEST_DEFINE_INTERFACE(IElementVisibilityFilter, "kest::IElementVisibilityFilter", IDbObject)

const IParameterDefinition* GetParamDef_ViewScaleBuiltInParameter() {
    // Made on the first call and kept until the program ends, so the returned pointer stays valid.
    // The view's parameter table holds this function's address, not the definition, and so does
    // not depend on the order of static setup.
    static const OwnerPtr<IParameterDefinition> s_definition = IParameterDefinition::CreateParameterDefinition(
        UniIdentity::Create(GuidUtils::FromString("{5D1B7E6A-0C34-4F8E-9A21-7B3C2D4E5F70}"), "PD - ViewScale"),
        L"视图比例", L"视图", L"视图的比例", ParameterStorageType::Double, ParameterUnitType::NoUnit,
        ParameterDisplayType::TextBox);
    return s_definition.get();
}

namespace {

// The slot of the view's filter in a document file.
const char* const kFilterSlot = "VisibilityFilter";

class ModelView final : public ElementImpl<IModelView> {
public:
    // An empty view, for a file being read.
    ModelView(IDocument* document, ElementId id) : ModelView(document, id, std::wstring(), 1.0) {}
    // The view type is kept as the address of a shared text, so the pointer is set from the start
    // and reading it needs no null check.
    ModelView(IDocument* document, ElementId id, const std::wstring& viewType, double scale)
        : ElementImpl(document, id), m_viewType(&SharedText(viewType)), m_scale(scale) {
        HostParameters()->SetNatives__(kNatives);
    }

    void SaveHostData(NdbObjectMemoryModelGroupNode& values) const override { Schema().Save(*this, values); }
    void LoadHostData(const NdbObjectMemoryModelGroupNode& values) override { Schema().Load(*this, values); }
    // The name is the element's; the view keeps the rest.
    static const HostSchema<ModelView>& Schema() {
        using V = ModelView;
        // The two directions are loaded one at a time, each passed on with the other's current
        // value. Reading a right direction of (0, 1, 0) first stores it beside the default view
        // direction, which the next entry then replaces.
        static const HostSchema<V> s_schema =
            HostSchema<V>(IModelView::ClassType())
                .Include(BasicElementData())
                .Access<std::wstring>(
                    "ViewType", [](const V& v) { return *v.m_viewType; },
                    [](V& v, const std::wstring& type) { v.m_viewType = &SharedText(type); })
                .Member("ViewScale", &V::m_scale)
                .Access<Vector3d>(
                    "RightDirection", [](const V& v) { return v.GetRightDirection(); },
                    [](V& v, const Vector3d& right) { v.KeepDirections(right, v.GetViewDirection()); })
                .Access<Vector3d>(
                    "ViewDirection", [](const V& v) { return v.GetViewDirection(); },
                    [](V& v, const Vector3d& view) { v.KeepDirections(v.GetRightDirection(), view); })
                .Member("ModelExtent", &V::m_extent);
        return s_schema;
    }

    const std::wstring& GetName() const override { return GetBasicInformation()->GetName(); }
    void SetName(const std::wstring& name) override { GetBasicInformation()->SetName(name); }
    const std::wstring& GetViewType() const override { return *m_viewType; }
    double GetViewScale() const override { return m_scale; }
    void SetViewScale(double scale) override {
        m_scale = scale;
        Changed(GetViewScaleRdId());
        // An automatic viewport's size is the view's extent times this scale, so its position data
        // is out of date too. The new scale is already stored at this point.
        MarkViewportsShowing(GetDocument(), GetElementId());
    }
    Vector3d GetRightDirection() const override { return m_seldom ? m_seldom->Right : kDefaultRight; }
    Vector3d GetViewDirection() const override { return m_seldom ? m_seldom->View : kDefaultView; }
    void SetDirections(const Vector3d& right, const Vector3d& view) override {
        KeepDirections(right, view);
        Changed(GetViewDirectionRdId());
    }
    Box3d GetModelExtent() const override { return m_extent; }
    void SetModelExtent(const Box3d& extent) override {
        m_extent = extent;
        // The extent has no regeneration id of its own in this class, so the change is recorded
        // and the viewports are marked directly.
        RecordChange();
        MarkViewportsShowing(GetDocument(), GetElementId());
    }
    // The data indices are made once: every calculator reading a view asks for them.
    RegenDataId GetViewScaleRdId() const override {
        static const int s_index = IRegeneratorDataIdCreator::CreateRegenDataId("ViewScale", "ModelView");
        return Id(s_index);
    }
    RegenDataId GetViewDirectionRdId() const override {
        static const int s_index = IRegeneratorDataIdCreator::CreateRegenDataId("ViewDirection", "ModelView");
        return Id(s_index);
    }

    IElementVisibilityFilter* GetElementVisibilityFilter() override { return Filter(); }
    const IElementVisibilityFilter* GetElementVisibilityFilter() const override { return Filter(); }
    void SetElementVisibilityFilter(OwnerPtr<IElementVisibilityFilter> filter) override {
        // A filter of a class this host does not know, kept from the file, is replaced too.
        auto& unread = GetUnreadObjects();
        // Removes only what was kept for the filter's slot; other unread objects stay. This
        // happens for a null filter too, so clearing the filter also drops the unread one.
        std::erase_if(unread, [](const StoredObject& kept) { return kept.Slot == kFilterSlot; });
        // Binding comes before the move, which would leave this pointer empty.
        BindToElement(this, filter.get());
        KeepFilter(std::move(filter));
        RecordChange();
    }
    // Tests in order the element's own status, the view's filter and, if asked for, the element's
    // view-specific shape; the first refusal decides. A null element is not visible, and a filter
    // that is switched off hides nothing.
    bool IsElementVisible(const IElement* element, bool byViewSpecificShape) const override {
        if (!element || !IElementStatus::IsElementShown(element)) return false;
        const IElementVisibilityFilter* filter = Filter();
        if (filter && filter->IsFilterEnabled() && !filter->IsElementVisible(this, element)) return false;
        if (!byViewSpecificShape) return true;
        const auto* specific = element->GetComponent<IElementViewSpecificShapeComponent>();
        // An element without the view-specific component has no say about single views and counts
        // as visible.
        return !specific || specific->IsVisibleInModelView(this);
    }

    // The filter is held in the slot "VisibilityFilter", before the other objects.
    void ListObjects(HeldObjects& held) const override {
        if (const IElementVisibilityFilter* filter = Filter())
            held.push_back({kFilterSlot, ObjectCast<NdbObject>(filter), {}, {}});
        ElementImpl::ListObjects(held);
    }
    // Takes back the object that ListObjects filed under the filter's slot and passes other slots
    // to the base. Unlike the public setter it records no change, since the filter comes from
    // stored data. An object that is no filter is reported as the wrong kind, and the view's
    // present filter stays.
    RestoreResult RestoreObject(const std::string& slot, OwnerPtr<NdbObject>& object) override {
        if (slot != kFilterSlot) return ElementImpl::RestoreObject(slot, object);
        OwnerPtr<IElementVisibilityFilter> filter = OwnerCast<IElementVisibilityFilter>(object);
        if (!filter) return RestoreResult::WrongKind;
        BindToElement(this, filter.get());
        KeepFilter(std::move(filter));
        return RestoreResult::Restored;
    }

private:
    RegenDataId Id(int index) const { return {GetElementId().AsInt64(), index, -1}; }
    // The value must be stored before this is called. A view without a document skips the mark.
    void Changed(const RegenDataId& id) {
        RecordChange();
        if (GetDocument()) GetDocument()->GetRegenerator()->MarkRegenDataId(id);
    }
    // Builds a new parameter on each call, holding the scale of that moment. Changing it does not
    // touch the view until it is handed to SetScaleFrom.
    OwnerPtr<IParameter> ScaleParameter() const {
        auto p = IParameter::CreateParameter(
            GetDocument(), ParameterStorageType::Double, ParameterAttributes(true, false, true),
            GetParamDef_ViewScaleBuiltInParameter()->GetUid(), ParameterProcessType::GeneralParameter);
        p->SetValueAsDouble(m_scale);
        return p;
    }
    bool SetScaleFrom(const IParameter& p) {
        if (p.GetStorageType() != ParameterStorageType::Double) return false;
        // Goes through the public setter so that an edit made as a parameter also records the
        // change and marks the viewports.
        SetViewScale(p.GetValueAsDouble());
        return true;
    }
    static const NativeParameter kNatives[1];

    void KeepDirections(const Vector3d& right, const Vector3d& view) {
        // A view with the default directions gets no block. Once a block exists the values are
        // written even if they are the defaults, or the old ones would stay. A view direction of
        // (+0, +0, -1) differs in its zero signs from the default and so gets a block.
        if (!m_seldom && SameBits(right, kDefaultRight) && SameBits(view, kDefaultView)) return;
        Seldom& seldom = Keep();
        seldom.Right = right;
        seldom.View = view;
    }
    void KeepFilter(OwnerPtr<IElementVisibilityFilter> filter) {
        // A null filter needs no block, but if there is one it must still be written, as that is
        // how an existing filter is removed.
        if (!m_seldom && !filter) return;
        Keep().Filter = std::move(filter);
    }
    IElementVisibilityFilter* Filter() const { return m_seldom ? m_seldom->Filter.get() : nullptr; }
    // Ordinary comparison treats +0 and -0 as equal, which would lose the sign of a stored zero.
    // Comparing the bits keeps them apart.
    static bool SameBits(const Vector3d& a, const Vector3d& b) {
        return std::bit_cast<uint64_t>(a.X()) == std::bit_cast<uint64_t>(b.X()) &&
               std::bit_cast<uint64_t>(a.Y()) == std::bit_cast<uint64_t>(b.Y()) &&
               std::bit_cast<uint64_t>(a.Z()) == std::bit_cast<uint64_t>(b.Z());
    }
    static constexpr Vector3d kDefaultRight{1.0, 0.0, 0.0};
    static constexpr Vector3d kDefaultView{-0.0, -0.0, -1.0};
    // What few views hold: directions other than the usual ones to the bit
    // (so that a stored -0 or +0 is saved back as it was read), a filter.
    struct Seldom {
        // Starts at the defaults, so a block made just for a filter leaves the view's directions
        // as they were.
        Vector3d Right = kDefaultRight;
        Vector3d View = kDefaultView;
        OwnerPtr<IElementVisibilityFilter> Filter;
    };
    // Creates the block on first use; nothing in this class frees it before the view goes.
    Seldom& Keep() {
        if (!m_seldom) m_seldom = std::make_unique<Seldom>();
        return *m_seldom;
    }

    // Documents use a few view types over many views.
    const std::wstring* m_viewType;
    double m_scale;
    // Null for a view with default directions and no filter. Readers must allow for that, as the
    // direction getters and Filter do.
    std::unique_ptr<Seldom> m_seldom;
    Box3d m_extent;
};

// The view answers its scale from its own state.
const NativeParameter ModelView::kNatives[1] = {{&GetParamDef_ViewScaleBuiltInParameter,
                                                 [](const IElement& owner) -> OwnerPtr<IParameter> {
                                                     // The callback receives a plain element, so its type
                                                     // is checked: anything but a model view gives no
                                                     // parameter here and refuses the value in the setter
                                                     // below.
                                                     const auto* view = dynamic_cast<const ModelView*>(&owner);
                                                     return view ? view->ScaleParameter() : nullptr;
                                                 },
                                                 [](IElement& owner, const IParameter& value) {
                                                     auto* view = dynamic_cast<ModelView*>(&owner);
                                                     return view != nullptr && view->SetScaleFrom(value);
                                                 }}};

const ElementKindRegistration<ModelView> s_modelViewKind(IModelView::ClassType());
const ElementDataRegistration s_modelViewData(ModelView::Schema());

}  // namespace

// Type and scale go in through the constructor, so no change or mark is raised for them. Returns
// null without a document or when the document gives no view back.
IModelView* IModelView::Create(IDocument* document, const std::wstring& name, const std::wstring& viewType,
                               double scale) {
    if (!document) return nullptr;
    auto view = OwnerPtr<IElement>(new ModelView(document, document->AllocateElementId(), viewType, scale));
    // The document owns the view from here on, and the result is borrowed. Name and category are
    // set through this pointer, once the view is in the document.
    auto* added = static_cast<IModelView*>(ObjectCast<IModelView>(document->AddElement(std::move(view))));
    if (!added) return nullptr;
    added->GetBasicInformation()->SetName(name);
    added->GetBasicInformation()->SetCategoryUid(qim::BuiltInCategoryUniIdentities::BICU_MODEL_VIEW);
    return added;
}

}  // namespace kest
