#pragma once
#include <string>

#include "kest/Diagnostics.h"

// Shows a debug warning with the source position and the qualified name of
// the calling function.
#define QIM_WARN(message)                                                                                \
    kest::DebugMessageMgr::GetDebugMessageMgr()->ShowDebugWarn(                                          \
        __FILE__, __LINE__, kest::QualifiedFunctionName(__PRETTY_FUNCTION__).c_str(), (message), L"qim", \
        L"2026-12-22")

// Warns and returns `result` when `condition` fails.
#define QIM_CHECK_RETURN(condition, message, result) \
    do {                                             \
        if (!(condition)) {                          \
            QIM_WARN(message);                       \
            return result;                           \
        }                                            \
    } while (false)
