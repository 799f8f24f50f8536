// Out-of-line destructors, class-type strings and kind queries of the host's
// interfaces, so that their type information exists once, in the host.
#include "HostClassType.h"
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
#include "qim/Entity.h"

namespace kest {

// The flag is shared so that it can outlive the object: whoever holds a copy of the pointer can
// still read it afterwards.
WeakReferenceable::WeakReferenceable() : m_alive(std::make_shared<bool>(true)) {}
// A copy gets a flag of its own. Sharing the source's flag would report both objects dead as soon
// as either was destroyed.
WeakReferenceable::WeakReferenceable(const WeakReferenceable&) : m_alive(std::make_shared<bool>(true)) {}
// Only the value changes here; the flag itself is freed when its last holder lets go.
WeakReferenceable::~WeakReferenceable() { *m_alive = false; }

IObject::~IObject() = default;
// The string is interned once and its address kept, so each call returns the same pointer. The
// kind queries depend on that.
KEST_DEFINE_CLASS_TYPE(IObject, "kest::IObject")

IDbObject::~IDbObject() = default;
KEST_DEFINE_CLASS_TYPE(IDbObject, "kest::IDbObject")
void* IDbObject::QueryObject(const char* kind) const {
    // Kinds are compared by address, not by text, so callers must pass the pointer from ClassType
    // and not a literal spelled the same. The result points to the IDbObject part and has to be
    // cast back to exactly that type.
    return kind == ClassType() ? const_cast<void*>(static_cast<const void*>(this)) : nullptr;
}

INoElementIdDbObject::~INoElementIdDbObject() = default;
KEST_DEFINE_CLASS_TYPE(INoElementIdDbObject, "kest::INoElementIdDbObject")
void* INoElementIdDbObject::QueryObject(const char* kind) const {
    // Tests its own kind, then asks the base named in the second argument. That base must be the
    // direct one, or the kinds in between would go unanswered; the chain ends in IDbObject, which
    // gives null for an unknown kind.
    return KEST_QUERY_SELF_THEN(INoElementIdDbObject, IDbObject, kind);
}

ISerializationBehavior::~ISerializationBehavior() = default;
ICloneBehavior::~ICloneBehavior() = default;
IRegenerator::~IRegenerator() = default;
ICalculator::~ICalculator() = default;
ICalculatorCollection::~ICalculatorCollection() = default;
ICopyContext::~ICopyContext() = default;
ICopyStrategyReporter::~ICopyStrategyReporter() = default;
IElementParentReporter::~IElementParentReporter() = default;
IElementBasicInformation::~IElementBasicInformation() = default;
IExternalDataComponent::~IExternalDataComponent() = default;

IExternalObject::~IExternalObject() = default;
// External objects such as presets and text styles name this interface as the next step of their
// own queries.
KEST_DEFINE_CLASS_TYPE(IExternalObject, "kest::IExternalObject")
void* IExternalObject::QueryObject(const char* kind) const { return KEST_QUERY_SELF_THEN(IExternalObject, IDbObject, kind); }

IExternalData::~IExternalData() = default;
KEST_DEFINE_CLASS_TYPE(IExternalData, "kest::IExternalData")
void* IExternalData::QueryObject(const char* kind) const { return KEST_QUERY_SELF_THEN(IExternalData, IDbObject, kind); }

IElement::~IElement() = default;
// The four element interfaces below pass unanswered kinds on to this query, which makes each of
// them answer as IElement and IDbObject too.
KEST_DEFINE_CLASS_TYPE(IElement, "kest::IElement")
void* IElement::QueryObject(const char* kind) const { return KEST_QUERY_SELF_THEN(IElement, IDbObject, kind); }

IGenericElement::~IGenericElement() = default;
KEST_DEFINE_CLASS_TYPE(IGenericElement, "kest::IGenericElement")
void* IGenericElement::QueryObject(const char* kind) const { return KEST_QUERY_SELF_THEN(IGenericElement, IElement, kind); }

IGenericType::~IGenericType() = default;
// This text is also the name under which the element kind is registered for reading files, so
// changing it affects more than the queries.
KEST_DEFINE_CLASS_TYPE(IGenericType, "kest::IGenericType")
void* IGenericType::QueryObject(const char* kind) const { return KEST_QUERY_SELF_THEN(IGenericType, IElement, kind); }

IInstance::~IInstance() = default;
KEST_DEFINE_CLASS_TYPE(IInstance, "kest::IInstance")
void* IInstance::QueryObject(const char* kind) const { return KEST_QUERY_SELF_THEN(IInstance, IElement, kind); }

IInstanceType::~IInstanceType() = default;
KEST_DEFINE_CLASS_TYPE(IInstanceType, "kest::IInstanceType")
void* IInstanceType::QueryObject(const char* kind) const { return KEST_QUERY_SELF_THEN(IInstanceType, IElement, kind); }

namespace {
// The GUID carries the identity, as comparisons with HasSameGUID ignore the name.
UniIdentity MakeUid(const char* guid, const char* name) { return UniIdentity::Create(GuidUtils::FromString(guid), name); }
}  // namespace

// Built on first call and kept for the whole run, so the returned reference stays valid. The four
// implementation uids differ only in the last digit of the GUID, 0 to 3; a new one must not repeat
// any of them.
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

namespace qim {

IEntity::~IEntity() = default;
KEST_DEFINE_CLASS_TYPE(IEntity, "qim::IEntity")
void* IEntity::QueryObject(const char* kind) const {
    // A second root beside IDbObject: the query stops here, so asking an entity for a database
    // object kind through this chain gives null.
    return kind == ClassType() ? const_cast<void*>(static_cast<const void*>(this)) : nullptr;
}

ITypeEntity::~ITypeEntity() = default;
// Entity types answer to this kind first and to IEntity after it.
KEST_DEFINE_CLASS_TYPE(ITypeEntity, "qim::ITypeEntity")
void* ITypeEntity::QueryObject(const char* kind) const { return KEST_QUERY_SELF_THEN(ITypeEntity, IEntity, kind); }

}  // namespace qim
