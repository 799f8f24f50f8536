#include "regeneration/Regenerator.h"

namespace kest {

void Regenerator::ValidateDataUse(const RegenDataId& id, bool) {
    // Reads are only counted while nothing else consumes them; keep the last few.
    if (m_validated.size() >= 4096) m_validated.erase(m_validated.begin(), m_validated.begin() + 2048);
    m_validated.push_back(id);
}

void Regenerator::MarkRegenDataId(const RegenDataId& id) { m_marked.push_back(id); }

void Regenerator::ClearRecords() {
    m_marked.clear();
    m_validated.clear();
}

}  // namespace kest
