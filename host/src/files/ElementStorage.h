#pragma once
// How the document file reaches an element: the registry of element kinds
// and the hooks every element kind answers.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "kest/Element.h"
#include "kest/Math.h"
#include "kest/NdbValue.h"
#include "kest/OwnerPtr.h"

namespace kest {

class IExternalDataComponent;

// One value exactly as the file held it: its SQLite storage class and content.
struct StoredCell {
    enum class Class { Null, Integer, Real, Text, Blob };
    Class Kind = Class::Null;
    int64_t Integer = 0;
    double Real = 0.0;
    std::string Bytes;  // text (UTF-8) or blob
};

struct StoredProperty {
    std::string Name;
    std::string TypeString;
    StoredCell Value;
};

// An object of a class this host does not know, kept as it was stored so that
// the next save writes it back unchanged.
struct StoredObject {
    std::string Slot;
    std::string ClassIdText;
    std::string ClassName;
    int64_t Version = 1;
    std::vector<StoredProperty> Properties;
};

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

// Slot names of the objects an element holds. Later kinds add their own
// ("Component:Position" and the like).
extern const char* const kExternalObjectSlot;           // "ExternalObject"
std::string ExternalDataSlot(const std::wstring& key);  // "ExternalData:<key>"

// The hooks through which the document file stores an element. ElementImpl
// answers them for every kind with the basic information, the host element
// id, the external data and the objects kept unread. A kind with host data or
// objects of its own overrides the hook and calls the ElementImpl version:
//   SaveHostData  appends its values (name, type string, value) to `values`;
//                 a fresh element's values are the template a file is read by;
//   LoadHostData  takes them back by name (absent names keep their defaults);
//   ListObjects   lists the persisted objects it holds, one slot name each;
//   RestoreObject takes the object read for one of its slots and binds it
//                 (SetHostElement__ and SetOwnerElement), or answers
//                 UnknownSlot for slots that are not its own;
//   RestoreHostObject the same for a host object, from its kind and values.
class IElementStorage {
public:
    static const char* ClassType();  // "kest::IElementStorage"
    virtual ~IElementStorage();

    virtual void SaveHostData(NdbObjectMemoryModelGroupNode& values) const = 0;
    virtual void LoadHostData(const NdbObjectMemoryModelGroupNode& values) = 0;
    virtual std::vector<HeldObject> ListObjects() const = 0;
    virtual RestoreResult RestoreObject(const std::string& slot, OwnerPtr<NdbObject>& object) = 0;
    virtual RestoreResult RestoreHostObject(const std::string& slot, const std::string& kind,
                                            const NdbObjectMemoryModelGroupNode& values) = 0;
    virtual std::vector<StoredObject>& GetUnreadObjects() = 0;
    virtual const std::vector<StoredObject>& GetUnreadObjects() const = 0;
};

// Element kinds by name (the kind's class-type string, "kest::IGenericType"),
// each with the factory that makes an empty element of the kind for a file
// being read. A kind registers itself with one ElementKindRegistration.
class ElementKinds {
public:
    using Factory = OwnerPtr<IElement> (*)(IDocument* document, ElementId id);
    static ElementKinds& Get();
    void Register(const std::string& kind, Factory factory);
    Factory Find(const std::string& kind) const;

private:
    std::unordered_map<std::string, Factory> m_factories;
};

template <class Element>
struct ElementKindRegistration {
    explicit ElementKindRegistration(const char* kind) { ElementKinds::Get().Register(kind, &Make); }
    static OwnerPtr<IElement> Make(IDocument* document, ElementId id) {
        return OwnerPtr<IElement>(new Element(document, id));
    }
};

// Host values: one named, typed value of an element's own data. Points and
// boxes are held as their bytes, like plain-value properties.
template <class T>
inline constexpr bool kIsPlainHostValue = std::is_same_v<T, Vector3d> || std::is_same_v<T, Box3d>;

template <class T>
NdbValue ToHostValue(const T& value) {
    if constexpr (kIsPlainHostValue<T>) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        return NdbValue(std::vector<uint8_t>(bytes, bytes + sizeof(T)));
    } else {
        return NdbValue(value);
    }
}

template <class T>
bool FromHostValue(const NdbValue& value, T& out) {
    if constexpr (kIsPlainHostValue<T>) {
        const auto* bytes = std::get_if<std::vector<uint8_t>>(&value);
        if (!bytes || bytes->size() != sizeof(T)) return false;
        std::memcpy(static_cast<void*>(&out), bytes->data(), sizeof(T));
        return true;
    } else {
        const T* v = std::get_if<T>(&value);
        if (v) out = *v;
        return v != nullptr;
    }
}

template <class T>
void PutHostValue(NdbObjectMemoryModelGroupNode& values, const char* name, const char* typeString, const T& value) {
    values.Properties.push_back({name, typeString, NdbStorageKindOf<T>::value, ToHostValue(value)});
}
// Whole numbers are stored as doubles; each value name keeps the range of
// the integer that holds it, so that the reader refuses what it cannot hold.
struct WholeRange {
    double Min = 0.0;
    double Max = 0.0;
};
void RegisterWholeRange(const char* name, WholeRange range);
// Null for values that are not whole numbers.
const WholeRange* FindWholeRange(const std::string& name);

template <class Int>
void PutHostWhole(NdbObjectMemoryModelGroupNode& values, const char* name, Int value) {
    using Number =
        typename std::conditional_t<std::is_enum_v<Int>, std::underlying_type<Int>, std::type_identity<Int>>::type;
    RegisterWholeRange(name, {static_cast<double>(std::numeric_limits<Number>::min()),
                              static_cast<double>(std::numeric_limits<Number>::max())});
    PutHostValue(values, name, "double", static_cast<double>(static_cast<Number>(value)));
}

template <class T>
void TakeHostValue(const NdbObjectMemoryModelGroupNode& values, const char* name, T& out) {
    if (const NdbPropertyValue* p = values.Find(name)) FromHostValue(p->Value, out);
}

// The hooks' shared parts, for ElementImpl.
void SaveBasicHostData(const IElement& element, NdbObjectMemoryModelGroupNode& values);
void LoadBasicHostData(IElement& element, const NdbObjectMemoryModelGroupNode& values);
void ListExternalData(const IExternalDataComponent* component, std::vector<HeldObject>& held);
RestoreResult RestoreExternalData(IExternalDataComponent* component, const std::string& slot,
                                  OwnerPtr<NdbObject>& object);
// The element's components (position, model shape, parameters and their
// bindings) as host objects, in slots "Component:...".
void ListComponents(const IElement& element, std::vector<HeldObject>& held);
RestoreResult RestoreComponent(IElement& element, const std::string& slot, const std::string& kind,
                               const NdbObjectMemoryModelGroupNode& values);

}  // namespace kest
