/*
 * Checks that the module follows the CloseViewPortAutoSize switch in the host's list of debug
 * modes, and that the switch can be withdrawn and listed again. Both tests work on the one shared
 * list: the first needs the switch to be listed and off at its start, and both leave it that way.
 */
#include <gtest/gtest.h>

#include "QimDrawingLayoutDebugMode.h"
#include "kest/DebugMode.h"

namespace {

// The module reads the state the developer sets in the host's list.
TEST(CloseViewPortAutoSize, FollowsTheHostsSwitch) {
    kest::DebugModes* modes = kest::DebugModes::Get();
    ASSERT_NE(modes->Find(L"CloseViewPortAutoSize"), nullptr);
    EXPECT_FALSE(qim::IsCloseViewPortAutoSizeOn());
    EXPECT_TRUE(modes->SetOn(L"CloseViewPortAutoSize", true));
    EXPECT_TRUE(qim::IsCloseViewPortAutoSizeOn());
    modes->SetOn(L"CloseViewPortAutoSize", false);
    EXPECT_FALSE(qim::IsCloseViewPortAutoSizeOn());
}

TEST(CloseViewPortAutoSize, DestroyingWithdrawsItAndCreatingAgainListsItOnce) {
    kest::DebugModes* modes = kest::DebugModes::Get();
    // Turned on first, so the later "off" answers show that the state does not survive
    // destruction.
    modes->SetOn(L"CloseViewPortAutoSize", true);
    qim::DestroyCloseViewPortAutoSizeDebugMode();
    EXPECT_EQ(modes->Find(L"CloseViewPortAutoSize"), nullptr);
    EXPECT_FALSE(qim::IsCloseViewPortAutoSizeOn());

    const size_t before = modes->GetAll().size();
    qim::CreateCloseViewPortAutoSizeDebugMode();
    // The repeated call must add no second entry: the list grows by one in total.
    qim::CreateCloseViewPortAutoSizeDebugMode();
    EXPECT_EQ(modes->GetAll().size(), before + 1);
    EXPECT_FALSE(qim::IsCloseViewPortAutoSizeOn());
}

}  // namespace
