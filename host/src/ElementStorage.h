#pragma once
// How the document file reaches an element: the registry of element kinds
// and the hooks every element kind answers.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "kest/Element.h"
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

// A persisted object an element holds, by slot name. `Object` is null when
// what the slot holds is not a persisted object.
struct HeldObject {
    std::string Slot;
    const NdbObject* Object = nullptr;
};

enum class RestoreResult { Restored, UnknownSlot, WrongKind };

// Slot names of the objects an element holds. Later kinds add their own
// ("Component:Position" and the like).
extern const char* const kExternalObjectSlot;        // "ExternalObject"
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
//                 UnknownSlot for slots that are not its own.
class IElementStorage {
public:
    static const char* ClassType();  // "kest::IElementStorage"
    virtual ~IElementStorage();

    virtual void SaveHostData(NdbObjectMemoryModelGroupNode& values) const = 0;
    virtual void LoadHostData(const NdbObjectMemoryModelGroupNode& values) = 0;
    virtual std::vector<HeldObject> ListObjects() const = 0;
    virtual RestoreResult RestoreObject(const std::string& slot, OwnerPtr<NdbObject>& object) = 0;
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
    static OwnerPtr<IElement> Make(IDocument* document, ElementId id) { return OwnerPtr<IElement>(new Element(document, id)); }
};

// Host values: one named, typed value of an element's own data.
template <class T>
void PutHostValue(NdbObjectMemoryModelGroupNode& values, const char* name, const char* typeString, const T& value) {
    values.Properties.push_back({name, typeString, NdbStorageKindOf<T>::value, NdbValue(value)});
}
template <class T>
void TakeHostValue(const NdbObjectMemoryModelGroupNode& values, const char* name, T& out) {
    const NdbPropertyValue* p = values.Find(name);
    if (const T* v = p ? std::get_if<T>(&p->Value) : nullptr) out = *v;
}

// The hooks' shared parts, for ElementImpl.
void SaveBasicHostData(const IElement& element, NdbObjectMemoryModelGroupNode& values);
void LoadBasicHostData(IElement& element, const NdbObjectMemoryModelGroupNode& values);
void ListExternalData(const IExternalDataComponent* component, std::vector<HeldObject>& held);
RestoreResult RestoreExternalData(IExternalDataComponent* component, const std::string& slot, OwnerPtr<NdbObject>& object);

}  // namespace kest
