// The producer's incomes through the process-wide tables of whole gains, against the plain
// entry-by-entry loop they stand for.
#include "economy/Producer.h"
#include "economy/TimelineUpdates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
    std::vector<int> plainIncome(std::vector<int> timeline, int from, double rate)
    {
        for (int i = std::max(0, from); i < int(timeline.size()); ++i) timeline[i] += int((i - from + 1) * rate);
        return timeline;
    }

    std::vector<int> rising(int length)
    {
        std::vector<int> timeline(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i) timeline[i] = 50 + 3 * i;
        return timeline;
    }
}

// The cases run in an order that makes a table grow: a short timeline first, then longer ones
// and incomes begun before the timeline, a rate seen before, a rate whose table is new.
TEST(TimelineUpdates, AnIncomeAddsTheSameWholeGainsAsThePlainLoop)
{
    struct Case
    {
        int length;
        int from;
        double rate;
    };
    const Case cases[] = {
        {20, 3, 0.0472},    {4500, 0, 0.0472},  {4500, -300, 0.0472}, {5000, 17, 0.0472}, {37, 36, 0.0472},
        {37, 37, 0.0472},   {37, 90, 0.0472},   {0, 0, 0.0472},       {4500, 1, -0.0472}, {4500, 671, 0.213},
        {4500, 672, -0.213}, {2000, 5, 0.1416}, {6000, -2000, 0.071}, {33, 1, 0.071},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " from " << c.from << " rate " << c.rate);
        std::vector<int> timeline = rising(c.length);
        Producer::addIncome(timeline, c.from, c.rate);
        EXPECT_EQ(timeline, plainIncome(rising(c.length), c.from, c.rate));
    }
}

TEST(TimelineUpdates, TheTableOfARateHoldsItsWholeGainsAfterGrowing)
{
    const double rate = 0.0321; // a rate no producer code uses, so the table starts empty
    EXPECT_EQ(TimelineUpdates::incomeSteps(rate, 10).size(), 10u);
    TimelineUpdates::incomeSteps(0.5, 100); // another rate's table in between
    const std::vector<int> &steps = TimelineUpdates::incomeSteps(rate, 3000);
    ASSERT_GE(steps.size(), 3000u);
    for (int k = 0; k < 3000; ++k) ASSERT_EQ(steps[k], int(k * rate)) << k;
}
