#include "TestSupport.h"

#include "kest/GenericElement.h"
#include "kest/ParameterDefinition.h"

namespace qimtest {

namespace {
void RestoreHostFactories() {
    kest::IGenericType::SetCreationFactory(nullptr);
    kest::IParameterDefinition::SetCreationFactory(nullptr);
}
}  // namespace

void DocumentTest::SetUp() {
    kest::DebugMessageMgr::GetDebugMessageMgr()->Clear();
    kest::AssertJournal().clear();
    RestoreHostFactories();
    kest::NdbDataChangeUtils::Journal().clear();
    m_document = kest::IDocument::Create(L"test");
}

void DocumentTest::TearDown() {
    m_document.reset();
    RestoreHostFactories();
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
