#include "documents/ElementDeletion.h"

#include <algorithm>
#include <set>
#include <vector>

#include "documents/DocumentImpl.h"
#include "kest/Element.h"
#include "kest/ElementParentReporter.h"
#include "kest/ExternalData.h"
#include "kest/ExternalObject.h"
#include "kest/GenericElement.h"

namespace kest {

namespace {

template <class F>
void ForEachModuleObject(IElement& element, F&& f) {
    if (auto* generic = ObjectCast<IGenericElement>(&element))
        if (IExternalObject* object = generic->GetExternalObject()) f(*object);
    if (IExternalDataComponent* component = element.GetExternalDataComponent())
        for (const std::wstring& key : component->GetKeys())
            if (IExternalData* data = component->GetExternalData(key)) f(*data);
}

void SortByCreation(const Document& document, std::vector<IElement*>& elements) {
    std::sort(elements.begin(), elements.end(), [&](const IElement* a, const IElement* b) {
        return document.GetInsertion(a->GetElementId()) < document.GetInsertion(b->GetElementId());
    });
}

// The element and, transitively, what has a doomed one as strong parent, in creation order.
std::vector<IElement*> Doomed(const Document& document, const ElementId& id, std::set<ElementId>& ids) {
    std::vector<IElement*> doomed{document.GetElement(id)};
    ids = {id};
    for (size_t next = 0; next < doomed.size(); ++next)
        for (IElement* child : document.GetElementsDependingOn(doomed[next]->GetElementId()))
            if (ids.insert(child->GetElementId()).second) doomed.push_back(child);
    SortByCreation(document, doomed);
    return doomed;
}

// What stays and has a doomed element as weak parent, each once, in creation order.
std::vector<IElement*> WeakDependants(const Document& document, const std::vector<IElement*>& doomed,
                                      const std::set<ElementId>& doomedIds) {
    std::vector<IElement*> dependants;
    std::set<ElementId> seen;
    for (const IElement* element : doomed)
        for (IElement* child : document.GetWeakDependants(element->GetElementId()))
            if (!doomedIds.count(child->GetElementId()) && seen.insert(child->GetElementId()).second)
                dependants.push_back(child);
    SortByCreation(document, dependants);
    return dependants;
}

}  // namespace

void ReportElementParents(const IElement& element, IElementParentReporter& reporter) {
    ForEachModuleObject(const_cast<IElement&>(element), [&](const auto& object) { object.ReportParents(reporter); });
}

// Who refers to what comes from the document's index, so that a deletion
// costs what it removes and what refers to it.
bool DeleteElementAndDependents(Document& document, const ElementId& id) {
    if (!document.GetElement(id)) return false;
    std::set<ElementId> doomedIds;
    const std::vector<IElement*> doomed = Doomed(document, id, doomedIds);
    for (IElement* element : WeakDependants(document, doomed, doomedIds))
        ForEachModuleObject(*element, [&](auto& object) { object.UpdateForWeakParentDeletion(doomedIds); });
    // Newest first, as the document destroys its elements.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) document.RemoveElement__((*it)->GetElementId());
    return true;
}

}  // namespace kest
