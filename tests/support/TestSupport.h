#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "HostStates.h"
#include "Recorders.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/NdbDataChangeUtils.h"

namespace qimtest {

// A fresh document, with recorders of the warnings, assertions and the
// document's regeneration data installed for the test, and the host's own
// factories installed around it.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The messages shown since the test began (or the last ClearWarnings), in order.
    std::vector<std::wstring> Warnings() const { return m_warnings.Messages(); }
    // The functions that showed them, in order.
    std::vector<std::string> WarningFunctions() const { return m_warnings.Functions(); }
    void ClearWarnings() { m_warnings.Clear(); }

    WarningRecorder m_warnings;
    AssertRecorder m_asserts;
    kest::OwnerPtr<kest::IDocument> m_document;
    // On m_document's regenerator, from SetUp to TearDown.
    std::optional<RegenRecorder> m_regen;
};

}  // namespace qimtest
