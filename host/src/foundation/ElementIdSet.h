#pragma once
// A set of element ids in one open-addressed table: no allocation per id,
// which matters when a file's elements are all added at once.
#include <cstdint>
#include <utility>
#include <vector>

#include "kest/ElementId.h"

namespace kest {

class ElementIdSet {
public:
    // False when the id was already in the set.
    bool Insert(const ElementId& id) {
        if (id.AsInt64() == kEmpty) return !std::exchange(m_hasEmptyKey, true);
        if ((m_count + 1) * 2 > m_slots.size()) Grow();
        size_t at = Find(id.AsInt64());
        if (m_slots[at] != kEmpty) return false;
        m_slots[at] = id.AsInt64();
        ++m_count;
        return true;
    }
    bool Contains(const ElementId& id) const {
        if (id.AsInt64() == kEmpty) return m_hasEmptyKey;
        return !m_slots.empty() && m_slots[Find(id.AsInt64())] != kEmpty;
    }
    void Clear() {
        m_slots.clear();
        m_count = 0;
        m_hasEmptyKey = false;
    }

private:
    // Marks an empty slot; the id it equals is held apart.
    static constexpr int64_t kEmpty = INT64_MIN;

    // The slot holding `id`, or the empty slot where it would go.
    size_t Find(int64_t id) const {
        const size_t mask = m_slots.size() - 1;
        size_t at = Mix(id) & mask;
        while (m_slots[at] != kEmpty && m_slots[at] != id) at = (at + 1) & mask;
        return at;
    }
    static size_t Mix(int64_t id) {
        auto x = static_cast<uint64_t>(id);
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        return static_cast<size_t>(x);
    }
    void Grow() {
        std::vector<int64_t> old;
        old.swap(m_slots);
        m_slots.assign(old.empty() ? 16 : old.size() * 2, kEmpty);
        for (int64_t id : old)
            if (id != kEmpty) m_slots[Find(id)] = id;
    }

    std::vector<int64_t> m_slots;
    size_t m_count = 0;
    bool m_hasEmptyKey = false;
};

}  // namespace kest
