/*
 * Wraps a 64-bit number in its own type, so that ids compare, order and hash by that number alone.
 */
#pragma once
#include <cstdint>
#include <functional>

#include "kest/KestApi.h"

namespace kest {

class KEST_API ElementId {
public:
    constexpr ElementId() = default;
    constexpr explicit ElementId(int64_t id) : m_id(id) {}

    static const ElementId InvalidID;

    constexpr int64_t AsInt64() const { return m_id; }
    // Zero counts as valid; a default-constructed id holds -1 and so fails this test.
    constexpr bool IsValid() const { return m_id >= 0; }

    constexpr auto operator<=>(const ElementId&) const = default;  // NOLINT(modernize-use-nullptr)

private:
    int64_t m_id = -1;
};

}  // namespace kest

template <>
struct std::hash<kest::ElementId> {
    size_t operator()(const kest::ElementId& id) const noexcept { return std::hash<int64_t>()(id.AsInt64()); }
};
