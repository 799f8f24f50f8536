#pragma once
#include <string>

#include "kest/NdbClassSchema.h"
#include "kest/NdbValue.h"

namespace kest {

// Brings an object stored with an older layout of its class up to the current
// one by the registered changes, in version order: added properties take the
// value of `fresh` (an object from the class factory), deleted ones are
// dropped, then each custom upgrader gets the node before the change (read
// only) and the node after it. False, with `problem`, when an upgrader fails.
bool UpgradeObjectLayout(NdbObjectMemoryModelGroupNode& node, const NdbClassSchema& schema, const NdbObject& fresh,
                         std::string& problem);

}  // namespace kest
