#pragma once
#include <vector>

#include "kest/Regeneration.h"

namespace kest {

class RegenerationEngine;

// The document's regenerator: records which data was read and marked.
class Regenerator final : public IRegenerator {
public:
    void ValidateDataUse(const RegenDataId& id, bool isOutput) override;
    void MarkRegenDataId(const RegenDataId& id) override;
    const std::vector<RegenDataId>& GetMarkedIds() const override { return m_marked; }
    const std::vector<RegenDataId>& GetValidatedIds() const override { return m_validated; }
    void ClearRecords() override;

    // Marks and data uses also go to the engine that runs the calculators.
    void SetEngine(RegenerationEngine* engine) { m_engine = engine; }

private:
    std::vector<RegenDataId> m_marked;
    std::vector<RegenDataId> m_validated;
    RegenerationEngine* m_engine = nullptr;
};

}  // namespace kest
