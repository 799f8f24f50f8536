// Element ids run up to 2^63 - 3 in a document file; the regeneration data of
// such an element must hash (and so regenerate) like any other. Under the
// sanitizer build a signed overflow in the hash aborts here.
#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

#include "kest/Regeneration.h"

namespace {

TEST(RegenDataIdHash, IdsAtTheEdgesOfTheirRangeAreKeptApart) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    const kest::RegenDataId ids[] = {
        {kMax - 2, 0, -1},  {kMax - 2, 1, -1},      {kMax, kMax, kMax},
        {kMin, kMin, kMin}, {9223372036854, 7, -1}, {1, 0, -1},
    };
    std::unordered_set<kest::RegenDataId> set(std::begin(ids), std::end(ids));
    EXPECT_EQ(set.size(), std::size(ids));
    for (const kest::RegenDataId& id : ids) EXPECT_EQ(set.count(id), 1u);
}

}  // namespace
