/*
 * Checks that the walkability grids, which are updated in place as tiles are blocked and freed,
 * stay equal to a plain recomputation. The tests change tiles through setWalkable or the unit
 * events, then expectMatchesRecomputation rebuilds run lengths, passage widths, clearance and wall
 * repulsion from the walkable bits and compares all four. The walkable bits are the reference's
 * input, so a wrong bit goes unnoticed there; the isWalkable checks cover that. The grids are
 * global, so initializeMap must run before anything reads them.
 */
#include "MapTestSupport.h"

#include "map/Map.h"
#include "map/Walkability.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
    // Every derived grid computed from scratch from the walkable bits.
    struct Reference
    {
        // Indexed by x + y * width like the grids they are compared with; the inner index is the
        // direction.
        std::vector<std::array<uint16_t, 8>> runs;
        std::vector<uint16_t> passage, clearance;
        std::vector<Walkability::Vector> repulsion;
    };

    Reference recompute()
    {
        const int w = Map::width, h = Map::height;
        // Off-map tiles count as blocked, which ends the runs at the edge and makes the border
        // repel like a wall. The bounds are tested first so that the index is valid.
        auto walk = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && Walkability::walkable[size_t(x + y * w)]; };
        // The order of directions must match that of Walkability::runLengths, as the arrays are
        // compared whole. Opposite directions are 0 and 1, 2 and 3, 4 and 7, 5 and 6.
        const int sx[8] = {0, 0, 1, -1, 1, -1, 1, -1}, sy[8] = {1, -1, 0, 0, 1, 1, -1, -1};
        Reference r;
        r.runs.assign(size_t(w * h), {});
        r.passage.assign(size_t(w * h), 0);
        r.clearance.assign(size_t(w * h), 0);
        r.repulsion.assign(size_t(w * h), {});
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                auto &runs = r.runs[size_t(x + y * w)];
                for (int d = 0; d < 8; ++d)
                {
                    // A blocked tile keeps 0, and a walkable one counts itself, so its runs are at
                    // least 1.
                    int n = 0;
                    while (walk(x - n * sx[d], y - n * sy[d])) ++n;
                    runs[size_t(d)] = uint16_t(n);
                }
                // The narrowest of the four axes. Both runs of an axis include the tile itself, so
                // the result is one more than the tiles across.
                r.passage[size_t(x + y * w)] =
                    uint16_t(std::min({runs[0] + runs[1], runs[2] + runs[3], runs[5] + runs[6], runs[4] + runs[7]}));
                // Clearance is capped at 20, however open the surroundings are.
                int least = 20;
                for (auto v : runs) least = std::min<int>(least, v);
                r.clearance[size_t(x + y * w)] = uint16_t(least);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if ((dx || dy) && !walk(x + dx, y + dy))
                        {
                            // A diagonal push of 10 on each axis is about 14 long, as strong as a
                            // straight one.
                            const int push = dx && dy ? 10 : 14;
                            r.repulsion[size_t(x + y * w)].x -= push * dx;
                            r.repulsion[size_t(x + y * w)].y -= push * dy;
                        }
            }
        return r;
    }

    void expectMatchesRecomputation()
    {
        // A failed ASSERT leaves only this helper, so the calling test runs on.
        const Reference r = recompute();
        ASSERT_EQ(Walkability::runLengths, r.runs);
        ASSERT_EQ(Walkability::passageWidth, r.passage);
        ASSERT_EQ(Walkability::clearance, r.clearance);
        ASSERT_EQ(Walkability::wallRepulsion, r.repulsion);
    }

    host::MapData openMap()
    {
        host::MapBuilder b(40, 30);
        // The two blocks are walls one tile thick, one upright and one level, so that runs end
        // inside the map as well as at its edges.
        b.room(0, 0, 40, 30).block(10, 10, 1, 12).block(20, 5, 6, 1).startLocation({30, 20});
        return b.build();
    }
}

TEST(Walkability, InitialGridsMatchRecomputation)
{
    MapTest::GameFixture fixture(openMap(), 1);
    fixture.initializeMap();
    expectMatchesRecomputation();
    // Our start depot is occupied; a corner tile is pushed diagonally inward.
    EXPECT_FALSE(Walkability::isWalkable(31, 21));
    // At the corner five neighbours are off the map: x gets 14 + 10 + 10 - 10 = 24, and y the
    // same. On the top edge the sideways pushes cancel, leaving 10 + 14 + 10 = 34 downward.
    EXPECT_EQ(Walkability::wallRepulsion[0], (Walkability::Vector{24, 24}));
    EXPECT_EQ(Walkability::wallRepulsion[5], (Walkability::Vector{0, 34}));
    // The shortest run goes right, over columns 35 to 39.
    EXPECT_EQ(Walkability::clearance[size_t(Map::tileIndex(35, 5))], 5);
    EXPECT_FALSE(Walkability::isWalkable(-1, 0));
    EXPECT_FALSE(Walkability::isWalkable(40, 0));
}

// Random buildings appearing and vanishing keep every grid equal to a full recomputation.
TEST(Walkability, IncrementalUpdatesMatchRecomputation)
{
    MapTest::GameFixture fixture(openMap(), 1);
    fixture.initializeMap();
    std::mt19937 random(5);
    // Starting at -2 and reaching 40 lets rectangles hang over the edges or miss the map
    // altogether, which setWalkable has to clip.
    std::uniform_int_distribution<int> coordinate(-2, 40), size(1, 4), coin(0, 1);
    for (int i = 0; i < 300; ++i)
    {
        const bool free = coin(random) == 1;
        Walkability::setWalkable(free, coordinate(random), coordinate(random), size(random), size(random));
        if (i % 25 == 0) expectMatchesRecomputation();
    }
    // The last check in the loop is at step 275, so this one covers the 24 steps after it.
    expectMatchesRecomputation();
}

TEST(Walkability, OccupyingTwiceChangesNothing)
{
    MapTest::GameFixture fixture(openMap(), 1);
    fixture.initializeMap();
    // The result says whether any tile changed.
    EXPECT_TRUE(Walkability::setWalkable(false, 3, 3, 2, 2));
    const auto runs = Walkability::runLengths;
    EXPECT_FALSE(Walkability::setWalkable(false, 3, 3, 2, 2));
    EXPECT_EQ(Walkability::runLengths, runs);
    EXPECT_FALSE(Walkability::setWalkable(true, 100, 100, 2, 2));   // off the map
}

TEST(Walkability, OneTileCorridor)
{
    host::MapBuilder b(30, 11);
    b.room(1, 1, 8, 9).room(21, 1, 8, 9).corridor({9, 5}, {20, 5}, 1).startLocation({2, 2});
    MapTest::GameFixture fixture(b.build(), 1);
    fixture.initializeMap();
    const size_t c = size_t(Map::tileIndex(15, 5));
    // Up and down each give a run of 1, the tile itself, so a single-tile corridor has width 2.
    EXPECT_EQ(Walkability::passageWidth[c], 2);
    EXPECT_EQ(Walkability::clearance[c], 1);
}

// A neutral egg blocks the tiles under its pixel box; its death frees exactly those tiles, even
// where the box differs from the type's tile size at its current tile.
TEST(Walkability, NeutralEggFreesWhatItBlocked)
{
    host::MapBuilder b(40, 30);
    b.room(0, 0, 40, 30).startLocation({30, 20});
    // An egg whose box straddles a tile line: (position - extents) spans two tiles across.
    b.neutral(BWAPI::UnitTypes::Zerg_Egg, {10, 10}, 1, 1);
    MapTest::GameFixture fixture(b.build(), 1);
    fixture.initializeMap();
    host::HostUnit *egg = nullptr;
    for (auto &u : const_cast<std::deque<host::HostUnit> &>(fixture.host().units()))
        if (u.type == BWAPI::UnitTypes::Zerg_Egg) egg = &u;
    ASSERT_NE(egg, nullptr);
    const BWAPI::Unit view = fixture.host().unitView(0, *egg);
    ASSERT_FALSE(Walkability::isWalkable(10, 10));
    fixture.host().killUnit(*egg);
    fixture.host().refresh();
    Walkability::onUnitDestroy(view);
    EXPECT_TRUE(Walkability::isWalkable(10, 10));
    EXPECT_TRUE(Walkability::isWalkable(11, 10));
    EXPECT_TRUE(Walkability::isWalkable(10, 11));
    expectMatchesRecomputation();
}

// Mineral fields that appear after the first frame block their tiles; at frame 0 the start-up
// sweep has already taken them.
TEST(Walkability, MineralDiscoveredAfterStart)
{
    MapTest::GameFixture fixture(openMap(), 1);
    fixture.host().revealAll(0);
    fixture.initializeMap();
    auto &field = fixture.host().createUnit(fixture.host().neutralPlayer(), BWAPI::UnitTypes::Resource_Mineral_Field, {5 * 32 + 32, 5 * 32 + 16});
    fixture.host().refresh();
    const BWAPI::Unit view = fixture.host().unitView(0, field);
    // The field was created after the start-up sweep, so its tiles are still free; at frame 0 this
    // call must leave them so.
    Walkability::onUnitDiscover(view);
    EXPECT_TRUE(Walkability::isWalkable(5, 5));
    fixture.advance();
    Walkability::onUnitDiscover(view);
    // The field is two tiles wide and one high, centred on the line between columns 5 and 6, so
    // column 7 stays free.
    EXPECT_FALSE(Walkability::isWalkable(5, 5));
    EXPECT_FALSE(Walkability::isWalkable(6, 5));
    EXPECT_TRUE(Walkability::isWalkable(7, 5));
    expectMatchesRecomputation();
}
