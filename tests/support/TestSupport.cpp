#include "TestSupport.h"

namespace qimtest {

// Tests may call it again to start over with a new document.
void DocumentTest::SetUp() {
    m_regen.reset();
    m_warnings.Clear();
    m_asserts.Clear();
    kest::HostFaults::Get().Reset();
    m_document = kest::IDocument::Create(L"test");
    m_regen.emplace(m_document.get());
}

void DocumentTest::TearDown() {
    m_regen.reset();
    m_document.reset();
    kest::HostFaults::Get().Reset();
}

}  // namespace qimtest
