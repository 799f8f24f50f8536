#pragma once
#include <cstddef>
#include <vector>

#include "kest/Guid.h"
#include "kest/KestApi.h"
#include "kest/OwnerPtr.h"

namespace kest {

// The host's tree of implementation uids: which implementation derives from
// which, so that the host finds a module's implementation for an element.
class KEST_API IImplementationUidTreeManager {
public:
    virtual ~IImplementationUidTreeManager();

    // The installed manager; null when the application runs without one.
    static IImplementationUidTreeManager* Get();
    // A new, empty manager.
    static OwnerPtr<IImplementationUidTreeManager> Create();
    // Installs `manager` (null removes it) and hands back the one it replaces.
    static OwnerPtr<IImplementationUidTreeManager> Install(OwnerPtr<IImplementationUidTreeManager> manager);

    struct Registration {
        UniIdentity Parent;
        UniIdentity Child;
    };

    // Puts `child` under `parent`. A child registered again (a module loaded
    // a second time) keeps its place and takes the new parent; answers
    // whether the child was new. Invalid uids, or a child under itself, are refused.
    virtual bool RegisterImplementationUid(const UniIdentity& parent, const UniIdentity& child) = 0;
    // Whether `uid` is `base` or lies under it. Uids compare by GUID.
    virtual bool IsDerivedFrom(const UniIdentity& uid, const UniIdentity& base) const = 0;
    // The parent of `uid`, or the invalid uid.
    virtual UniIdentity GetParent(const UniIdentity& uid) const = 0;
    // Every child with its parent, in the order of first registration.
    virtual std::vector<Registration> GetRegistrations() const = 0;
    // Removes the registrations made while `module` was loading (see
    // ModuleLoader); answers how many. A manager that does not track modules keeps them.
    virtual size_t WithdrawModule(int module);
};

// Registers the implementation `child` under `parent` when constructed, and
// keeps nothing. Without a manager it warns
// "Implementation uid tree manager is null." and registers nothing.
class KEST_API ImplementationUidTreeRegisterHelper {
public:
    ImplementationUidTreeRegisterHelper(const UniIdentity& parent, const UniIdentity& child);
};

}  // namespace kest
