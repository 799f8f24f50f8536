#pragma once
#include "kest/KestApi.h"
#include "kest/NdbObject.h"

namespace kest {

class INdbChangeObserver;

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
    // The installed observers are told of every notification; nothing else
    // keeps them. The observer is not owned; remove it before it dies.
    static void AddObserver(INdbChangeObserver* observer);
    static void RemoveObserver(INdbChangeObserver* observer);
};

class KEST_API INdbChangeObserver {
public:
    virtual ~INdbChangeObserver();
    virtual void OnChange(const NdbDataChangeUtils::Event& event) = 0;
};

}  // namespace kest
