#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostStates.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/NdbDataChangeUtils.h"

namespace qimtest {

// A fresh document, with the host's warning list and assertion journal
// cleared and the host's own factories installed around every test.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The messages shown since the test began, in order.
    static std::vector<std::wstring> Warnings();
    // The functions that showed them, in order.
    static std::vector<std::string> WarningFunctions();

    kest::OwnerPtr<kest::IDocument> m_document;
};

}  // namespace qimtest
