#pragma once
// The objects an element holds, by slot, as the document file stores them.
#include <string>
#include <vector>

#include "kest/NdbValue.h"

namespace kest {

class NdbObject;

// An object an element holds, by slot name: a persisted object of a
// registered class, or a host object by its kind (`HostKind`) with its
// values. `Object` is null and `HostKind` empty when what the slot holds can
// be stored neither way.
struct HeldObject {
    std::string Slot;
    const NdbObject* Object = nullptr;
    std::string HostKind;
    NdbObjectMemoryModelGroupNode HostValues;
};

enum class RestoreResult { Restored, UnknownSlot, WrongKind, BadValue };

// Slot names of the objects an element holds. The host's own components
// have theirs ("Component:Position" and the like).
extern const char* const kExternalObjectSlot;           // "ExternalObject"
std::string ExternalDataSlot(const std::wstring& key);  // "ExternalData:<key>"
std::string ComponentSlot(const char* kind);            // "Component:<kind>", a persisted component

}  // namespace kest
