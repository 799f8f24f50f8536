#include "kest/NdbDataChangeUtils.h"

#include "kest/Document.h"
#include "kest/Element.h"

namespace kest {

namespace {
bool g_journalEnabled = false;

IDocument* DocumentOf(const NdbObject* object) {
    IElement* element = object ? object->GetHostElement__() : nullptr;
    return element ? element->GetDocument() : nullptr;
}

void Log(NdbDataChangeUtils::Phase phase, const NdbObject* object) {
    if (g_journalEnabled) NdbDataChangeUtils::Journal().push_back({phase, object});
}
}  // namespace

void NdbDataChangeUtils::SetJournalEnabled(bool enabled) { g_journalEnabled = enabled; }

std::vector<NdbDataChangeUtils::Event>& NdbDataChangeUtils::Journal() {
    static std::vector<Event> s_journal;
    return s_journal;
}

bool NdbDataChangeUtils::ValidatePropertyChange(const NdbObject* object) {
    Log(Phase::Validate, object);
    return object != nullptr;
}

void NdbDataChangeUtils::NotifyElementPreChange(const NdbObject* object) {
    Log(Phase::PreChange, object);
    if (IDocument* document = DocumentOf(object)) {
        document->OpenChange();
        document->RecordElementChange(object->GetHostElement__()->GetElementId());
    }
}

void NdbDataChangeUtils::NotifyElementPostChange(const NdbObject* object) {
    Log(Phase::PostChange, object);
    if (IDocument* document = DocumentOf(object)) document->CloseChange();
}

}  // namespace kest
