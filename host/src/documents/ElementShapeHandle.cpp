// Shape-handle elements: a grip of a master element whose behaviour, a
// module object, is kept in the slot "ShapeHandleBehavior" and stored with it.
#include "kest/ElementShapeHandle.h"

#include <atomic>
#include <iterator>

#include "documents/ElementImpl.h"
#include "files/ElementKinds.h"
#include "files/HostObjects.h"
#include "foundation/HostClassType.h"
#include "kest/OwnerCast.h"

namespace kest {

// A name that was not set reads as an empty string, so the caller cannot tell it from one that was
// set to empty.
std::wstring CommandParameters::Get(const std::wstring& name) const {
    auto it = m_values.find(name);
    return it == m_values.end() ? std::wstring() : it->second;
}

KEST_DEFINE_INTERFACE(IElementShapeHandleBehavior, "kest::IElementShapeHandleBehavior", IDbObject)
KEST_DEFINE_INTERFACE(IElementShapeHandle, "kest::IElementShapeHandle", IElement)

namespace {

const char* const kBehaviorSlot = "ShapeHandleBehavior";

// Its state is stored in two ways: the master id and the position go through the schema, while the
// owned behaviour goes out through ListObjects and comes back through RestoreObject.
class ElementShapeHandle final : public ElementImpl<IElementShapeHandle> {
public:
    using ElementImpl::ElementImpl;

    static const HostSchema<ElementShapeHandle>& Schema() {
        using S = ElementShapeHandle;
        // Built on the first call, which the data registration below makes while the program
        // starts, and shared by each later save and load.
        static const HostSchema<S> s_schema = HostSchema<S>(IElementShapeHandle::ClassType())
                                                  .Include(BasicElementData())
                                                  .Member("MasterElementId", &S::m_masterId)
                                                  .Member("Position", &S::m_position);
        return s_schema;
    }
    void SaveHostData(NdbObjectMemoryModelGroupNode& values) const override { Schema().Save(*this, values); }
    void LoadHostData(const NdbObjectMemoryModelGroupNode& values) override { Schema().Load(*this, values); }

    void ListObjects(HeldObjects& held) const override {
        // A handle without a behaviour lists no entry for the slot; the base's objects are listed
        // in either case.
        if (m_behavior) held.push_back({kBehaviorSlot, ObjectCast<NdbObject>(m_behavior.get()), {}, {}});
        ElementImpl::ListObjects(held);
    }
    RestoreResult RestoreObject(const std::string& slot, OwnerPtr<NdbObject>& object) override {
        if (slot != kBehaviorSlot) return ElementImpl::RestoreObject(slot, object);
        OwnerPtr<IElementShapeHandleBehavior> behavior = OwnerCast<IElementShapeHandleBehavior>(object);
        // An object of another kind is refused before SetBehavior, so the handle keeps the
        // behaviour it had.
        if (!behavior) return RestoreResult::WrongKind;
        SetBehavior(std::move(behavior));
        return RestoreResult::Restored;
    }

    // Records no change, unlike SetPosition: CreateByHost calls it before the handle joins the
    // document.
    void SetMasterElementId(const ElementId& id) { m_masterId = id; }
    void SetBehavior(OwnerPtr<IElementShapeHandleBehavior> behavior) {
        // Binding comes first because the move below empties the parameter, and get() would then
        // give null. CreateByHost and RestoreObject both come through here, so a new and a loaded
        // behaviour are bound alike.
        BindToElement(this, behavior.get());
        m_behavior = std::move(behavior);
    }

    ElementId GetMasterElementId() const override { return m_masterId; }
    Vector3d GetPosition() const override { return m_position; }
    void SetPosition(const Vector3d& position) override {
        // Setting the position it already has records no change.
        if (position == m_position) return;
        m_position = position;
        RecordChange();
    }
    IElementShapeHandleBehavior* GetBehavior() override { return m_behavior.get(); }
    const IElementShapeHandleBehavior* GetBehavior() const override { return m_behavior.get(); }

private:
    ElementId m_masterId;
    Vector3d m_position;
    OwnerPtr<IElementShapeHandleBehavior> m_behavior;
};

const ElementKindRegistration<ElementShapeHandle> s_shapeHandleKind(IElementShapeHandle::ClassType());
const ElementDataRegistration s_shapeHandleData(ElementShapeHandle::Schema());

std::atomic<IElementShapeHandle::Factory> s_handleFactory{&IElementShapeHandle::CreateByHost};

}  // namespace

IElementShapeHandle* IElementShapeHandle::Create(IDocument* document, const ElementId& masterElementId,
                                                 OwnerPtr<IElementShapeHandleBehavior> behavior) {
    // A replacement factory that wants the host's own handle must call CreateByHost; calling
    // Create would lead straight back into itself.
    return s_handleFactory.load()(document, masterElementId, std::move(behavior));
}

IElementShapeHandle::Factory IElementShapeHandle::SetCreationFactory(Factory factory) {
    // The former factory is returned so that the caller can put it back. Null selects
    // CreateByHost, so the stored pointer is never null and Create can call it unchecked.
    return s_handleFactory.exchange(factory ? factory : &CreateByHost);
}

IElementShapeHandle* IElementShapeHandle::CreateByHost(IDocument* document, const ElementId& masterElementId,
                                                       OwnerPtr<IElementShapeHandleBehavior> behavior) {
    if (!document || !behavior) return nullptr;
    auto handle = OwnerPtr<ElementShapeHandle>(new ElementShapeHandle(document, document->AllocateElementId()));
    handle->SetMasterElementId(masterElementId);
    // The behaviour is told the handle's id now, since the next line moves it away.
    behavior->SetElementShapeHandleId(handle->GetElementId());
    handle->SetBehavior(std::move(behavior));
    // Ownership passes to the document here; the caller gets a plain pointer and must not delete
    // it.
    return ObjectCast<IElementShapeHandle>(document->AddElement(OwnerPtr<IElement>(handle.release())));
}

}  // namespace kest
