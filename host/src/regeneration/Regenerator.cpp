#include "regeneration/Regenerator.h"

#include "regeneration/RegenerationEngine.h"

namespace kest {

void Regenerator::ValidateDataUse(const RegenDataId& id, bool isOutput) {
    if (m_engine) m_engine->OnDataUse(id, isOutput);
    // Reads are only counted while nothing else consumes them; keep the last few.
    if (m_validated.size() >= 4096) m_validated.erase(m_validated.begin(), m_validated.begin() + 2048);
    m_validated.push_back(id);
}

void Regenerator::MarkRegenDataId(const RegenDataId& id) {
    if (m_engine) m_engine->OnMarked(id);
    m_marked.push_back(id);
}

void Regenerator::ClearRecords() {
    m_marked.clear();
    m_validated.clear();
}

}  // namespace kest
