/*
 * Checks the bucketed nearest-enemy search against a plain loop over the same units. Each test
 * fills a vector of units, builds a grid for one layer, ground or air, and calls nearest, which
 * improves a unit and distance handed in by the caller. The random test runs the loop and the grid
 * from the same starting pick and wants identical results; the table test pins single ties by
 * hand. The grid is built once and searched afterwards with the vector passed in again, so the
 * vector must keep its size and order between the two calls.
 */
#include "combat/CombatSimTargetGrid.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace
{
    // Starting distance when there is no target. It exceeds what the tests can produce: with a
    // spread of 4000 an axis differs by at most 8600, so the square sum stays below 148 million.
    constexpr long long noDistance = 2147483647;

    SimUnit enemyAt(int x, int y, bool flying = false)
    {
        SimUnit e;
        e.x = x;
        e.y = y;
        e.flying = flying;
        e.health = 256;
        return e;
    }

    struct Pick
    {
        SimUnit *unit;
        long long distance;
    };

    // The plain scan in index order the buckets stand in for.
    Pick scanInOrder(int x, int y, bool flying, long long minRangeSquared, const SimUnit *skip,
                     std::vector<SimUnit> &others, Pick start)
    {
        for (SimUnit &e : others)
        {
            // The unit to skip is compared by address, so it must point into this same vector.
            if (e.health <= 0 || e.untargetable || &e == skip || e.flying != flying) continue;
            const long long dx = e.x - x, dy = e.y - y;
            const long long d = dx * dx + dy * dy;
            // The strict comparison settles ties: the lowest index wins among equals, and a
            // starting pick is replaced only by something nearer. A unit exactly at the minimum
            // range still qualifies.
            if (d < start.distance && d >= minRangeSquared) start = {&e, d};
        }
        return start;
    }

    Pick searchGrid(const CombatSimTargetGrid &grid, int x, int y, long long minRangeSquared, const SimUnit *skip,
                    std::vector<SimUnit> &others, Pick start)
    {
        // The pick arrives by value, so nearest updates this copy in place and the caller's start
        // stays usable for the other search.
        grid.nearest(x, y, minRangeSquared, skip, others, start.unit, start.distance);
        return start;
    }

    // Random sides from a tight knot to a whole map, with dead, untargetable and flying units,
    // searched from inside, beside and far outside the grid, with and without a current target,
    // some units dying after the buckets were filled.
    TEST(CombatSimTargetGridTest, PicksWhatTheScanInIndexOrderPicks)
    {
        // The fixed seed repeats the same engine sequence on every run, so a failing layout can be
        // reproduced.
        std::mt19937 random(12345);
        const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        for (const int spread : {20, 200, 700, 4000})
            for (int layout = 0; layout < 60; ++layout)
            {
                std::vector<SimUnit> others;
                const int count = uniform(1, 70);
                // Positions on a coarse lattice now and then, so that equal distances occur.
                const int step = layout % 3 == 0 ? 16 : 1;
                for (int i = 0; i < count; ++i)
                {
                    // Integer division rounds the offset down to a multiple of step: with step 16
                    // an offset of 37 becomes 32.
                    SimUnit e = enemyAt(1000 + uniform(0, spread) / step * step, 800 + uniform(0, spread) / step * step,
                                        uniform(0, 5) == 0);
                    if (uniform(0, 9) == 0) e.health = 0;
                    if (uniform(0, 12) == 0) e.untargetable = true;
                    others.push_back(e);
                }
                for (const bool flying : {false, true})
                {
                    CombatSimTargetGrid grid;
                    grid.build(others, flying);
                    // These units are already in the buckets when they die, so the search has to
                    // look at health again instead of relying on what build saw. The deaths stay
                    // in the vector for the flying pass, whose grid is built after them.
                    for (std::size_t i = 0; i < others.size(); ++i)
                        if (uniform(0, 7) == 0) others[i].health = 0;
                    for (int query = 0; query < 25; ++query)
                    {
                        // Offsets run from 600 below minus one spread to 600 beyond two spreads,
                        // so for spread 20 the searcher stands between 380 and 1640. Negative
                        // offsets are rounded toward zero, still to multiples of step, which keeps
                        // searcher and units on one lattice.
                        const int x = 1000 + uniform(-spread - 600, 2 * spread + 600) / step * step;
                        const int y = 800 + uniform(-spread - 600, 2 * spread + 600) / step * step;
                        const long long minRangeSquared = uniform(0, 2) == 0 ? 64 * 64 : 0;
                        // The target is drawn from all units, so it may be dead, untargetable or
                        // on the other layer. It still counts as the starting pick, and both
                        // searches skip it as a candidate.
                        SimUnit *target = uniform(0, 1) ? &others[std::size_t(uniform(0, count - 1))] : nullptr;
                        Pick start{target, noDistance};
                        if (target)
                        {
                            const long long dx = target->x - x, dy = target->y - y;
                            start.distance = dx * dx + dy * dy;
                        }
                        const Pick expected = scanInOrder(x, y, flying, minRangeSquared, target, others, start);
                        const Pick found = searchGrid(grid, x, y, minRangeSquared, target, others, start);
                        // Comparing addresses, not just distances, is what catches a tie resolved
                        // toward the wrong index.
                        ASSERT_EQ(found.unit, expected.unit) << "spread " << spread << " layout " << layout << " query " << query;
                        ASSERT_EQ(found.distance, expected.distance);
                    }
                }
            }
    }

    struct TieCase
    {
        std::string name;
        std::vector<std::pair<int, int>> enemies; // positions by index
        int searcherX;
        int searcherY;
        int target;                // index of the current target, -1 for none
        long long minRangeSquared;
        int diesAfterBuild;        // index of an enemy killed once the buckets are filled, -1 for none
        int expected;              // index of the pick, -1 for none
    };

    class CombatSimTargetGridTieTest : public ::testing::TestWithParam<TieCase>
    {
    };

    // In CurrentTargetKeepsATie both enemies are 300 away, 90000 squared, so index 0 is not
    // strictly nearer and the target stays. In InsideMinimumRangeIsPassed the first enemy's 900 is
    // under 4096, and 40000 then beats 250000.
    TEST_P(CombatSimTargetGridTieTest, PicksLikeTheScan)
    {
        const TieCase &c = GetParam();
        std::vector<SimUnit> others;
        for (const auto &[x, y] : c.enemies) others.push_back(enemyAt(x, y));
        CombatSimTargetGrid grid;
        grid.build(others, false);
        if (c.diesAfterBuild >= 0) others[std::size_t(c.diesAfterBuild)].health = 0;
        SimUnit *target = c.target >= 0 ? &others[std::size_t(c.target)] : nullptr;
        Pick start{target, noDistance};
        if (target)
        {
            const long long dx = target->x - c.searcherX, dy = target->y - c.searcherY;
            start.distance = dx * dx + dy * dy;
        }
        const Pick found = searchGrid(grid, c.searcherX, c.searcherY, c.minRangeSquared, target, others, start);
        // An expected index of -1 means the starting pick comes back unchanged: the target if
        // there was one, otherwise null.
        SimUnit *expected = c.expected >= 0 ? &others[std::size_t(c.expected)] : target;
        EXPECT_EQ(found.unit, expected);
    }

    // Enemies far apart land in different buckets; the later index sits in the bucket searched first.
    INSTANTIATE_TEST_SUITE_P(
        Ties, CombatSimTargetGridTieTest,
        ::testing::Values(
            TieCase{"EqualDistanceLowerIndexInALaterRow", {{1000, 1400}, {1400, 1000}}, 1000, 1000, -1, 0, -1, 0},
            TieCase{"EqualDistanceLowerIndexInALaterRing", {{1300, 1000}, {700, 1000}}, 1000, 1000, -1, 0, -1, 0},
            TieCase{"CurrentTargetKeepsATie", {{700, 1000}, {1300, 1000}}, 1000, 1000, 1, 0, -1, -1},
            TieCase{"NearerThanTheTargetReplacesIt", {{1300, 1000}, {1100, 1000}}, 1000, 1000, 0, 0, -1, 1},
            TieCase{"InsideMinimumRangeIsPassed", {{1030, 1000}, {1200, 1000}, {1500, 1000}}, 1000, 1000, -1, 64 * 64, -1, 1},
            TieCase{"KilledAfterTheBucketsWereFilled", {{1050, 1000}, {1200, 1000}}, 1000, 1000, -1, 0, 0, 1},
            TieCase{"OnlyTheDeadLeavesNone", {{1050, 1000}}, 1000, 1000, -1, 0, 0, -1},
            TieCase{"SearcherFarOutsideTheGrid", {{3000, 3000}, {3100, 3000}, {3000, 3100}}, 100, 100, -1, 0, -1, 0}),
        [](const auto &info) { return info.param.name; });

    TEST(CombatSimTargetGridTest, LeavesThePickWithoutUnitsOfTheLayer)
    {
        std::vector<SimUnit> others{enemyAt(100, 100, true)};
        others.push_back(enemyAt(120, 100));
        others.back().untargetable = true;
        CombatSimTargetGrid grid;
        // One unit flies and the other is untargetable, so a ground build keeps neither, and the
        // search must leave both of the caller's values as they were.
        grid.build(others, false);
        EXPECT_TRUE(grid.empty());
        SimUnit *pick = nullptr;
        long long best = noDistance;
        grid.nearest(100, 100, 0, nullptr, others, pick, best);
        EXPECT_EQ(pick, nullptr);
        EXPECT_EQ(best, noDistance);
    }
}
