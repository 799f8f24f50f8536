#pragma once
#include <map>

#include "kest/ParameterDefinition.h"

namespace kest {

// One document's ids of parameter definitions, handed out in order of first ask.
class ParameterDefinitionLibrary final : public IParameterDefinitionLibrary {
public:
    int GetParameterDefinitionIdByUid(const UniIdentity& uid) override;
    UniIdentity GetParameterDefinitionUidById(int id) const override;
    const IParameterDefinition* GetParameterDefinitionByUid(const UniIdentity& uid) const override;

private:
    std::map<Guid, int> m_ids;
    std::map<int, UniIdentity> m_uids;
    int m_nextId = 1000;
};

}  // namespace kest
