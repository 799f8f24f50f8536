#include "foundation/SharedIdentity.h"

#include <mutex>
#include <set>

namespace kest {

namespace {

// By GUID, then by name: identities of one GUID and different names stay apart.
struct ByGuidAndName {
    bool operator()(const UniIdentity& a, const UniIdentity& b) const {
        if (a.GetGuid() != b.GetGuid()) return a.GetGuid() < b.GetGuid();
        return a.GetName() < b.GetName();
    }
};

}  // namespace

const UniIdentity& SharedIdentity(const UniIdentity& identity) {
    if (identity == UniIdentity::InvalidUid) return UniIdentity::InvalidUid;
    // Elements read one after another mostly name the same identity: threads reading at once then take no lock.
    thread_local const UniIdentity* t_last = nullptr;
    if (t_last && *t_last == identity) return *t_last;
    static std::mutex s_lock;
    static std::set<UniIdentity, ByGuidAndName> s_identities;
    const std::lock_guard<std::mutex> hold(s_lock);
    t_last = &*s_identities.insert(identity).first;
    return *t_last;
}

}  // namespace kest
