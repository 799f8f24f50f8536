// The host's inspection paths keep nothing themselves: warnings, assertions,
// regeneration reads and marks and change notifications go to the observers
// installed at the time, and nowhere else.
#include <gtest/gtest.h>
#include <malloc.h>

#include <string>

#include "Recorders.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/NdbDataChangeUtils.h"
#include "kest/Regeneration.h"

namespace {

using Phase = kest::NdbDataChangeUtils::Phase;

// A text this long does not fit into the string's own buffer, so a copy kept anywhere would show
// up as heap memory in BytesInUse.
const std::wstring kMessage = L"a warning long enough to need memory of its own";
// The read and the mark use different ids, so an event reported to the wrong list of the recorder
// would be noticed.
const kest::RegenDataId kRead{1, 2, -1};
const kest::RegenDataId kMark{3, 4, -1};

// One of each event the observers are told of.
void ShowOneOfEach(kest::IDocument* document) {
    // The message, function name and line given here are the values the tests look for later, so
    // change them together.
    kest::DebugMessageMgr::GetDebugMessageMgr()->ShowDebugWarn("f.cpp", 7, "qim::F", kMessage, L"tag", L"date");
    kest::DumpAssertToLog("x > 0", "f.cpp", 8, "qim::F");
    document->GetRegenerator()->ValidateDataUse(kRead, false);
    document->GetRegenerator()->MarkRegenDataId(kMark);
    kest::NdbDataChangeUtils::ValidatePropertyChange(nullptr);
}

// The bytes currently handed out by malloc, as glibc counts them. This is a figure for the whole
// process, so the code between two readings must not keep memory of its own.
size_t BytesInUse() { return mallinfo2().uordblks; }

TEST(Observers, WithoutAnObserverNothingIsKept) {
    kest::OwnerPtr<kest::IDocument> document = kest::IDocument::Create(L"long run");
    // The first rounds may set up what the host keeps of one pending mark.
    for (int i = 0; i < 10; ++i) ShowOneOfEach(document.get());
    // The reading comes after the warm-up rounds, so memory set up once is not mistaken for a
    // leak.
    const size_t before = BytesInUse();
    // With this many rounds even a small record kept for each event would add up. The comparison
    // is exact, so a single block left over fails too.
    for (int i = 0; i < 10000; ++i) ShowOneOfEach(document.get());
    EXPECT_EQ(BytesInUse(), before);

    // Recorders installed now see only what comes after.
    qimtest::WarningRecorder warnings;
    qimtest::AssertRecorder asserts;
    // This recorder is tied to one document's regenerator. The other three take no document.
    qimtest::RegenRecorder regen(document.get());
    qimtest::ChangeRecorder changes;
    ShowOneOfEach(document.get());
    // Had any of the earlier 10010 rounds been stored and replayed on installation, there would be
    // more than one entry here. ASSERT stops the test before entry 0 of an empty list is read.
    ASSERT_EQ(warnings.All().size(), 1u);
    EXPECT_EQ(warnings.All()[0].Message, kMessage);
    EXPECT_EQ(warnings.All()[0].Function, "qim::F");
    EXPECT_EQ(warnings.All()[0].Line, 7);
    ASSERT_EQ(asserts.All().size(), 1u);
    EXPECT_EQ(asserts.All()[0].Text, "x > 0");
    EXPECT_TRUE(asserts.All()[0].Logged);
    EXPECT_EQ(regen.ValidatedIds(), (std::vector<kest::RegenDataId>{kRead}));
    EXPECT_EQ(regen.MarkedIds(), (std::vector<kest::RegenDataId>{kMark}));
    EXPECT_EQ(changes.Phases(), (std::vector<Phase>{Phase::Validate}));
}

// Two sets of recorders are nested. The inner set is removed at the end of the block, the outer
// one must go on hearing everything.
TEST(Observers, EachInstalledObserverIsToldUntilItIsRemoved) {
    kest::OwnerPtr<kest::IDocument> document = kest::IDocument::Create(L"a");
    kest::OwnerPtr<kest::IDocument> other = kest::IDocument::Create(L"b");
    qimtest::WarningRecorder outerWarnings;
    qimtest::ChangeRecorder outerChanges;
    qimtest::RegenRecorder outerRegen(document.get());
    {
        qimtest::WarningRecorder innerWarnings;
        qimtest::ChangeRecorder innerChanges;
        // Watches the second document, which takes no part in the events below, so its lists have
        // to stay empty.
        qimtest::RegenRecorder otherRegen(other.get());
        ShowOneOfEach(document.get());
        EXPECT_EQ(innerWarnings.All().size(), 1u);
        EXPECT_EQ(innerChanges.Events().size(), 1u);
        // A regenerator tells only its own observers.
        EXPECT_TRUE(otherRegen.MarkedIds().empty());
        EXPECT_TRUE(otherRegen.ValidatedIds().empty());
        // Installing twice tells once.
        kest::DebugMessageMgr::GetDebugMessageMgr()->AddObserver(&innerWarnings);
        kest::DebugMessageMgr::GetDebugMessageMgr()->ShowDebugWarn("f.cpp", 9, "qim::G", L"again", L"", L"");
        // The recorder was already installed when it was added again. Had it been entered twice,
        // the second message would appear twice in this list.
        EXPECT_EQ(innerWarnings.Messages(), (std::vector<std::wstring>{kMessage, L"again"}));
    }
    ShowOneOfEach(document.get());
    // The outer recorder hears the round inside the block, the extra warning and the round after
    // it. The extra call was a warning only, so changes and marks count two.
    EXPECT_EQ(outerWarnings.Messages(), (std::vector<std::wstring>{kMessage, L"again", kMessage}));
    EXPECT_EQ(outerChanges.Events().size(), 2u);
    EXPECT_EQ(outerRegen.MarkedIds(), (std::vector<kest::RegenDataId>{kMark, kMark}));
}

TEST(Observers, EchoPrintsEachWarningWithoutKeepingIt) {
    kest::DebugMessageMgr* manager = kest::DebugMessageMgr::GetDebugMessageMgr();
    manager->SetEcho(true);
    // The capture must be running before the warning is shown, since the echo goes straight to the
    // error stream.
    testing::internal::CaptureStderr();
    manager->ShowDebugWarn("f.cpp", 12, "qim::F", L"视口为空", L"", L"");
    const std::string printed = testing::internal::GetCapturedStderr();
    // The manager is shared by the whole process, so an echo left on would print the warnings of
    // later tests.
    manager->SetEcho(false);
    EXPECT_EQ(printed, "warning: 视口为空 (qim::F, f.cpp:12)\n");
}

}  // namespace
