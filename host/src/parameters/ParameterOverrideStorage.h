#pragma once
// What the parameter machinery adds to an element's stored objects: its
// individual parameter overrides (persisted objects, in slots
// "ParameterOverride:<n>" in the order they were added) and its status
// (a host object in "Component:Status", written only while hidden).
#include <string>
#include <vector>

#include "files/HeldObject.h"
#include "kest/NdbValue.h"
#include "kest/OwnerPtr.h"

namespace kest {

class IElementParameters;
class IElementStatus;

void ListParameterOverrides(const IElementParameters* parameters, HeldObjects& held);
RestoreResult RestoreParameterOverride(IElementParameters* parameters, const std::string& slot,
                                       OwnerPtr<NdbObject>& object);
void ListElementStatus(const IElementStatus* status, HeldObjects& held);
RestoreResult RestoreElementStatus(IElementStatus* status, const std::string& slot, const std::string& kind,
                                   const NdbObjectMemoryModelGroupNode& values);

}  // namespace kest
