#pragma once
#include "kest/NdbValue.h"

namespace qim {

// Layout version 2 of the title type: writes the three distances of an
// object stored with version 1 (the stored values are not looked at).
bool UpgradeViewportTitleTypeLayout_v2(const kest::NdbObjectMemoryModelGroupNode& oldObject,
                                       kest::NdbObjectMemoryModelGroupNode& newObject);

}  // namespace qim
