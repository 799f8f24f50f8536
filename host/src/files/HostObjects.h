#pragma once
// Host objects in a document file: objects of the host's own classes (sheets,
// viewports, text styles, graphics nodes, element components) are stored in
// an element's object slots by their kind, their fields as named, typed
// values (HostSchema.h); so is an element's own data.
#include <functional>
#include <string>
#include <unordered_map>

#include "files/HostSchema.h"
#include "kest/Element.h"
#include "kest/ExternalObject.h"
#include "kest/GraphicsNode.h"
#include "kest/OwnerPtr.h"

namespace kest {

// The layout version written for every host object.
inline constexpr int kHostObjectVersion = 1;

// The schemas of the host object kinds a file can hold, by kind.
class HostObjectKinds {
public:
    static HostObjectKinds& Get();
    void Register(const HostClassSchema& schema) { m_schemas[schema.GetKind()] = &schema; }
    // Null for a kind this host does not know.
    const HostClassSchema* Find(const std::string& kind) const {
        auto it = m_schemas.find(kind);
        return it == m_schemas.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<std::string, const HostClassSchema*> m_schemas;
};

// How host objects of one interface are stored, by kind (the object's
// ObjectKind()): its values, and an object made from values.
template <class Base>
class HostObjectCodecs {
public:
    struct Codec {
        std::function<void(const Base& object, HostValues& values)> SaveValues;
        std::function<OwnerPtr<Base>(const HostValues& values)> MakeObject;
    };
    static HostObjectCodecs& Get();
    void Register(const std::string& kind, Codec codec) { m_codecs[kind] = std::move(codec); }
    const Codec* Find(const std::string& kind) const {
        auto it = m_codecs.find(kind);
        return it == m_codecs.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<std::string, Codec> m_codecs;
};
extern template class HostObjectCodecs<IExternalObject>;
extern template class HostObjectCodecs<IGraphicsNode>;

// Registers a host class under its schema's kind. Either the object's own
// fields are stored (`T` derives from `Base`; `fresh` makes the object a file
// is read into), or those of a record it is made from (`toRecord`, and
// `fromRecord` from a default record with the stored values).
template <class Base>
struct HostObjectRegistration {
    template <class T>
    HostObjectRegistration(const HostSchema<T>& schema, std::type_identity_t<OwnerPtr<T> (*)()> fresh) {
        static_assert(std::is_base_of_v<Base, T>);
        HostObjectKinds::Get().Register(schema);
        HostObjectCodecs<Base>::Get().Register(
            schema.GetKind(),
            {[&schema](const Base& object, HostValues& values) { schema.Save(static_cast<const T&>(object), values); },
             [&schema, fresh](const HostValues& values) {
                 OwnerPtr<T> object = fresh();
                 schema.Load(*object, values);
                 return TransferOwnership<Base>(std::move(object));
             }});
    }
    template <class Record>
    HostObjectRegistration(const HostSchema<Record>& schema, std::type_identity_t<Record (*)(const Base&)> toRecord,
                           std::type_identity_t<OwnerPtr<Base> (*)(const Record&)> fromRecord) {
        HostObjectKinds::Get().Register(schema);
        HostObjectCodecs<Base>::Get().Register(
            schema.GetKind(),
            {[&schema, toRecord](const Base& object, HostValues& values) { schema.Save(toRecord(object), values); },
             [&schema, fromRecord](const HostValues& values) {
                 Record record{};
                 schema.Load(record, values);
                 return fromRecord(record);
             }});
    }
};

// The schemas of elements' own data, by element kind. Every element stores
// its basic information and host element id first (BasicElementData); a kind
// with data of its own registers a schema that includes them.
class ElementDataSchemas {
public:
    static ElementDataSchemas& Get();
    void Register(const HostClassSchema& schema) { m_schemas[schema.GetKind()] = &schema; }
    // The kind's schema, or the basic one.
    const HostClassSchema& Find(const std::string& kind) const;

private:
    std::unordered_map<std::string, const HostClassSchema*> m_schemas;
};

struct ElementDataRegistration {
    explicit ElementDataRegistration(const HostClassSchema& schema) { ElementDataSchemas::Get().Register(schema); }
};

// Name, CategoryUid, ImplementationUid, TypeId (when the element has its basic
// information) and HostElementId.
const HostSchema<IElement>& BasicElementData();

}  // namespace kest
