#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kest {

class IElement;

// Elements by insertion number, ascending, so that a list reads in creation
// order. A removed element leaves a hole until holes are half the list.
class OrderedMembers {
public:
    void Add(int64_t insertion, IElement* element);
    void Remove(int64_t insertion);
    bool IsEmpty() const { return m_members.size() == m_holes; }
    size_t Size() const { return m_members.size() - m_holes; }
    void AppendTo(std::vector<IElement*>& out) const;
    // The members of both lists in creation order.
    static std::vector<IElement*> Merge(const OrderedMembers* first, const OrderedMembers* second);

private:
    std::vector<std::pair<int64_t, IElement*>> m_members;
    size_t m_holes = 0;
};

}  // namespace kest
