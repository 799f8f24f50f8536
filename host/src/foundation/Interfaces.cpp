// Out-of-line destructors, class-type strings and kind queries of the host's
// interfaces, so that their type information exists once, in the host.
#include <memory>
#include <mutex>

#include "foundation/HostClassType.h"
#include "kest/Copy.h"
#include "kest/DbObject.h"
#include "kest/Element.h"
#include "kest/ElementParentReporter.h"
#include "kest/ExternalData.h"
#include "kest/ExternalObject.h"
#include "kest/GenericElement.h"
#include "kest/Object.h"
#include "kest/Parameter.h"
#include "kest/Regeneration.h"

namespace kest {

WeakReferenceable::WeakReferenceable() = default;
// A copy is another object: it has a block of its own once referenced.
WeakReferenceable::WeakReferenceable(const WeakReferenceable&) {}
WeakReferenceable::~WeakReferenceable() {
    if (!m_alive) return;
    m_alive->Alive = false;
    Release__(m_alive);
}

// The block is made on the first weak reference, which may be taken while
// other threads read the same document.
WeakReferenceable::AliveBlock* WeakReferenceable::HoldAliveBlock__() const {
    static std::mutex s_making;
    const std::lock_guard<std::mutex> lock(s_making);
    if (!m_alive) {
        m_alive = new AliveBlock();
        m_alive->Object = this;
    }
    Hold__(m_alive);
    return m_alive;
}

// The last holder frees the block.
void WeakReferenceable::Release__(AliveBlock* block) {
    if (block && block->Holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete block;
}

IObject::~IObject() = default;
KEST_DEFINE_CLASS_TYPE(IObject, "kest::IObject")

IDbObject::~IDbObject() = default;
KEST_DEFINE_CLASS_TYPE(IDbObject, "kest::IDbObject")
void* IDbObject::QueryObject(const char* kind) const {
    return kind == ClassType() ? const_cast<void*>(static_cast<const void*>(this)) : nullptr;
}

KEST_DEFINE_INTERFACE(INoElementIdDbObject, "kest::INoElementIdDbObject", IDbObject)

ISerializationBehavior::~ISerializationBehavior() = default;
ICloneBehavior::~ICloneBehavior() = default;
IRegenerator::~IRegenerator() = default;
ICalculatorCollection::~ICalculatorCollection() = default;
ICopyContext::~ICopyContext() = default;
ICopyStrategyReporter::~ICopyStrategyReporter() = default;
IElementParentReporter::~IElementParentReporter() = default;

KEST_DEFINE_INTERFACE(IExternalObject, "kest::IExternalObject", IDbObject)

KEST_DEFINE_INTERFACE(IExternalData, "kest::IExternalData", IDbObject)

KEST_DEFINE_INTERFACE(IElement, "kest::IElement", IDbObject)

KEST_DEFINE_INTERFACE(IGenericElement, "kest::IGenericElement", IElement)

KEST_DEFINE_INTERFACE(IGenericType, "kest::IGenericType", IElement)

KEST_DEFINE_INTERFACE(IInstance, "kest::IInstance", IElement)

KEST_DEFINE_INTERFACE(IInstanceType, "kest::IInstanceType", IElement)

namespace {
UniIdentity MakeUid(const char* guid, const char* name) {
    return UniIdentity::Create(GuidUtils::FromString(guid), name);
}
}  // namespace

const UniIdentity& IGenericElement::GetImplementationUid() {
    static const UniIdentity s_uid = MakeUid("{5D1B7E6A-0C34-4F8E-9A21-7B3C2D4E5F60}", "GenericElement");
    return s_uid;
}
const UniIdentity& IGenericType::GetImplementationUid() {
    static const UniIdentity s_uid = MakeUid("{5D1B7E6A-0C34-4F8E-9A21-7B3C2D4E5F61}", "GenericType");
    return s_uid;
}
const UniIdentity& IInstance::GetImplementationUid() {
    static const UniIdentity s_uid = MakeUid("{5D1B7E6A-0C34-4F8E-9A21-7B3C2D4E5F62}", "Instance");
    return s_uid;
}
const UniIdentity& IInstanceType::GetImplementationUid() {
    static const UniIdentity s_uid = MakeUid("{5D1B7E6A-0C34-4F8E-9A21-7B3C2D4E5F63}", "InstanceType");
    return s_uid;
}

}  // namespace kest
