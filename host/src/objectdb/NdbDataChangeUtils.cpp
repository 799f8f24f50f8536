/*
 * Tells observers about changes to an object and brackets each change in its document. A caller
 * runs NotifyElementPreChange, alters the object, then runs NotifyElementPostChange; the first
 * opens the document's change and the second closes it. An object without a host element or
 * document still reaches the observers, but opens nothing.
 */
#include "kest/NdbDataChangeUtils.h"

#include <algorithm>
#include <vector>

#include "kest/Document.h"
#include "kest/Element.h"

namespace kest {

namespace {
std::vector<INdbChangeObserver*>& Observers() {
    static std::vector<INdbChangeObserver*> s_observers;
    return s_observers;
}

IDocument* DocumentOf(const NdbObject* object) {
    IElement* element = object ? object->GetHostElement__() : nullptr;
    return element ? element->GetDocument() : nullptr;
}

// By index, so that an observer added meanwhile does not break the loop.
void Tell(NdbDataChangeUtils::Phase phase, const NdbObject* object) {
    std::vector<INdbChangeObserver*>& observers = Observers();
    // The size is read on each turn, so an observer added during the round is told in it too.
    for (size_t i = 0; i < observers.size(); ++i) observers[i]->OnChange({phase, object});
}
}  // namespace

INdbChangeObserver::~INdbChangeObserver() = default;

void NdbDataChangeUtils::AddObserver(INdbChangeObserver* observer) {
    std::vector<INdbChangeObserver*>& observers = Observers();
    // A second add is ignored, so an observer is told once per phase. The list does not own it: it
    // must be removed before it is destroyed.
    if (!observer || std::find(observers.begin(), observers.end(), observer) != observers.end()) return;
    observers.push_back(observer);
}

void NdbDataChangeUtils::RemoveObserver(INdbChangeObserver* observer) {
    std::vector<INdbChangeObserver*>& observers = Observers();
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

bool NdbDataChangeUtils::ValidatePropertyChange(const NdbObject* object) {
    Tell(Phase::Validate, object);
    return object != nullptr;
}

void NdbDataChangeUtils::NotifyElementPreChange(const NdbObject* object) {
    Tell(Phase::PreChange, object);
    if (IDocument* document = DocumentOf(object)) {
        document->OpenChange();
        document->RecordElementChange(object->GetHostElement__()->GetElementId());
    }
}

void NdbDataChangeUtils::NotifyElementPostChange(const NdbObject* object) {
    Tell(Phase::PostChange, object);
    // Observers hear of the change while it is still open. The object must have the same document
    // as before the change, or opening and closing do not match.
    if (IDocument* document = DocumentOf(object)) document->CloseChange();
}

}  // namespace kest
