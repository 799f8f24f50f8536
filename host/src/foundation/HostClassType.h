#pragma once
#include "kest/Object.h"
#include "kest/UniqueString.h"

// Defines the interned class-type string of a host class or interface.
#define KEST_DEFINE_CLASS_TYPE(Cls, text)                                                \
    const char* Cls::ClassType() {                                                       \
        static const char* const s_kind = kest::UniqueString::Find(text, true)->c_str(); \
        return s_kind;                                                                   \
    }

// Defines an interface's destructor, class-type string and kind query, which
// answers the interface itself and otherwise asks its parent.
#define KEST_DEFINE_INTERFACE(Cls, text, Parent) \
    Cls::~Cls() = default;                       \
    KEST_DEFINE_CLASS_TYPE(Cls, text)            \
    void* Cls::QueryObject(const char* kind) const { return KEST_QUERY_SELF_THEN(Cls, Parent, kind); }
