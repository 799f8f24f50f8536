#include "regeneration/Regenerator.h"

#include <algorithm>

#include "regeneration/RegenerationEngine.h"

namespace kest {

IRegenDataObserver::~IRegenDataObserver() = default;

// Reads come from every getter: with no observer they cost one test. The loop
// goes by index so that an observer added meanwhile does not break it.
void Regenerator::ValidateDataUse(const RegenDataId& id, bool isOutput) {
    if (m_engine) m_engine->OnDataUse(id, isOutput);
    for (size_t i = 0; i < m_observers.size(); ++i) m_observers[i]->OnDataUse(id, isOutput);
}

void Regenerator::MarkRegenDataId(const RegenDataId& id) {
    if (m_engine) m_engine->OnMarked(id);
    for (size_t i = 0; i < m_observers.size(); ++i) m_observers[i]->OnDataMarked(id);
}

void Regenerator::AddDataObserver(IRegenDataObserver* observer) {
    if (!observer || std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) return;
    m_observers.push_back(observer);
}

void Regenerator::RemoveDataObserver(IRegenDataObserver* observer) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

}  // namespace kest
