#pragma once
#include <vector>

#include "kest/KestApi.h"
#include "kest/NdbObject.h"

namespace kest {

// The change notifications every stored write goes through. They record the
// change against the element (and so the document) the object is bound to.
class KEST_API NdbDataChangeUtils {
public:
    static bool ValidatePropertyChange(const NdbObject* object);
    static void NotifyElementPreChange(const NdbObject* object);
    static void NotifyElementPostChange(const NdbObject* object);

    enum class Phase { Validate, PreChange, PostChange };
    struct Event {
        Phase What;
        const NdbObject* Object;
    };
    // A journal of notifications for inspection; off unless switched on.
    static void SetJournalEnabled(bool enabled);
    static std::vector<Event>& Journal();
};

}  // namespace kest
