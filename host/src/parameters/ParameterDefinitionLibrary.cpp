/*
 * Gives each definition GUID a number within one document and maps it back, while the definitions
 * themselves come from the shared built-in list.
 */
#include "parameters/ParameterDefinitionLibrary.h"

namespace kest {

int ParameterDefinitionLibrary::GetParameterDefinitionIdByUid(const UniIdentity& uid) {
    auto it = m_ids.find(uid.GetGuid());
    if (it != m_ids.end()) return it->second;
    // The first unknown uid gets 1000, the next 1001; both maps are filled together so lookups
    // agree in either direction.
    const int id = m_nextId++;
    m_ids.emplace(uid.GetGuid(), id);
    m_uids.emplace(id, uid);
    return id;
}

UniIdentity ParameterDefinitionLibrary::GetParameterDefinitionUidById(int id) const {
    auto it = m_uids.find(id);
    return it == m_uids.end() ? UniIdentity::InvalidUid : it->second;
}

const IParameterDefinition* ParameterDefinitionLibrary::GetParameterDefinitionByUid(const UniIdentity& uid) const {
    return BuiltInParameterDefinitions::Get()->Find(uid);
}

}  // namespace kest
