// The model's timelines: updates clipped to the horizon, reads outside it safe, and the walks'
// searches agreeing with a frame-by-frame scan.
#include "strategy/EcoTimeline.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    constexpr int horizon = EcoTimeline::horizon;
}

TEST(EcoTimeline, UpdatesOutsideTheHorizonAreClipped)
{
    EcoTimeline line;
    line.add(-500, 10, -7);
    line.add(horizon - 3, horizon + 400, 5);
    line.add(horizon + 10, horizon + 20, 99);
    line.add(30, 20, 99); // an empty range
    EXPECT_EQ(line.at(0), -7);
    EXPECT_EQ(line.at(9), -7);
    EXPECT_EQ(line.at(10), 0);
    EXPECT_EQ(line.at(30), 0);
    EXPECT_EQ(line.at(horizon - 4), 0);
    EXPECT_EQ(line.at(horizon - 3), 5);
    // A frame past the horizon reads as its last frame, one before the game as nothing at all.
    EXPECT_EQ(line.at(horizon + 1000), 5);
    EXPECT_EQ(line.at(-1), EcoTimeline::beforeGame);
    EXPECT_EQ(line.at(-100000), EcoTimeline::beforeGame);
}

TEST(EcoTimeline, SearchesBelowAThreshold)
{
    EcoTimeline line;
    for (int i = 0; i < horizon; ++i) line.set(i, i % 1000);
    line.finish();
    line.add(5000, 5200, -2000);
    struct Case
    {
        int lo, hi, threshold, last, first;
    } cases[] = {
        {0, 4999, 0, -1, 5000},              // nothing below 0
        {100, 900, 50, 99, 901},             // none in range: lo - 1, hi + 1
        {100, 1100, 50, 1049, 1000},
        {4000, 6000, -100, 5199, 5000},      // the range update
        {-30, 20, 5, 4, 0},                  // starting before the game
        {-30, -5, 5, -5, -4},                // before the game is below anything
        {19990, 25000, 1000, 25000, 19990},  // past the horizon reads the last frame (999)
        {19990, 25000, 995, 19994, 19990},
        {300, 200, 1000, 299, 201},          // an empty range
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(line.lastBelow(c.lo, c.hi, c.threshold), c.last) << c.lo << ".." << c.hi << " < " << c.threshold;
        EXPECT_EQ(line.firstBelow(c.lo, c.hi, c.threshold), c.first) << c.lo << ".." << c.hi << " < " << c.threshold;
    }
}

TEST(EcoTimeline, SearchesMatchAScanAfterManyUpdates)
{
    EcoTimeline line;
    std::vector<int> plain(horizon, 0);
    std::mt19937 random(5);
    for (int round = 0; round < 300; ++round)
    {
        const int from = int(random() % (horizon + 200)) - 100, to = from + int(random() % 3000);
        const int delta = int(random() % 41) - 20;
        line.add(from, to, delta);
        for (int i = std::max(from, 0); i < std::min(to, horizon); ++i) plain[std::size_t(i)] += delta;

        const int lo = int(random() % horizon), hi = lo + int(random() % 4000), threshold = int(random() % 41) - 20;
        int last = lo - 1, first = hi + 1;
        for (int i = std::min(hi, horizon - 1); i >= lo; --i)
            if (plain[std::size_t(i)] < threshold)
            {
                last = i;
                break;
            }
        if (hi >= horizon && plain.back() < threshold) last = hi;
        for (int i = lo; i <= std::min(hi, horizon - 1); ++i)
            if (plain[std::size_t(i)] < threshold)
            {
                first = i;
                break;
            }
        ASSERT_EQ(line.lastBelow(lo, hi, threshold), last) << round;
        ASSERT_EQ(line.firstBelow(lo, hi, threshold), first) << round;
        ASSERT_EQ(line.at(lo), plain[std::size_t(lo)]) << round;
    }
}
