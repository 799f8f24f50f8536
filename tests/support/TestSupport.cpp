#include "TestSupport.h"

namespace qimtest {

void DocumentTest::SetUp() {
    kest::DebugMessageMgr::GetDebugMessageMgr()->Clear();
    kest::AssertJournal().clear();
    kest::HostFaults::Get().Reset();
    kest::NdbDataChangeUtils::Journal().clear();
    m_document = kest::IDocument::Create(L"test");
}

void DocumentTest::TearDown() {
    m_document.reset();
    kest::HostFaults::Get().Reset();
    kest::NdbDataChangeUtils::SetJournalEnabled(false);
    kest::NdbDataChangeUtils::Journal().clear();
}

std::vector<std::wstring> DocumentTest::Warnings() {
    std::vector<std::wstring> result;
    for (const auto& w : kest::DebugMessageMgr::GetDebugMessageMgr()->GetWarnings()) result.push_back(w.Message);
    return result;
}

std::vector<std::string> DocumentTest::WarningFunctions() {
    std::vector<std::string> result;
    for (const auto& w : kest::DebugMessageMgr::GetDebugMessageMgr()->GetWarnings()) result.push_back(w.Function);
    return result;
}

}  // namespace qimtest
