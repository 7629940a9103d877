// The short busy wait before a connection's thread blocks: when a wait may be busy, and how the process's
// slots bound the threads that wait so.
#include <gtest/gtest.h>

#include <string>

#include "brief_wait.h"

using qxs::rpc::detail::BriefWait;
using qxs::rpc::detail::SpinSlots;

namespace {

// Runs waits until every outcome is used: a busy wait ('b') ends with the next outcome ('y': the bytes
// came, 'n': they did not); a wait that blocks at once is '-'.
std::string pattern(BriefWait &wait, const std::string &outcomes) {
    std::string seen;
    for (const char outcome : outcomes) {
        while (!wait.begin()) seen += '-';
        seen += 'b';
        wait.end(outcome == 'y');
    }
    return seen;
}

}  // namespace

TEST(RpcBriefWait, FailuresSkipTwiceAsManyWaitsEachTimeAndASuccessEndsTheSkipping) {
    struct Case {
        const char *name;
        std::string outcomes;
        std::string expected;
    };
    const Case cases[] = {
        {"every wait succeeds", "yyyy", "bbbb"},
        {"one, two, four, eight skipped", "nnnny", "b-b--b----b--------b"},
        {"a success ends the skipping", "nnyyn", "b-b--bbb"},
        {"a failure after a success skips one again", "nnnynny", "b-b--b----bb-b--b"},
    };
    for (const Case &c : cases) {
        SpinSlots shared(1);
        BriefWait wait(shared);
        EXPECT_EQ(pattern(wait, c.outcomes), c.expected) << c.name;
    }
}

TEST(RpcBriefWait, TheSkippingStopsGrowingAtItsMaximum) {
    SpinSlots shared(1);
    BriefWait wait(shared);
    std::string outcomes(12, 'n');
    outcomes += 'y';
    const std::string seen = pattern(wait, outcomes);
    // The gaps between busy waits: 1, 2, 4 … up to the maximum, then the maximum again.
    std::string expected;
    unsigned skip = 1;
    for (int i = 0; i < 12; ++i) {
        expected += 'b';
        expected += std::string(skip, '-');
        skip = std::min(skip * 2, BriefWait::kMaxSkip);
    }
    expected += 'b';
    EXPECT_EQ(seen, expected);
}

TEST(RpcBriefWait, OnlyThreadsHoldingASlotWaitBusily) {
    SpinSlots shared(2);
    BriefWait first(shared), second(shared), third(shared);
    EXPECT_TRUE(first.begin());
    EXPECT_TRUE(second.begin());
    EXPECT_FALSE(third.begin());  // both slots held: it blocks at once, and that is no failure of its own
    first.end(true);
    EXPECT_TRUE(third.begin());
    second.end(false);
    third.end(true);
    EXPECT_TRUE(third.begin());
    third.end(true);
    EXPECT_FALSE(second.begin());  // skipping after its failure, though slots are free
    EXPECT_TRUE(second.begin());
    second.end(true);
}

TEST(RpcBriefWait, ASpinEndsOnTheFirstYesOrWhenTheBudgetIsSpent) {
    SpinSlots shared(1);
    BriefWait wait(shared);
    int asked = 0;
    EXPECT_TRUE(wait.spin([&] { return ++asked == 3; }));
    EXPECT_EQ(asked, 3);
    asked = 0;
    EXPECT_FALSE(wait.spin([&] {
        ++asked;
        return false;
    }));
    EXPECT_GT(asked, 0);
    // After that failure the next wait blocks at once without asking.
    asked = 0;
    EXPECT_FALSE(wait.spin([&] { return ++asked > 0; }));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(shared.take());  // every spin gave its slot back
}
