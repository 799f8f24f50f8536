/*
 * Records which implementation identity derives from which, as child and parent pairs, and answers
 * ancestry questions by walking from child to parent. Each child GUID has at most one pair, and
 * m_modules holds, at the same index, the module that registered it. One manager is installed for
 * the process, created on first use and replaceable through Install;
 * ImplementationUidTreeRegisterHelper registers a pair with it from its constructor.
 */
#include "kest/ImplementationUidTree.h"

#include <algorithm>

#include "kest/Diagnostics.h"
#include "modules/LoadingModule.h"

namespace kest {

IImplementationUidTreeManager::~IImplementationUidTreeManager() = default;

// A manager that does not override this withdraws nothing.
size_t IImplementationUidTreeManager::WithdrawModule(int) { return 0; }

namespace {

class ImplementationUidTreeManager final : public IImplementationUidTreeManager {
public:
    // True only for a child not seen before. A known child takes the new parent and the module now
    // loading, yet gives false, as do invalid identities and a child that is its own parent, which
    // change nothing.
    bool RegisterImplementationUid(const UniIdentity& parent, const UniIdentity& child) override {
        if (!parent.IsValid() || !child.IsValid() || parent.HasSameGUID(child)) return false;
        auto known = Find(child);
        if (known != m_registrations.end()) {
            known->Parent = parent;
            known->Child = child;
            m_modules[known - m_registrations.begin()] = LoadingModule();
            NoteRegistration("implementation", child.GetName());
            return false;
        }
        m_registrations.push_back({parent, child});
        m_modules.push_back(LoadingModule());
        NoteRegistration("implementation", child.GetName());
        return true;
    }

    size_t WithdrawModule(int module) override {
        if (module == 0) return 0;
        size_t withdrawn = 0;
        // Runs from the back, so that an erase shifts only entries already checked. Both vectors
        // lose the same index, or later entries would be matched with the wrong module.
        for (size_t i = m_registrations.size(); i-- > 0;) {
            if (m_modules[i] != module) continue;
            m_registrations.erase(m_registrations.begin() + static_cast<std::ptrdiff_t>(i));
            m_modules.erase(m_modules.begin() + static_cast<std::ptrdiff_t>(i));
            ++withdrawn;
        }
        return withdrawn;
    }

    // An identity counts as derived from itself, registered or not, as the first comparison is
    // made before any parent is looked up.
    bool IsDerivedFrom(const UniIdentity& uid, const UniIdentity& base) const override {
        if (!uid.IsValid() || !base.IsValid()) return false;
        // A walk no longer than the tree: a cycle made by re-registration ends it.
        UniIdentity current = uid;
        // With A under B and B under A, two registrations allow three comparisons: a search for C
        // tries A, B and A, then gives false.
        for (size_t steps = 0; steps <= m_registrations.size(); ++steps) {
            if (current.HasSameGUID(base)) return true;
            current = GetParent(current);
            if (!current.IsValid()) return false;
        }
        return false;
    }

    UniIdentity GetParent(const UniIdentity& uid) const override {
        auto known = std::find_if(m_registrations.begin(), m_registrations.end(),
                                  [&](const Registration& r) { return r.Child.HasSameGUID(uid); });
        // An unregistered identity has the invalid one as its parent, which is what ends the walk
        // in IsDerivedFrom at a root.
        return known == m_registrations.end() ? UniIdentity::InvalidUid : known->Parent;
    }

    std::vector<Registration> GetRegistrations() const override { return m_registrations; }

private:
    std::vector<Registration>::iterator Find(const UniIdentity& child) {
        return std::find_if(m_registrations.begin(), m_registrations.end(),
                            [&](const Registration& r) { return r.Child.HasSameGUID(child); });
    }

    std::vector<Registration> m_registrations;
    std::vector<int> m_modules;  // who registered each, by index
};

OwnerPtr<IImplementationUidTreeManager>& Installed() {
    static OwnerPtr<IImplementationUidTreeManager> s_manager = IImplementationUidTreeManager::Create();
    return s_manager;
}

}  // namespace

IImplementationUidTreeManager* IImplementationUidTreeManager::Get() { return Installed().get(); }

OwnerPtr<IImplementationUidTreeManager> IImplementationUidTreeManager::Create() {
    return OwnerPtr<IImplementationUidTreeManager>(new ImplementationUidTreeManager());
}

OwnerPtr<IImplementationUidTreeManager> IImplementationUidTreeManager::Install(
    OwnerPtr<IImplementationUidTreeManager> manager) {
    // After the swap `manager` holds the previous one, and the caller receives its ownership and
    // can install it again later. Installing null is possible and makes Get return null.
    std::swap(Installed(), manager);
    return manager;
}

ImplementationUidTreeRegisterHelper::ImplementationUidTreeRegisterHelper(const UniIdentity& parent,
                                                                         const UniIdentity& child) {
    IImplementationUidTreeManager* manager = IImplementationUidTreeManager::Get();
    // Null once a null manager has been installed; the pair is then dropped with a warning.
    if (!manager) {
        DebugMessageMgr::GetDebugMessageMgr()->ShowDebugWarn(
            __FILE__, __LINE__, "kest::ImplementationUidTreeRegisterHelper::ImplementationUidTreeRegisterHelper",
            L"Implementation uid tree manager is null.", L"kest", L"2026-12-22");
        return;
    }
    manager->RegisterImplementationUid(parent, child);
}

}  // namespace kest
