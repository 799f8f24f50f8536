/*
 * Gives schema objects their identity: the types they answer to, the object that hosts them and
 * the address where their memory starts.
 */
#include "kest/NdbObject.h"

#include "foundation/HostClassType.h"
#include "kest/Element.h"

namespace kest {

NdbObject::NdbObject() = default;
// Takes nothing from the source, so a copy does not inherit its host element.
NdbObject::NdbObject(const NdbObject&) {}
NdbObject::~NdbObject() = default;

KEST_DEFINE_CLASS_TYPE(NdbObject, "kest::NdbObject")

void* NdbObject::QueryObject(const char* kind) const {
    return kind != nullptr && kind == ClassType() ? const_cast<void*>(static_cast<const void*>(this)) : nullptr;
}

NdbObject* NdbObject::GetTopOwnerObject() const {
    const IElement* element = m_pHostElement;
    return const_cast<NdbObject*>(ObjectCast<NdbObject>(element));
}

KEST_DEFINE_CLASS_TYPE(NdbObjectSchematic, "kest::NdbObjectSchematic")

const ClassId& NdbObjectSchematic::GetClassId() {
    static const ClassId s_id("6B1C2E70 - 5A3D - 4F0B - 9E21 - 0C4A7D3B1F01");
    return s_id;
}

void* NdbObjectSchematic::QueryObject(const char* kind) const {
    if (kind != nullptr && kind == ClassType()) return const_cast<void*>(static_cast<const void*>(this));
    // A schematic object answers to its base type as well.
    return NdbObject::QueryObject(kind);
}

const char* NdbObjectBaseAddress(const NdbObject* object) {
    // Casting to void yields the start of the complete object, from which property offsets count,
    // even if NdbObject is not its first base.
    return static_cast<const char*>(dynamic_cast<const void*>(object));
}

}  // namespace kest
