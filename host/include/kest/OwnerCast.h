#pragma once
#include "kest/Object.h"
#include "kest/OwnerPtr.h"

namespace kest {

// Moves ownership to the object's face of kind `To`. When the object has no
// such face, `from` keeps it and null is answered.
template <class To, class From>
OwnerPtr<To> OwnerCast(OwnerPtr<From>& from) {
    To* to = ObjectCast<To>(from.get());
    if (!to) return nullptr;
    static_cast<void>(from.release());  // owned through `to` from here
    return OwnerPtr<To>(to);
}

}  // namespace kest
