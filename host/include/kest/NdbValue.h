#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "kest/ElementId.h"
#include "kest/Guid.h"
#include "kest/KestApi.h"
#include "kest/NdbClassSchema.h"

namespace kest {

// A raw-pointer property's value is never stored: it is rebound on reading.
struct NdbUnstoredPointer {
    bool operator==(const NdbUnstoredPointer&) const = default;
};

// One property value as the object database sees it, by storage kind.
using NdbValue = std::variant<std::monostate, double, bool, std::vector<uint8_t>, ElementId, std::wstring, UniIdentity,
                              NdbUnstoredPointer>;

struct NdbPropertyValue {
    std::string Name;
    std::string TypeString;
    NdbStorageKind Kind;
    NdbValue Value;
};

// A stored object as named, typed values: the form in which objects are
// written, read and upgraded.
class KEST_API NdbObjectMemoryModelGroupNode {
public:
    std::string ClassIdText;
    int Version = 1;
    std::vector<NdbPropertyValue> Properties;

    const NdbPropertyValue* Find(const std::string& name) const;
    NdbPropertyValue* Find(const std::string& name);
    bool Remove(const std::string& name);
};

// Reads and writes one registered property of an object through its schema
// entry (offset and storage kind); no per-class code.
class KEST_API NdbSchemaAccess {
public:
    static NdbValue Read(const NdbObject* object, const NdbPropertySchema& property);
    // False when the value's kind does not fit the property; pointers are skipped (true).
    static bool Write(NdbObject* object, const NdbPropertySchema& property, const NdbValue& value);
    static bool ValueFitsKind(const NdbValue& value, const NdbStorageKind& kind);

    static NdbObjectMemoryModelGroupNode ToNode(const NdbObject* object, int version);
    // Writes every value of the node that the schema knows; answers the names it did not know.
    static std::vector<std::string> FromNode(NdbObject* object, const NdbObjectMemoryModelGroupNode& node);
};

}  // namespace kest
