#pragma once
#include <vector>

#include "kest/Regeneration.h"

namespace kest {

// The document's regenerator. It keeps nothing of what it is given: the
// observers installed on it are told of each read and mark.
class Regenerator final : public IRegenerator {
public:
    void ValidateDataUse(const RegenDataId& id, bool isOutput) override;
    void MarkRegenDataId(const RegenDataId& id) override;
    void AddDataObserver(IRegenDataObserver* observer) override;
    void RemoveDataObserver(IRegenDataObserver* observer) override;

private:
    std::vector<IRegenDataObserver*> m_observers;
};

}  // namespace kest
