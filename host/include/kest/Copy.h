#pragma once
#include "kest/KestApi.h"

namespace kest {

class KEST_API ICopyContext {
public:
    virtual ~ICopyContext();
};

class KEST_API ICopyStrategyReporter {
public:
    virtual ~ICopyStrategyReporter();
};

}  // namespace kest
