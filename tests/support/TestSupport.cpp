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

// Tests may call it again to start over with a new document.
void DocumentTest::SetUp() {
    m_regen.reset();
    m_warnings.Clear();
    m_asserts.Clear();
    RestoreHostFactories();
    m_document = kest::IDocument::Create(L"test");
    m_regen.emplace(m_document.get());
}

void DocumentTest::TearDown() {
    m_regen.reset();
    m_document.reset();
    RestoreHostFactories();
}

}  // namespace qimtest
