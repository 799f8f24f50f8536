#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "documents/OrderedMembers.h"
#include "kest/ElementId.h"
#include "kest/Guid.h"

namespace kest {

class IElement;

// What each view may draw and which elements depend on which, kept by
// element as elements are added, changed and removed, so that a question
// about one sheet costs what the sheet holds. A change is filed when the
// index is next asked: an element changes many times while it is built, and
// what it refers to may come later. The questions may come from several
// threads at once while nobody edits the document.
class ElementIndex {
public:
    // The elements of `namedCategory` are also filed by name.
    explicit ElementIndex(const Guid& namedCategory) : m_namedCategory(namedCategory) {}

    // Room for records up to `insertions`, before many elements are added.
    void Reserve(size_t insertions) {
        // Every element added waits in m_pending until the index is first asked.
        if (insertions > m_records.size()) m_pending.reserve(m_pending.size() + insertions - m_records.size());
        m_records.reserve(insertions);
    }
    void Added(int64_t insertion, IElement* element);
    void Changed(int64_t insertion);
    void Removed(int64_t insertion);
    void Clear();

    // In creation order: the elements that the view may draw, a superset of
    // what it shows.
    std::vector<IElement*> DrawCandidates(const ElementId& view);
    // In creation order: the elements that report `parent` as a strong parent.
    std::vector<IElement*> StrongChildren(const ElementId& parent);
    // In creation order: the elements that report `parent` as a weak parent.
    std::vector<IElement*> WeakChildren(const ElementId& parent);
    // In creation order: the elements of the named category with this name.
    std::vector<IElement*> Named(const std::wstring& name);

private:
    enum class Drawn : uint8_t { Never, InView, Anywhere };
    struct Record {
        IElement* Element = nullptr;
        Drawn Where = Drawn::Never;
        bool Pending = false;       // in m_pending: all of it to file again
        bool DrawnPending = false;  // in m_drawnPending: where it is drawn and its name to file again
        bool IsNamed = false;       // its name is in m_names
        uint32_t StrongCount = 0;   // the leading Parents are strong, the rest weak
        uint32_t ParentCount = 0;
        ElementId View;
        // Exactly as many as there are: a document holds millions of records.
        std::unique_ptr<ElementId[]> Parents;
    };
    static Drawn DrawnWhere(const IElement& element, ElementId& view);
    std::vector<IElement*> Children(const std::unordered_map<ElementId, OrderedMembers>& children,
                                    const ElementId& parent);
    void Refresh(bool drawn);
    // Unless the index is settled, takes `lock` and files what is pending.
    void Settle(std::unique_lock<std::recursive_mutex>& lock, bool drawn);
    void FileDrawn(int64_t insertion, Record& record);
    void FileParents(int64_t insertion, Record& record);
    void UnfileDrawn(int64_t insertion, Record& record);
    void UnfileParents(int64_t insertion, Record& record);

    std::recursive_mutex m_mutex;
    // Nothing is left to file: the tables are only read, so readers need no
    // lock. Set after a refresh under the lock; cleared by the edits, which
    // only come while nobody reads.
    std::atomic<bool> m_settled{false};
    int m_refreshing = 0;           // refreshes under way on the locking thread
    std::vector<Record> m_records;  // by insertion number
    std::vector<int64_t> m_pending;
    std::vector<int64_t> m_drawnPending;
    std::unordered_map<ElementId, OrderedMembers> m_byView;
    OrderedMembers m_anywhere;
    std::unordered_map<ElementId, OrderedMembers> m_children;
    std::unordered_map<ElementId, OrderedMembers> m_weakChildren;
    Guid m_namedCategory;
    std::unordered_map<std::wstring, OrderedMembers> m_byName;
    std::unordered_map<int64_t, std::wstring> m_names;  // by insertion number
};

}  // namespace kest
