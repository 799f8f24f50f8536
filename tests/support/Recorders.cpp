/*
 * Ties each recorder's registration to its lifetime: the constructor adds the object to its source
 * and the destructor takes it away, so the source is not left with a pointer to a dead recorder.
 * The query methods copy one field out of each stored record, in order of arrival.
 */
#include "Recorders.h"

#include <algorithm>

namespace qimtest {

WarningRecorder::WarningRecorder() { kest::DebugMessageMgr::GetDebugMessageMgr()->AddObserver(this); }

WarningRecorder::~WarningRecorder() { kest::DebugMessageMgr::GetDebugMessageMgr()->RemoveObserver(this); }

std::vector<std::wstring> WarningRecorder::Messages() const {
    std::vector<std::wstring> result;
    for (const auto& w : m_warnings) result.push_back(w.Message);
    return result;
}

std::vector<std::string> WarningRecorder::Functions() const {
    std::vector<std::string> result;
    for (const auto& w : m_warnings) result.push_back(w.Function);
    return result;
}

int WarningRecorder::Count(const std::wstring& message) const {
    // Compares whole messages, so a text that merely contains the wanted one is not counted.
    return static_cast<int>(std::count_if(m_warnings.begin(), m_warnings.end(),
                                          [&](const kest::DebugWarning& w) { return w.Message == message; }));
}

AssertRecorder::AssertRecorder() { kest::AddAssertObserver(this); }

AssertRecorder::~AssertRecorder() { kest::RemoveAssertObserver(this); }

// The regenerator is fetched once and kept, so the destructor deregisters from the same object.
// The document must not be null.
RegenRecorder::RegenRecorder(kest::IDocument* document) : m_regenerator(document->GetRegenerator()) {
    m_regenerator->AddDataObserver(this);
}

RegenRecorder::~RegenRecorder() { m_regenerator->RemoveDataObserver(this); }

void RegenRecorder::Clear() {
    m_marked.clear();
    m_validated.clear();
}

ChangeRecorder::ChangeRecorder() { kest::NdbDataChangeUtils::AddObserver(this); }

ChangeRecorder::~ChangeRecorder() { kest::NdbDataChangeUtils::RemoveObserver(this); }

std::vector<kest::NdbDataChangeUtils::Phase> ChangeRecorder::Phases() const {
    std::vector<kest::NdbDataChangeUtils::Phase> result;
    for (const auto& e : m_events) result.push_back(e.What);
    return result;
}

}  // namespace qimtest
