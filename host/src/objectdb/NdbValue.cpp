/*
 * Moves property values between an object's memory and a node of named, typed values. Read and
 * Write find a field by adding the schema's offset to the object's base address, and the storage
 * kind decides which type the memory is taken for. ToNode and FromNode apply them to a whole
 * object, matching by name on the way back. The offsets must therefore belong to the object's own
 * class, as nothing here checks that.
 */
#include "kest/NdbValue.h"

#include <cstring>

namespace kest {

// The pointer leads into Properties, so adding or removing a property can invalidate it. The first
// match wins.
const NdbPropertyValue* NdbObjectMemoryModelGroupNode::Find(const std::string& name) const {
    for (const auto& p : Properties)
        if (p.Name == name) return &p;
    return nullptr;
}

NdbPropertyValue* NdbObjectMemoryModelGroupNode::Find(const std::string& name) {
    for (auto& p : Properties)
        if (p.Name == name) return &p;
    return nullptr;
}

bool NdbObjectMemoryModelGroupNode::Remove(const std::string& name) {
    for (auto it = Properties.begin(); it != Properties.end(); ++it)
        if (it->Name == name) {
            Properties.erase(it);
            return true;
        }
    return false;
}

namespace {
const char* At(const NdbObject* object, const NdbPropertySchema& property) {
    return NdbObjectBaseAddress(object) + property.Offset;
}
char* At(NdbObject* object, const NdbPropertySchema& property) {
    return const_cast<char*>(NdbObjectBaseAddress(object)) + property.Offset;
}
}  // namespace

// Write relies on this test before it touches memory. A value that holds nothing fits no kind.
bool NdbSchemaAccess::ValueFitsKind(const NdbValue& value, const NdbStorageKind& kind) {
    switch (kind.SchemaType) {
        case NST_Value:
            if (kind.IntOrFloat == NIF_Double) return std::holds_alternative<double>(value);
            if (kind.IntOrFloat == NIF_Bool) return std::holds_alternative<bool>(value);
            // Other plain values travel as raw bytes, and the count must match exactly: for a kind
            // of size 4, a vector of 8 bytes is refused. Write copies kind.Size bytes, so a
            // shorter vector would be read past its end.
            return std::holds_alternative<std::vector<uint8_t>>(value) &&
                   std::get<std::vector<uint8_t>>(value).size() == kind.Size;
        case NST_ElementId: return std::holds_alternative<ElementId>(value);
        case NST_WString: return std::holds_alternative<std::wstring>(value);
        case NST_UniIdentity: return std::holds_alternative<UniIdentity>(value);
        case NST_RawPointer: return std::holds_alternative<NdbUnstoredPointer>(value);
        default: return false;
    }
}

NdbValue NdbSchemaAccess::Read(const NdbObject* object, const NdbPropertySchema& property) {
    const char* p = At(object, property);
    const NdbStorageKind& kind = property.Kind;
    switch (kind.SchemaType) {
        case NST_Value:
            if (kind.IntOrFloat == NIF_Double) return *reinterpret_cast<const double*>(p);
            if (kind.IntOrFloat == NIF_Bool) return *reinterpret_cast<const bool*>(p);
            return std::vector<uint8_t>(p, p + kind.Size);
        case NST_ElementId: return *reinterpret_cast<const ElementId*>(p);
        case NST_WString: return *reinterpret_cast<const std::wstring*>(p);
        case NST_UniIdentity: return *reinterpret_cast<const UniIdentity*>(p);
        // The address itself is not read out; the placeholder only marks that a pointer was there.
        case NST_RawPointer: return NdbUnstoredPointer{};
        default: return std::monostate{};
    }
}

bool NdbSchemaAccess::Write(NdbObject* object, const NdbPropertySchema& property, const NdbValue& value) {
    // After this test the std::get calls below cannot throw, since the value holds the type that
    // the kind asks for.
    if (!ValueFitsKind(value, property.Kind)) return false;
    char* p = At(object, property);
    const NdbStorageKind& kind = property.Kind;
    switch (kind.SchemaType) {
        case NST_Value:
            if (kind.IntOrFloat == NIF_Double)
                *reinterpret_cast<double*>(p) = std::get<double>(value);
            else if (kind.IntOrFloat == NIF_Bool)
                *reinterpret_cast<bool*>(p) = std::get<bool>(value);
            else
                std::memcpy(p, std::get<std::vector<uint8_t>>(value).data(), kind.Size);
            return true;
        case NST_ElementId: *reinterpret_cast<ElementId*>(p) = std::get<ElementId>(value); return true;
        case NST_WString: *reinterpret_cast<std::wstring*>(p) = std::get<std::wstring>(value); return true;
        case NST_UniIdentity: *reinterpret_cast<UniIdentity*>(p) = std::get<UniIdentity>(value); return true;
        // Reports success but leaves the memory as it is, so FromNode does not count the pointer
        // as rejected.
        case NST_RawPointer: return true;  // rebound by the host, never stored
        default: return false;
    }
}

NdbObjectMemoryModelGroupNode NdbSchemaAccess::ToNode(const NdbObject* object, int version) {
    NdbObjectMemoryModelGroupNode node;
    const NdbClassSchema* schema = object ? object->GetClassSchema() : nullptr;
    // Without an object or schema the node stays as constructed, and the given version is not set
    // either.
    if (!schema) return node;
    node.ClassIdText = schema->GetClassId().GetText();
    // The version is only recorded; the values have the layout of the present schema whatever
    // number is passed.
    node.Version = version;
    for (const auto& p : schema->GetProperties())
        node.Properties.push_back({p.Name, p.TypeString, p.Kind, Read(object, p)});
    return node;
}

std::vector<std::string> NdbSchemaAccess::FromNode(NdbObject* object, const NdbObjectMemoryModelGroupNode& node) {
    std::vector<std::string> rejected;
    const NdbClassSchema* schema = object ? object->GetClassSchema() : nullptr;
    for (const auto& value : node.Properties) {
        const NdbPropertySchema* p = schema ? schema->FindProperty(value.Name) : nullptr;
        // A rejected value does not stop the others. Names that the schema lacks land here, as
        // does every property when there is no schema. Properties absent from the node keep their
        // value in the object.
        if (!p || !Write(object, *p, value.Value)) rejected.push_back(value.Name);
    }
    return rejected;
}

}  // namespace kest
