#pragma once
#include "kest/UniqueString.h"

// Defines the interned class-type string of a host class or interface.
#define KEST_DEFINE_CLASS_TYPE(Cls, text)                                            \
    const char* Cls::ClassType() {                                                  \
        static const char* const s_kind = kest::UniqueString::Find(text, true)->c_str(); \
        return s_kind;                                                              \
    }
