#pragma once
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "documents/OrderedMembers.h"
#include "kest/ElementId.h"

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
    void Added(int64_t insertion, IElement* element);
    void Changed(int64_t insertion);
    void Removed(int64_t insertion);
    void Clear();

    // In creation order: the elements that the view may draw, a superset of
    // what it shows.
    std::vector<IElement*> DrawCandidates(const ElementId& view);
    // In creation order: the elements that report `parent` as a strong parent.
    std::vector<IElement*> StrongChildren(const ElementId& parent);

private:
    enum class Drawn : uint8_t { Never, InView, Anywhere };
    struct Record {
        IElement* Element = nullptr;
        Drawn Where = Drawn::Never;
        bool Pending = false;
        ElementId View;
        std::vector<ElementId> Parents;
    };
    static Drawn DrawnWhere(const IElement& element, ElementId& view);
    void Refresh();
    void File(int64_t insertion, Record& record);
    void Unfile(int64_t insertion, Record& record);

    std::mutex m_mutex;
    std::vector<Record> m_records;  // by insertion number
    std::vector<int64_t> m_pending;
    std::unordered_map<ElementId, OrderedMembers> m_byView;
    OrderedMembers m_anywhere;
    std::unordered_map<ElementId, OrderedMembers> m_children;
};

}  // namespace kest
