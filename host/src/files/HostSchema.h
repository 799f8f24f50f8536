#pragma once
// Host class schemas: each of the host's own stored classes (element data,
// sheets, viewports, text styles, components, graphics nodes) lists its
// stored fields once, by stored name and member or accessors. Saving and
// reading follow from the list; the type string, storage kind and width of a
// value follow from the C++ type of its member.
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "kest/Math.h"
#include "kest/NdbClassSchema.h"
#include "kest/NdbValue.h"

namespace kest {

using HostValues = NdbObjectMemoryModelGroupNode;

// What a stored number may be besides its storage kind: any double, a whole
// number within [Min, Max] (integers and enumerations), or a number a float holds.
struct HostValueRange {
    enum class Check { Any, Whole, Float };
    Check Kind = Check::Any;
    double Min = 0.0;
    double Max = 0.0;
};

// How a value of a C++ type is stored: its type string, storage kind and range,
// and the conversions. Whole numbers and floats are stored as doubles.
template <class V, class = void>
struct HostStoredType;

template <class V, const char* const& Name>
struct HostStoredAsIs {
    static constexpr bool kHeldAsIs = true;
    static constexpr const char* TypeString = Name;
    static constexpr NdbStorageKind Kind = NdbStorageKindOf<V>::value;
    static constexpr HostValueRange Range{};
    static NdbValue Encode(const V& value) { return NdbValue(value); }
    static bool Decode(const NdbValue& value, V& out) {
        const V* v = std::get_if<V>(&value);
        if (v) out = *v;
        return v != nullptr;
    }
};

// Points and boxes as their bytes, like plain-value properties.
template <class V, const char* const& Name>
struct HostStoredAsBytes {
    static constexpr const char* TypeString = Name;
    static constexpr NdbStorageKind Kind = NdbStorageKindOf<V>::value;
    static constexpr HostValueRange Range{};
    static NdbValue Encode(const V& value) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        return NdbValue(std::vector<uint8_t>(bytes, bytes + sizeof(V)));
    }
    static bool Decode(const NdbValue& value, V& out) {
        const auto* bytes = std::get_if<std::vector<uint8_t>>(&value);
        if (!bytes || bytes->size() != sizeof(V)) return false;
        std::memcpy(static_cast<void*>(&out), bytes->data(), sizeof(V));
        return true;
    }
};

// A number held in `V` and stored as a double.
template <class V, class Number, HostValueRange::Check Check>
struct HostStoredAsDouble {
    static constexpr const char* TypeString = "double";
    static constexpr NdbStorageKind Kind = NdbStorageKindOf<double>::value;
    static constexpr HostValueRange Range{Check, static_cast<double>(std::numeric_limits<Number>::lowest()),
                                          static_cast<double>(std::numeric_limits<Number>::max())};
    static NdbValue Encode(const V& value) { return NdbValue(static_cast<double>(static_cast<Number>(value))); }
    static bool Decode(const NdbValue& value, V& out) {
        const double* v = std::get_if<double>(&value);
        if (v) out = static_cast<V>(static_cast<Number>(*v));
        return v != nullptr;
    }
};

// The type strings of the host's stored values.
namespace hosttype {
inline constexpr const char* kDouble = "double";
inline constexpr const char* kBool = "Bool";
inline constexpr const char* kVector3d = "kest::Vector3d";
inline constexpr const char* kBox3d = "kest::Box3d";
inline constexpr const char* kElementId = "ElementId";
inline constexpr const char* kWString = "std::wstring";
inline constexpr const char* kUniIdentity = "kest::UniIdentity";
}  // namespace hosttype

template <>
struct HostStoredType<double> : HostStoredAsIs<double, hosttype::kDouble> {};
template <>
struct HostStoredType<bool> : HostStoredAsIs<bool, hosttype::kBool> {};
template <>
struct HostStoredType<ElementId> : HostStoredAsIs<ElementId, hosttype::kElementId> {};
template <>
struct HostStoredType<std::wstring> : HostStoredAsIs<std::wstring, hosttype::kWString> {};
template <>
struct HostStoredType<UniIdentity> : HostStoredAsIs<UniIdentity, hosttype::kUniIdentity> {};
template <>
struct HostStoredType<Vector3d> : HostStoredAsBytes<Vector3d, hosttype::kVector3d> {};
template <>
struct HostStoredType<Box3d> : HostStoredAsBytes<Box3d, hosttype::kBox3d> {};
template <>
struct HostStoredType<float> : HostStoredAsDouble<float, float, HostValueRange::Check::Float> {};
template <class V>
struct HostStoredType<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>>
    : HostStoredAsDouble<V, V, HostValueRange::Check::Whole> {};
template <class V>
struct HostStoredType<V, std::enable_if_t<std::is_enum_v<V>>>
    : HostStoredAsDouble<V, std::underlying_type_t<V>, HostValueRange::Check::Whole> {};

// One stored field as the reader checks it.
struct HostFieldSchema {
    std::string Name;
    std::string TypeString;
    NdbStorageKind Kind;
    HostValueRange Range;
    std::vector<NdbValue> OneOf;  // when not empty, the only values the field holds
};

// The stored fields of a host class, in stored order, under the class's kind
// (its class id and name in a file; host classes write layout version 1).
class HostClassSchema {
public:
    explicit HostClassSchema(std::string kind) : m_kind(std::move(kind)) {}
    const std::string& GetKind() const { return m_kind; }
    const std::vector<HostFieldSchema>& GetFields() const { return m_fields; }
    const HostFieldSchema* FindField(std::string_view name) const;
    // False, with what is wrong in `problem`, when a value of the field's kind
    // is out of the field's range or not one of its values.
    static bool FitsRange(const HostFieldSchema& field, const NdbValue& value, std::string& problem);
    // Whether FitsRange has anything to check: most fields hold any value of their kind.
    static bool HasRange(const HostFieldSchema& field) {
        return field.Range.Kind != HostValueRange::Check::Any || !field.OneOf.empty();
    }
    static bool FitsNumberRange(const HostFieldSchema& field, const NdbValue& value, std::string& problem);

protected:
    std::vector<HostFieldSchema> m_fields;

private:
    std::string m_kind;
};

namespace hostschema {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
// Whether a value is held in a stored value as it is (no conversion).
template <class Stored>
inline constexpr bool kHeldAsIs = requires {
    Stored::kHeldAsIs;
};
}  // namespace hostschema

// The schema of host class `T`: one call per field, in stored order.
//   Member<V>("Name", &T::m_member)           a data member;
//   Access<V>("Name", get, set)               get(const T&) -> V, or std::optional<V>
//                                             (none: not stored); set(T&, const V&);
//   Include(schema)                           the fields of a base class's schema;
//   OneOf<V>({...})                           the only values the last field holds
//                                             (an enumeration's values, a kind's names).
// Save appends the values; Load sets the values present and leaves the rest
// as they are, so that an object read is a fresh one with the stored values.
template <class T>
class HostSchema : public HostClassSchema {
public:
    using HostClassSchema::HostClassSchema;

    template <class V, class Owner>
    HostSchema& Member(const char* name, V Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>);
        return Add<V>(
            name, [member](const T& object) { return Stored<V>::Encode(object.*member); },
            [member](T& object, const NdbValue& value) { Stored<V>::Decode(value, object.*member); });
    }

    template <class V, class Get, class Set>
    HostSchema& Access(const char* name, Get get, Set set) {
        return Add<V>(
            name,
            [get](const T& object) -> NdbValue {
                auto got = get(object);
                if constexpr (hostschema::IsOptional<decltype(got)>::value) {
                    if (!got) return std::monostate{};
                    return Stored<V>::Encode(static_cast<V>(*got));
                } else {
                    return Stored<V>::Encode(static_cast<V>(got));
                }
            },
            [set](T& object, const NdbValue& value) {
                // Values held as they are stored are passed without a copy.
                if constexpr (hostschema::kHeldAsIs<Stored<V>>) {
                    if (const V* v = std::get_if<V>(&value)) set(object, *v);
                } else {
                    V v{};
                    if (Stored<V>::Decode(value, v)) set(object, v);
                }
            });
    }

    template <class V>
    HostSchema& OneOf(std::initializer_list<V> values) {
        for (const V& v : values) m_fields.back().OneOf.push_back(Stored<V>::Encode(v));
        return *this;
    }

    template <class Base>
    HostSchema& Include(const HostSchema<Base>& base) {
        static_assert(std::is_base_of_v<Base, T>);
        for (size_t i = 0; i < base.m_fields.size(); ++i) {
            m_fields.push_back(base.m_fields[i]);
            const auto& a = base.m_accessors[i];
            m_accessors.push_back({[get = a.Get](const T& object) { return get(object); },
                                   [set = a.Set](T& object, const NdbValue& value) { set(object, value); }});
        }
        return *this;
    }

    void Save(const T& object, HostValues& values) const {
        values.Properties.reserve(values.Properties.size() + m_fields.size());
        for (size_t i = 0; i < m_fields.size(); ++i) {
            NdbValue value = m_accessors[i].Get(object);
            if (std::holds_alternative<std::monostate>(value)) continue;
            const HostFieldSchema& f = m_fields[i];
            values.Properties.push_back({f.Name, f.TypeString, f.Kind, std::move(value)});
        }
    }

    // In the schema's order, whatever the order of `values` (usually the same).
    void Load(T& object, const HostValues& values) const {
        for (size_t i = 0; i < m_fields.size(); ++i) {
            const auto& all = values.Properties;
            const NdbPropertyValue* v =
                i < all.size() && all[i].Name == m_fields[i].Name ? &all[i] : values.Find(m_fields[i].Name);
            if (v) m_accessors[i].Set(object, v->Value);
        }
    }

private:
    template <class V>
    using Stored = HostStoredType<std::remove_cv_t<V>>;

    template <class V, class Get, class Set>
    HostSchema& Add(const char* name, Get get, Set set) {
        m_fields.push_back({name, Stored<V>::TypeString, Stored<V>::Kind, Stored<V>::Range, {}});
        m_accessors.push_back({std::move(get), std::move(set)});
        return *this;
    }

    struct Accessors {
        std::function<NdbValue(const T&)> Get;
        std::function<void(T&, const NdbValue&)> Set;
    };
    std::vector<Accessors> m_accessors;

    template <class>
    friend class HostSchema;
};

}  // namespace kest
