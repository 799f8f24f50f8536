/*
 * Keeps elements sorted by insertion number and merges two such lists into one in the same order.
 * Adding out of turn and removing both find their place by binary search, which relies on the
 * numbers being ascending and unique. A removal first only clears the pointer, so whoever walks
 * the list must skip null entries, and m_holes has to match their number for the size to be right.
 */
#include "documents/OrderedMembers.h"

#include <algorithm>

namespace kest {

namespace {
const auto kByInsertion = [](const auto& member, int64_t at) { return member.first < at; };
}

// Elements are mostly added newest last, so the usual add is an append.
void OrderedMembers::Add(int64_t insertion, IElement* element) {
    if (m_members.empty() || m_members.back().first < insertion)
        return m_members.emplace_back(insertion, element), void();
    auto at = std::lower_bound(m_members.begin(), m_members.end(), insertion, kByInsertion);
    // A number already in the list keeps its place: a hole is filled and no longer counted, a live
    // element is replaced.
    if (at != m_members.end() && at->first == insertion) {
        if (!at->second) --m_holes;
        at->second = element;
        return;
    }
    m_members.emplace(at, insertion, element);
}

void OrderedMembers::Remove(int64_t insertion) {
    auto at = std::lower_bound(m_members.begin(), m_members.end(), insertion, kByInsertion);
    if (at == m_members.end() || at->first != insertion || !at->second) return;
    at->second = nullptr;
    ++m_holes;
    // Holes at the end are dropped at once, whatever their share of the list.
    while (!m_members.empty() && !m_members.back().second) {
        m_members.pop_back();
        --m_holes;
    }
    // With 4 entries, 2 holes may stay; with 5 entries, a third hole makes 6 > 5 and the list is
    // packed.
    if (m_holes * 2 <= m_members.size()) return;
    std::erase_if(m_members, [](const auto& member) { return !member.second; });
    m_holes = 0;
}

void OrderedMembers::AppendTo(std::vector<IElement*>& out) const {
    for (const auto& [insertion, element] : m_members)
        if (element) out.push_back(element);
}

std::vector<IElement*> OrderedMembers::Merge(const OrderedMembers* first, const OrderedMembers* second) {
    std::vector<IElement*> out;
    out.reserve((first ? first->Size() : 0) + (second ? second->Size() : 0));
    if (!first || !second) {
        if (first || second) (first ? first : second)->AppendTo(out);
        return out;
    }
    auto a = first->m_members.begin();
    auto b = second->m_members.begin();
    const auto aEnd = first->m_members.end();
    const auto bEnd = second->m_members.end();
    while (a != aEnd || b != bEnd) {
        // On equal numbers the second list's member goes first, and both are kept.
        const bool takeA = b == bEnd || (a != aEnd && a->first < b->first);
        const auto& member = takeA ? *a++ : *b++;
        if (member.second) out.push_back(member.second);
    }
    return out;
}

}  // namespace kest
