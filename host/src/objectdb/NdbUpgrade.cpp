/*
 * Holds what is needed to bring stored data up to date: layout changes by class and version, and
 * document upgraders by id. Both managers note the module being loaded beside each registration,
 * and WithdrawModule uses that note to drop what the module registered. Registering the same key
 * again replaces the entry and its module, so withdrawing the earlier module no longer touches it.
 */
#include "kest/NdbUpgrade.h"

#include <algorithm>

#include "kest/Diagnostics.h"
#include "modules/LoadingModule.h"

namespace kest {

NdbSchemaChangeRecord::~NdbSchemaChangeRecord() = default;
NdbAddPropertyChange::~NdbAddPropertyChange() = default;
NdbDeletePropertyChange::~NdbDeletePropertyChange() = default;

NdbUpgradeManager* NdbUpgradeManager::GetInstance() {
    static NdbUpgradeManager s_manager;
    return &s_manager;
}

void NdbUpgradeManager::InsertClassSchemaChange(const ClassId& classId, OwnerPtr<NdbClassSchemaChange> change) {
    if (!change) return;
    // Read before the change is moved into the map below.
    const int version = change->GetVersion();
    // This list gets a record for each accepted call, also for one that replaces an earlier change
    // of the same version.
    m_insertions.push_back({classId, version, LoadingModule()});
    // Registered again on a second load: the newer registration stands.
    m_changes[classId][version] = std::move(change);
    m_changeModules[classId][version] = LoadingModule();
    NoteRegistration("layout change", classId.GetText() + " v" + std::to_string(version));
}

size_t NdbUpgradeManager::WithdrawModule(int module) {
    if (module == 0) return 0;
    m_insertions.erase(std::remove_if(m_insertions.begin(), m_insertions.end(),
                                      [&](const InsertRecord& r) { return r.Module == module; }),
                       m_insertions.end());
    size_t withdrawn = 0;
    for (auto& [classId, versions] : m_changeModules) {
        // m_changes and m_changeModules are filled with the same keys, so a version found in one
        // is erased from both.
        auto& changes = m_changes[classId];
        for (auto it = versions.begin(); it != versions.end();) {
            if (it->second != module) {
                ++it;
                continue;
            }
            changes.erase(it->first);
            it = versions.erase(it);
            ++withdrawn;
        }
        if (changes.empty()) m_changes.erase(classId);
    }
    // Classes left without versions are dropped only now, because erasing them inside the loop
    // would invalidate its iterator.
    std::erase_if(m_changeModules, [](const auto& entry) { return entry.second.empty(); });
    return withdrawn;
}

std::vector<const NdbClassSchemaChange*> NdbUpgradeManager::GetChanges(const ClassId& classId) const {
    std::vector<const NdbClassSchemaChange*> result;
    auto it = m_changes.find(classId);
    if (it == m_changes.end()) return result;
    // The manager still owns the changes; the pointers hold until a change is replaced or
    // withdrawn.
    for (const auto& [version, change] : it->second) result.push_back(change.get());
    return result;
}

int NdbUpgradeManager::GetCurrentVersion(const ClassId& classId) const {
    auto it = m_changes.find(classId);
    // The highest registered version counts: with changes for 2 and 5 the answer is 5, and a class
    // without changes is at version 1.
    return it == m_changes.end() || it->second.empty() ? 1 : it->second.rbegin()->first;
}

bool NdbCustomUpgraderPropertySetter::SetDouble(const std::string& name, double value) {
    NdbPropertyValue* p = m_node.Find(name);
    // Only a property already in the node, and of double kind, can be set; nothing is added. The
    // kind is tested rather than the value held, so a placeholder without a value can be filled
    // too.
    if (!p || p->Kind.SchemaType != NST_Value || p->Kind.IntOrFloat != NIF_Double) {
        DebugMessageMgr::GetDebugMessageMgr()->ShowDebugWarn(
            __FILE__, __LINE__, "kest::NdbCustomUpgraderPropertySetter::SetDouble",
            L"没有这个double属性: " + FromUtf8(name), L"kest", L"2026-12-22");
        return false;
    }
    p->Value = value;
    return true;
}

NdbDocUpgradeManager* NdbDocUpgradeManager::GetInstance() {
    static NdbDocUpgradeManager s_manager;
    return &s_manager;
}

bool NdbDocUpgradeManager::AddDocUpgrader(OwnerPtr<NdbDocUpgrader> upgrader) {
    if (!upgrader) return false;
    // The result tells whether the id was new. A replacement keeps its position in the list and
    // returns false, although the new upgrader is in use.
    for (auto& known : m_upgraders)
        if (known->GetId() == upgrader->GetId()) {
            // A module loaded again registers the same upgrader: the new
            // function replaces the one of the unloaded copy.
            m_modules[known->GetId()] = LoadingModule();
            NoteRegistration("document upgrader", ToUtf8(known->GetName()));
            known = std::move(upgrader);
            return false;
        }
    m_modules[upgrader->GetId()] = LoadingModule();
    // The name is taken before the upgrader is moved away.
    NoteRegistration("document upgrader", ToUtf8(upgrader->GetName()));
    m_upgraders.push_back(std::move(upgrader));
    return true;
}

size_t NdbDocUpgradeManager::WithdrawModule(int module) {
    if (module == 0) return 0;
    const size_t before = m_upgraders.size();
    // Must run before m_modules is cleaned: without its entry, the lookup would yield 0 and the
    // upgrader would stay.
    std::erase_if(m_upgraders, [&](const OwnerPtr<NdbDocUpgrader>& u) { return m_modules[u->GetId()] == module; });
    std::erase_if(m_modules, [&](const auto& entry) { return entry.second == module; });
    return before - m_upgraders.size();
}

const NdbDocUpgrader* NdbDocUpgradeManager::Find(const Guid& id) const {
    for (const auto& u : m_upgraders)
        if (u->GetId() == id) return u.get();
    return nullptr;
}

}  // namespace kest
