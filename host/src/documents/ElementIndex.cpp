#include "documents/ElementIndex.h"

#include <algorithm>

#include "documents/ElementDeletion.h"
#include "kest/Element.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParentReporter.h"
#include "kest/ElementViewSpecificShape.h"

namespace kest {

void ElementIndex::Added(int64_t insertion, IElement* element) {
    if (insertion < 0) return;
    const auto at = static_cast<size_t>(insertion);
    if (at >= m_records.size()) m_records.resize(at + 1);
    m_records[at] = Record{element, Drawn::Never, false, false, ElementId::InvalidID, {}};
    Changed(insertion);
}

void ElementIndex::Changed(int64_t insertion) {
    if (insertion < 0 || static_cast<size_t>(insertion) >= m_records.size()) return;
    Record& record = m_records[static_cast<size_t>(insertion)];
    if (!record.Element || record.Pending) return;
    record.Pending = true;
    m_pending.push_back(insertion);
}

void ElementIndex::Removed(int64_t insertion) {
    if (insertion < 0 || static_cast<size_t>(insertion) >= m_records.size()) return;
    Record& record = m_records[static_cast<size_t>(insertion)];
    Unfile(insertion, record);
    record = Record{};
}

void ElementIndex::Clear() {
    m_records.clear();
    m_pending.clear();
    m_byView.clear();
    m_anywhere = OrderedMembers();
    m_children.clear();
    m_byName.clear();
    m_names.clear();
}

std::vector<IElement*> ElementIndex::DrawCandidates(const ElementId& view) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Refresh();
    auto it = m_byView.find(view);
    return OrderedMembers::Merge(it == m_byView.end() ? nullptr : &it->second, &m_anywhere);
}

std::vector<IElement*> ElementIndex::StrongChildren(const ElementId& parent) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Refresh();
    std::vector<IElement*> children;
    auto it = m_children.find(parent);
    if (it != m_children.end()) it->second.AppendTo(children);
    return children;
}

std::vector<IElement*> ElementIndex::Named(const std::wstring& name) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Refresh();
    std::vector<IElement*> named;
    auto it = m_byName.find(name);
    if (it != m_byName.end()) it->second.AppendTo(named);
    return named;
}

namespace {

std::vector<ElementId> StrongParents(const IElement& element) {
    ElementParentList parents;
    ReportElementParents(element, parents);
    std::vector<ElementId> strong = std::move(parents.Strong);
    std::sort(strong.begin(), strong.end());
    strong.erase(std::unique(strong.begin(), strong.end()), strong.end());
    std::erase_if(strong, [&](const ElementId& id) { return !id.IsValid() || id == element.GetElementId(); });
    return strong;
}

}  // namespace

// Only in the one view its view-specific shape names, in any view (it has
// graphics of its own, or its view-specific shape names no view), or nowhere
// (it has neither: nothing to draw).
ElementIndex::Drawn ElementIndex::DrawnWhere(const IElement& element, ElementId& view) {
    if (const auto* specific = element.GetComponent<IElementViewSpecificShapeComponent>()) {
        view = specific->GetOnlyModelViewId();
        return view.IsValid() ? Drawn::InView : Drawn::Anywhere;
    }
    const IElementModelShape* modelShape = element.GetElementModelShape();
    return modelShape && modelShape->GetGraphicsElementShape() ? Drawn::Anywhere : Drawn::Never;
}

// Filing may run module code that writes and so marks more elements: those
// are filed in the next round.
void ElementIndex::Refresh() {
    for (int round = 0; round < 4 && !m_pending.empty(); ++round) {
        std::vector<int64_t> pending;
        pending.swap(m_pending);
        for (int64_t insertion : pending) {
            Record& record = m_records[static_cast<size_t>(insertion)];
            if (!record.Element || !record.Pending) continue;
            record.Pending = false;
            Unfile(insertion, record);
            File(insertion, record);
        }
    }
}

void ElementIndex::File(int64_t insertion, Record& record) {
    record.View = ElementId::InvalidID;
    record.Where = DrawnWhere(*record.Element, record.View);
    if (record.Where == Drawn::InView) m_byView[record.View].Add(insertion, record.Element);
    if (record.Where == Drawn::Anywhere) m_anywhere.Add(insertion, record.Element);
    record.Parents = StrongParents(*record.Element);
    for (const ElementId& parent : record.Parents) m_children[parent].Add(insertion, record.Element);
    const IElementBasicInformation* info = record.Element->GetBasicInformation();
    if (!info || info->GetCategoryUid().GetGuid() != m_namedCategory) return;
    m_byName[info->GetName()].Add(insertion, record.Element);
    m_names[insertion] = info->GetName();
    record.IsNamed = true;
}

void ElementIndex::Unfile(int64_t insertion, Record& record) {
    if (record.Where == Drawn::InView) {
        auto it = m_byView.find(record.View);
        if (it != m_byView.end()) {
            it->second.Remove(insertion);
            if (it->second.IsEmpty()) m_byView.erase(it);
        }
    }
    if (record.Where == Drawn::Anywhere) m_anywhere.Remove(insertion);
    record.Where = Drawn::Never;
    for (const ElementId& parent : record.Parents) {
        auto it = m_children.find(parent);
        if (it == m_children.end()) continue;
        it->second.Remove(insertion);
        if (it->second.IsEmpty()) m_children.erase(it);
    }
    record.Parents.clear();
    if (!record.IsNamed) return;
    record.IsNamed = false;
    auto name = m_names.find(insertion);
    auto it = m_byName.find(name->second);
    if (it != m_byName.end()) {
        it->second.Remove(insertion);
        if (it->second.IsEmpty()) m_byName.erase(it);
    }
    m_names.erase(name);
}

}  // namespace kest
