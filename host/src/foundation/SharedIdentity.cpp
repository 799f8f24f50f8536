#include "foundation/SharedIdentity.h"

#include <set>

#include "foundation/SharedCopy.h"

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
    return SharedCopy<std::set<UniIdentity, ByGuidAndName>>(identity);
}

}  // namespace kest
