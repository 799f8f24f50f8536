#pragma once
// Host values: the named, typed values of an element's own data.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

#include "kest/Math.h"
#include "kest/NdbClassSchema.h"
#include "kest/NdbValue.h"

namespace kest {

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

}  // namespace kest
