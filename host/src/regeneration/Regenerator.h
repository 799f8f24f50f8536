#pragma once
#include <vector>

#include "kest/Regeneration.h"

namespace kest {

// The document's regenerator: records which data was read and marked.
class Regenerator final : public IRegenerator {
public:
    void ValidateDataUse(const RegenDataId& id, bool isOutput) override;
    void MarkRegenDataId(const RegenDataId& id) override;
    const std::vector<RegenDataId>& GetMarkedIds() const override { return m_marked; }
    const std::vector<RegenDataId>& GetValidatedIds() const override { return m_validated; }
    void ClearRecords() override;

private:
    std::vector<RegenDataId> m_marked;
    std::vector<RegenDataId> m_validated;
};

}  // namespace kest
