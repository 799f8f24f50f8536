/*
 * Keeps tables from parents, views and names to elements, and answers questions from them. Added
 * and Changed only mark an insertion number as pending; the next question calls Settle, which
 * takes the lock and has Refresh take out the old entries and file new ones. Filing has two
 * halves, first the parents, then the drawing place and the name, and the second waits until a
 * question needs it. Each Record remembers where its element was filed, so old entries can be
 * found after the element has changed.
 */
#include "documents/ElementIndex.h"

#include <algorithm>

#include "documents/ElementDeletion.h"
#include "kest/Element.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParentReporter.h"
#include "kest/ElementViewSpecificShape.h"

namespace kest {

void ElementIndex::Added(int64_t insertion, IElement* element) {
    // Negative insertion numbers are ignored. Numbers may leave gaps: adding 5 to an empty index
    // makes six records, and 0 to 4 stay without an element until they are added.
    if (insertion < 0) return;
    const auto at = static_cast<size_t>(insertion);
    if (at >= m_records.size()) m_records.resize(at + 1);
    m_records[at] = Record{};
    m_records[at].Element = element;
    // Must follow the assignment of Element, since Changed passes over records that have none.
    Changed(insertion);
}

void ElementIndex::Changed(int64_t insertion) {
    m_settled.store(false, std::memory_order_relaxed);
    if (insertion < 0 || static_cast<size_t>(insertion) >= m_records.size()) return;
    Record& record = m_records[static_cast<size_t>(insertion)];
    // Pending keeps a number from being queued twice: three changes before the next question make
    // one entry in m_pending.
    if (!record.Element || record.Pending) return;
    record.Pending = true;
    m_pending.push_back(insertion);
}

void ElementIndex::Removed(int64_t insertion) {
    m_settled.store(false, std::memory_order_relaxed);
    if (insertion < 0 || static_cast<size_t>(insertion) >= m_records.size()) return;
    Record& record = m_records[static_cast<size_t>(insertion)];
    // Both calls need the keys kept in the record, so they come before it is reset. They do not
    // ask the element itself. The number may stay in the pending lists; Refresh skips it because
    // the record has no element.
    UnfileDrawn(insertion, record);
    UnfileParents(insertion, record);
    record = Record{};
}

// Drops everything but the named category, so the index can be filled again.
void ElementIndex::Clear() {
    m_settled.store(false, std::memory_order_relaxed);
    m_records.clear();
    m_pending.clear();
    m_drawnPending.clear();
    m_byView.clear();
    m_anywhere = OrderedMembers();
    m_children.clear();
    m_weakChildren.clear();
    m_byName.clear();
    m_names.clear();
}

// A question asked while filing (module code may ask) leaves the index
// unsettled: the outer refresh is still filing what it took.
void ElementIndex::Settle(std::unique_lock<std::recursive_mutex>& lock, bool drawn) {
    // The acquire pairs with the release below: a thread that sees the index settled also sees the
    // finished tables and reads them without the lock. Otherwise the lock passes to the caller's
    // variable and is held until its answer is complete.
    if (m_settled.load(std::memory_order_acquire)) return;
    lock = std::unique_lock<std::recursive_mutex>(m_mutex);
    ++m_refreshing;
    Refresh(drawn);
    --m_refreshing;
    // Both lists must be empty. After one element is added, StrongChildren files its parents but
    // leaves it in m_drawnPending, so the index stays unsettled; a later DrawCandidates files the
    // rest and settles it.
    if (m_refreshing == 0 && m_pending.empty() && m_drawnPending.empty())
        m_settled.store(true, std::memory_order_release);
}

std::vector<IElement*> ElementIndex::DrawCandidates(const ElementId& view) {
    std::unique_lock<std::recursive_mutex> lock;
    Settle(lock, true);
    auto it = m_byView.find(view);
    // A view with no elements of its own still gets those that may be drawn anywhere.
    return OrderedMembers::Merge(it == m_byView.end() ? nullptr : &it->second, &m_anywhere);
}

std::vector<IElement*> ElementIndex::StrongChildren(const ElementId& parent) { return Children(m_children, parent); }

std::vector<IElement*> ElementIndex::WeakChildren(const ElementId& parent) { return Children(m_weakChildren, parent); }

// The table comes by reference and is read only after Settle, so it includes what was just filed.
// The drawing half is not needed here and stays pending.
std::vector<IElement*> ElementIndex::Children(const std::unordered_map<ElementId, OrderedMembers>& children,
                                              const ElementId& parent) {
    std::unique_lock<std::recursive_mutex> lock;
    Settle(lock, false);
    std::vector<IElement*> found;
    auto it = children.find(parent);
    if (it != children.end()) it->second.AppendTo(found);
    return found;
}

std::vector<IElement*> ElementIndex::Named(const std::wstring& name) {
    std::unique_lock<std::recursive_mutex> lock;
    // Names are filed in the drawing half, hence `true`.
    Settle(lock, true);
    std::vector<IElement*> named;
    auto it = m_byName.find(name);
    if (it != m_byName.end()) it->second.AppendTo(named);
    return named;
}

namespace {

// Each valid id once, the element itself left out.
void Tidy(std::vector<ElementId>& ids, const ElementId& self) {
    // Sorting brings duplicates together for unique, and Parents relies on the order for its
    // binary search.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::erase_if(ids, [&](const ElementId& id) { return !id.IsValid() || id == self; });
}

// The strong parents, then the weak ones that are not also strong; answers the count of strong ones.
uint32_t Parents(const IElement& element, std::vector<ElementId>& all) {
    ElementParentList parents;
    ReportElementParents(element, parents);
    Tidy(parents.Strong, element.GetElementId());
    Tidy(parents.Weak, element.GetElementId());
    std::erase_if(parents.Weak, [&](const ElementId& id) {
        return std::binary_search(parents.Strong.begin(), parents.Strong.end(), id);
    });
    // With strong parents 5, 3, 5 and weak ones 3, 7, the lists become 3, 5 and 7, since 3 is
    // already strong. `all` is then 3, 5, 7 and the answer is 2.
    all = std::move(parents.Strong);
    const auto strong = static_cast<uint32_t>(all.size());
    all.insert(all.end(), parents.Weak.begin(), parents.Weak.end());
    return strong;
}

}  // namespace

// Only in the one view its view-specific shape names, in any view (it has
// graphics of its own, or its view-specific shape names no view), or nowhere
// (it has neither: nothing to draw).
ElementIndex::Drawn ElementIndex::DrawnWhere(const IElement& element, ElementId& view) {
    // A view-specific shape decides alone; the model shape is looked at only when there is none.
    if (const auto* specific = element.GetComponent<IElementViewSpecificShapeComponent>()) {
        view = specific->GetOnlyModelViewId();
        return view.IsValid() ? Drawn::InView : Drawn::Anywhere;
    }
    const IElementModelShape* modelShape = element.GetElementModelShape();
    return modelShape && modelShape->GetGraphicsElementShape() ? Drawn::Anywhere : Drawn::Never;
}

// Filing may run module code that writes and so marks more elements: those
// are filed in the next round. Who depends on whom is asked for more often
// and right after an open (an edit's regeneration): that part is filed
// alone unless `drawn`.
void ElementIndex::Refresh(bool drawn) {
    // The limit of four rounds ends the loop even if each filing marks more elements. What is left
    // stays pending, and Settle then does not mark the index settled.
    for (int round = 0; round < 4 && (!m_pending.empty() || (drawn && !m_drawnPending.empty())); ++round) {
        std::vector<int64_t> pending;
        // Swapping leaves m_pending empty, so elements marked during this round are collected for
        // the next one and do not disturb the list being walked.
        pending.swap(m_pending);
        // A file's elements come all at once: grow the tables once.
        m_children.reserve(m_children.size() + pending.size() / 2);
        m_weakChildren.reserve(m_weakChildren.size() + pending.size() / 4);
        for (int64_t insertion : pending) {
            Record& record = m_records[static_cast<size_t>(insertion)];
            if (!record.Element || !record.Pending) continue;
            // Cleared before filing, so that a change made while this element is being filed can
            // queue it again.
            record.Pending = false;
            UnfileParents(insertion, record);
            FileParents(insertion, record);
            // Any change may also affect the drawing place or the name, so the element moves on to
            // the second list, once.
            if (!record.DrawnPending) m_drawnPending.push_back(insertion);
            record.DrawnPending = true;
        }
        if (!drawn) continue;
        pending.clear();
        pending.swap(m_drawnPending);
        for (int64_t insertion : pending) {
            Record& record = m_records[static_cast<size_t>(insertion)];
            if (!record.Element || !record.DrawnPending) continue;
            record.DrawnPending = false;
            UnfileDrawn(insertion, record);
            FileDrawn(insertion, record);
        }
    }
}

void ElementIndex::FileDrawn(int64_t insertion, Record& record) {
    // Reset first, because DrawnWhere sets the view only for an element with a view-specific
    // shape.
    record.View = ElementId::InvalidID;
    record.Where = DrawnWhere(*record.Element, record.View);
    if (record.Where == Drawn::InView) m_byView[record.View].Add(insertion, record.Element);
    if (record.Where == Drawn::Anywhere) m_anywhere.Add(insertion, record.Element);
    const IElementBasicInformation* info = record.Element->GetBasicInformation();
    if (!info || info->GetCategoryUid().GetGuid() != m_namedCategory) return;
    m_byName[info->GetName()].Add(insertion, record.Element);
    // The name is kept as it was filed. After a rename the element gives only the new one, and
    // UnfileDrawn needs the old one to find the entry.
    m_names[insertion] = info->GetName();
    record.IsNamed = true;
}

void ElementIndex::FileParents(int64_t insertion, Record& record) {
    std::vector<ElementId> parents;
    record.StrongCount = Parents(*record.Element, parents);
    record.ParentCount = static_cast<uint32_t>(parents.size());
    record.Parents.reset(parents.empty() ? nullptr : new ElementId[parents.size()]);
    std::copy(parents.begin(), parents.end(), record.Parents.get());
    // The first StrongCount parents go to the strong table, the rest to the weak one: with 3, 5, 7
    // and a count of 2, the element is filed under 3 and 5 as strong and under 7 as weak. A parent
    // need not exist yet, since the tables are keyed by id.
    for (size_t i = 0; i < parents.size(); ++i)
        (i < record.StrongCount ? m_children : m_weakChildren)[parents[i]].Add(insertion, record.Element);
}

void ElementIndex::UnfileParents(int64_t insertion, Record& record) {
    for (size_t i = 0; i < record.ParentCount; ++i) {
        auto& children = i < record.StrongCount ? m_children : m_weakChildren;
        auto it = children.find(record.Parents[i]);
        if (it == children.end()) continue;
        it->second.Remove(insertion);
        // Empty entries are erased so that the table does not keep ids without children.
        if (it->second.IsEmpty()) children.erase(it);
    }
    // With the counts at zero, a second call finds nothing to remove.
    record.Parents.reset();
    record.ParentCount = 0;
    record.StrongCount = 0;
}

void ElementIndex::UnfileDrawn(int64_t insertion, Record& record) {
    if (record.Where == Drawn::InView) {
        auto it = m_byView.find(record.View);
        if (it != m_byView.end()) {
            it->second.Remove(insertion);
            if (it->second.IsEmpty()) m_byView.erase(it);
        }
    }
    if (record.Where == Drawn::Anywhere) m_anywhere.Remove(insertion);
    // From here on the record counts as not drawn, so unfiling it again does nothing.
    record.Where = Drawn::Never;
    if (!record.IsNamed) return;
    record.IsNamed = false;
    // IsNamed and an entry in m_names go together: FileDrawn makes both and this method removes
    // both. That is why the result is used without a test.
    auto name = m_names.find(insertion);
    auto it = m_byName.find(name->second);
    if (it != m_byName.end()) {
        it->second.Remove(insertion);
        if (it->second.IsEmpty()) m_byName.erase(it);
    }
    // Erased last, because the lookup in m_byName reads the name from this entry.
    m_names.erase(name);
}

}  // namespace kest
