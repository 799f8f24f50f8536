#pragma once
#include <vector>

#include "kest/Regeneration.h"

namespace kest {

class RegenerationEngine;

// The document's regenerator. It keeps nothing of what it is given: the
// observers installed on it are told of each read and mark, and the engine
// that runs the calculators hears of both.
class Regenerator final : public IRegenerator {
public:
    void ValidateDataUse(const RegenDataId& id, bool isOutput) override;
    void MarkRegenDataId(const RegenDataId& id) override;
    void AddDataObserver(IRegenDataObserver* observer) override;
    void RemoveDataObserver(IRegenDataObserver* observer) override;

    // Marks and data uses also go to the engine that runs the calculators.
    void SetEngine(RegenerationEngine* engine) { m_engine = engine; }

private:
    std::vector<IRegenDataObserver*> m_observers;
    RegenerationEngine* m_engine = nullptr;
};

}  // namespace kest
