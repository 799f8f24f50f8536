#pragma once
#include "kest/ElementId.h"
#include "kest/KestApi.h"

namespace kest {

class KEST_API ICopyContext {
public:
    virtual ~ICopyContext();
};

// Collects, while a copy is planned, the elements that are copied together.
class KEST_API ICopyStrategyReporter {
public:
    virtual ~ICopyStrategyReporter();
    // The element is copied with the one being planned.
    virtual void ReportToCopy(const ElementId& elementId) = 0;
};

}  // namespace kest
