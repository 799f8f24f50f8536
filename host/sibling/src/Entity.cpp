/*
 * Gives the entity interfaces their class types and the look-up by kind.
 */
#include "qim/Entity.h"

#include "foundation/HostClassType.h"

namespace qim {

IEntity::~IEntity() = default;
KEST_DEFINE_CLASS_TYPE(IEntity, "qim::IEntity")
void* IEntity::QueryObject(const char* kind) const {
    // Compares addresses, not characters: pass the pointer ClassType() returns, as equal text
    // stored elsewhere may give null.
    return kind == ClassType() ? const_cast<void*>(static_cast<const void*>(this)) : nullptr;
}

KEST_DEFINE_INTERFACE(ITypeEntity, "qim::ITypeEntity", IEntity)

KEST_DEFINE_INTERFACE(IDrawingEntity, "qim::IDrawingEntity", IEntity)

}  // namespace qim
