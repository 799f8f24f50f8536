#pragma once
#include "kest/KestApi.h"

namespace kest {

// A value the property panel shows and edits.
class KEST_API IParameter {
public:
    virtual ~IParameter();
};

}  // namespace kest
