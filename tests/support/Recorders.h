/*
 * Keeps copies of what the host reports, so a test can run some code and then compare the records
 * with what it expects. The four recorders share one pattern: the host calls the On... override,
 * which appends to a vector, and the accessors read that vector until Clear empties it. Clearing
 * does not deregister, so recording goes on afterwards.
 */
#pragma once
#include <string>
#include <vector>

#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/NdbDataChangeUtils.h"
#include "kest/Regeneration.h"

namespace qimtest {

// Each recorder is installed for its own lifetime and keeps what it was told
// from then on.

class WarningRecorder final : public kest::IDebugWarningObserver {
public:
    WarningRecorder();
    ~WarningRecorder() override;
    // The host knows a recorder by its address. A copy would not be registered, yet its destructor
    // would still try to deregister it.
    WarningRecorder(const WarningRecorder&) = delete;
    WarningRecorder& operator=(const WarningRecorder&) = delete;

    void OnWarning(const kest::DebugWarning& warning) override { m_warnings.push_back(warning); }

    // Refers to the live list: later warnings show up in it and may invalidate iterators, and
    // Clear empties it. Messages and Functions return copies that stay as they were.
    const std::vector<kest::DebugWarning>& All() const { return m_warnings; }
    std::vector<std::wstring> Messages() const;
    std::vector<std::string> Functions() const;
    int Count(const std::wstring& message) const;
    void Clear() { m_warnings.clear(); }

private:
    std::vector<kest::DebugWarning> m_warnings;
};

class AssertRecorder final : public kest::IAssertObserver {
public:
    AssertRecorder();
    ~AssertRecorder() override;
    AssertRecorder(const AssertRecorder&) = delete;
    AssertRecorder& operator=(const AssertRecorder&) = delete;

    void OnAssert(const kest::AssertRecord& record) override { m_records.push_back(record); }

    const std::vector<kest::AssertRecord>& All() const { return m_records; }
    void Clear() { m_records.clear(); }

private:
    std::vector<kest::AssertRecord> m_records;
};

// Installed on one document's regenerator; the document must outlive it.
class RegenRecorder final : public kest::IRegenDataObserver {
public:
    explicit RegenRecorder(kest::IDocument* document);
    ~RegenRecorder() override;
    RegenRecorder(const RegenRecorder&) = delete;
    RegenRecorder& operator=(const RegenRecorder&) = delete;

    // The flag is ignored, so a use is recorded whichever value it has. An id used twice appears
    // twice.
    void OnDataUse(const kest::RegenDataId& id, bool) override { m_validated.push_back(id); }
    void OnDataMarked(const kest::RegenDataId& id) override { m_marked.push_back(id); }

    const std::vector<kest::RegenDataId>& MarkedIds() const { return m_marked; }
    const std::vector<kest::RegenDataId>& ValidatedIds() const { return m_validated; }
    void Clear();

private:
    // Borrowed from the document and used once more in the destructor.
    kest::IRegenerator* m_regenerator;
    std::vector<kest::RegenDataId> m_marked;
    std::vector<kest::RegenDataId> m_validated;
};

class ChangeRecorder final : public kest::INdbChangeObserver {
public:
    ChangeRecorder();
    ~ChangeRecorder() override;
    ChangeRecorder(const ChangeRecorder&) = delete;
    ChangeRecorder& operator=(const ChangeRecorder&) = delete;

    void OnChange(const kest::NdbDataChangeUtils::Event& event) override { m_events.push_back(event); }

    const std::vector<kest::NdbDataChangeUtils::Event>& Events() const { return m_events; }
    // The What of each event alone, for tests that care about the sequence and not the details.
    std::vector<kest::NdbDataChangeUtils::Phase> Phases() const;
    void Clear() { m_events.clear(); }

private:
    std::vector<kest::NdbDataChangeUtils::Event> m_events;
};

}  // namespace qimtest
