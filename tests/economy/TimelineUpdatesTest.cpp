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

namespace
{
    // Totals that climb by one supply unit a frame from `first`, so that a range crosses the cap
    // (or the entries' range) inside a block; free supply that runs down.
    std::vector<int16_t> climbingTotals(int length, int first)
    {
        std::vector<int16_t> totals(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i) totals[i] = int16_t(first + i);
        return totals;
    }

    std::vector<int16_t> fallingFree(int length)
    {
        std::vector<int16_t> free(static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i) free[i] = int16_t(40 - i);
        return free;
    }
}

// Ranges of whole blocks, of blocks and a remainder, and shorter than a block, with supply added
// and taken away across the cap, also past the entries' range, against the plain loop.
TEST(TimelineUpdates, SupplyChangesMatchThePlainLoopAcrossTheCap)
{
    struct Case
    {
        int length;
        int amount;
        int firstTotal;
    };
    const Case cases[] = {{64, 16, 380},     {37, 16, 380},     {5, 18, 396},     {0, 16, 380},      {70, -16, 380},
                          {41, -18, 390},    {33, 400, 380},    {40, 16, 32740},  {40, -16, -32760}, {40, 40000, 380},
                          {40, -40000, 380}, {40, 33000, -100}, {20, 0, 390}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " amount " << c.amount << " first total " << c.firstTotal);
        std::vector<int16_t> total = climbingTotals(c.length, c.firstTotal);
        std::vector<int16_t> free = fallingFree(c.length);
        std::vector<int16_t> plainTotal = total;
        std::vector<int16_t> plainFree = free;
        for (int i = 0; i < c.length; ++i)
        {
            const int before = plainTotal[i];
            const int after = before + c.amount;
            plainTotal[i] = int16_t(after);
            plainFree[i] = int16_t(plainFree[i] + std::min(after, 400) - std::min(before, 400));
        }
        TimelineUpdates::addSupplyBelowCap(total.data(), free.data(), c.length, c.amount, 400);
        EXPECT_EQ(total, plainTotal);
        EXPECT_EQ(free, plainFree);
    }
}

// Supply taken by a unit over blocks and a remainder, also where the entries wrap at their width.
TEST(TimelineUpdates, SupplyTakenMatchesThePlainLoopAndWrapsAsIt)
{
    const std::pair<int, int> cases[] = {{37, -4}, {64, -24}, {3, 12}, {50, -40000}, {20, 70000}};
    for (const auto &[length, amount] : cases)
    {
        SCOPED_TRACE(testing::Message() << "length " << length << " amount " << amount);
        std::vector<int16_t> entries = fallingFree(length);
        entries.front() = int16_t(-32768);
        std::vector<int16_t> plain = entries;
        for (int16_t &entry : plain) entry = int16_t(entry + amount);
        TimelineUpdates::addToEach(entries.data(), length, amount);
        EXPECT_EQ(entries, plain);
    }
}
