#include "documents/ElementDeletion.h"

#include <algorithm>
#include <map>
#include <set>

#include "kest/Document.h"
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

bool AnyIn(const std::vector<ElementId>& ids, const std::set<ElementId>& set) {
    return std::any_of(ids.begin(), ids.end(), [&](const ElementId& id) { return set.count(id) > 0; });
}

std::set<ElementId> Doomed(const std::vector<IElement*>& elements,
                           const std::map<ElementId, ElementParentList>& parents, const ElementId& id) {
    std::set<ElementId> doomed{id};
    for (bool grew = true; grew;) {
        grew = false;
        for (IElement* element : elements) {
            const ElementId e = element->GetElementId();
            if (doomed.count(e) || !AnyIn(parents.at(e).Strong, doomed)) continue;
            doomed.insert(e);
            grew = true;
        }
    }
    return doomed;
}

}  // namespace

void ReportElementParents(const IElement& element, IElementParentReporter& reporter) {
    ForEachModuleObject(const_cast<IElement&>(element), [&](const auto& object) { object.ReportParents(reporter); });
}

bool DeleteElementAndDependents(IDocument& document, const ElementId& id) {
    if (!document.GetElement(id)) return false;
    const std::vector<IElement*> elements = document.GetAllElements();
    std::map<ElementId, ElementParentList> parents;
    for (IElement* element : elements) ReportElementParents(*element, parents[element->GetElementId()]);

    const std::set<ElementId> doomed = Doomed(elements, parents, id);
    for (IElement* element : elements) {
        const ElementId e = element->GetElementId();
        if (doomed.count(e) || !AnyIn(parents.at(e).Weak, doomed)) continue;
        ForEachModuleObject(*element, [&](auto& object) { object.UpdateForWeakParentDeletion(doomed); });
    }
    // Newest first, as the document destroys its elements.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (doomed.count((*it)->GetElementId())) document.RemoveElement__((*it)->GetElementId());
    return true;
}

}  // namespace kest
