#pragma once
#include "kest/KestApi.h"

namespace kest {

// Any geometry the host hands around by owning pointer: curves, and what
// snapping offers.
class KEST_API IGeometry {
public:
    virtual ~IGeometry();
};

}  // namespace kest
