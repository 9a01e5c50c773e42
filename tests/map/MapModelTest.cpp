#include "MapTestSupport.h"

#include "map/Map.h"
#include "map/overrides/Overrides.h"
#include "placement/BuildingPlacement.h"
#include "shell/FrameCounter.h"

#include <BWAPI/Player.h>
#include <gtest/gtest.h>

#include <climits>

namespace
{
    host::MapData oneRoom(BWAPI::TilePosition mineral = {10, 10})
    {
        host::MapBuilder b(40, 30);
        b.room(0, 0, 40, 30).mineral(mineral).mineral({0, 0}).startLocation({30, 20});
        return b.build();
    }
}

// A map of one open area has no chokes at all.
TEST(MapModel, OneAreaMap)
{
    MapTest::GameFixture fixture(oneRoom(), 1);
    fixture.initializeMap();
    EXPECT_TRUE(Map::chokes.empty());
    EXPECT_EQ(Map::minChokeWidth, INT_MAX);
    EXPECT_EQ(Map::chokeNear(100, 100), nullptr);

    // Mineral ring of the field at (10, 10), and of the one at (0, 0) what lies on the map.
    std::vector<BWAPI::TilePosition> marked;
    for (int y = 0; y < Map::height; ++y)
        for (int x = 0; x < Map::width; ++x)
            if (Map::tileSet(Map::mineralBorderTiles, x, y)) marked.push_back({x, y});
    const std::vector<BWAPI::TilePosition> expected = {{0, 1}, {1, 1}, {2, 0}, {2, 1}, {9, 9}, {9, 10}, {9, 11}, {10, 9},
                                                       {10, 11}, {11, 9}, {11, 11}, {12, 9}, {12, 10}, {12, 11}};
    std::sort(marked.begin(), marked.end());
    EXPECT_EQ(marked, expected);

    // Points off the map have no base and read no grid.
    EXPECT_EQ(Map::baseNear(-8, 100), nullptr);
    EXPECT_EQ(Map::baseNear(32000, 32000), nullptr);
    EXPECT_FALSE(Map::tileSet(Map::unreachableTiles, 1000, 1000));
}

// Rows of the upper half are stamped on even frames, the lower half on odd ones.
TEST(MapModel, LastSeenStampsAlternateHalves)
{
    MapTest::GameFixture fixture(oneRoom(), 1);
    fixture.initializeMap();
    fixture.host().unrevealAll(0);
    const int upper = Map::tileIndex(5, 2), lower = Map::tileIndex(5, 25);
    fixture.advance();   // frame 1
    fixture.advance();   // frame 2
    fixture.advance();   // frame 3
    fixture.advance();   // frame 4
    const int upperBefore = Map::lastSeenFrame[size_t(upper)], lowerBefore = Map::lastSeenFrame[size_t(lower)];
    fixture.host().revealTile(0, {5, 2});
    fixture.host().revealTile(0, {5, 25});
    fixture.advance();   // frame 5, odd: lower half
    EXPECT_EQ(Map::lastSeenFrame[size_t(lower)], 5);
    EXPECT_EQ(Map::lastSeenFrame[size_t(upper)], upperBefore);
    fixture.advance();   // frame 6, even: upper half
    EXPECT_EQ(Map::lastSeenFrame[size_t(upper)], 6);
    EXPECT_EQ(Map::lastSeenFrame[size_t(lower)], 5);
    (void)lowerBefore;
}

// On a two-start Alchemist map the closing update at frame 0 finds the enemy main by elimination;
// the main-choke change that follows must not reach building placement before it has started.
TEST(MapModel, EnemyMainFoundAtStartDoesNotReachPlacement)
{
    MapTest::GameFixture fixture(MapTest::alchemistTwoMains().build(), 2, 0);
    fixture.host().revealAll(0);
    BuildingPlacement::dirty = false;
    fixture.initializeMap();
    ASSERT_NE(dynamic_cast<Alchemist *>(Map::mapSpecificOverride.get()), nullptr);
    ASSERT_EQ(Map::startLocations.size(), 2u);
    EXPECT_NE(Map::getPlayerBases(fixture.view().enemy()).main, nullptr);
    // The override re-derived our main choke along the path between the mains...
    ASSERT_NE(Map::getPlayerBases(fixture.view().self()).mainChoke, nullptr);
    EXPECT_TRUE(Map::getPlayerBases(fixture.view().self()).mainChoke->ramp);
    // ...without calling into building placement, which starts after the map model.
    EXPECT_FALSE(BuildingPlacement::dirty);
    // Later changes of our main choke do reach building placement.
    Map::setMyMainChoke(Map::getPlayerBases(fixture.view().self()).mainChoke);
    EXPECT_TRUE(BuildingPlacement::dirty);
}

// A host may report any amount for a field: a base's resources left saturate instead of overflowing.
TEST(MapModel, AbsurdResourceAmountsSaturateTheBaseSums)
{
    host::MapBuilder b(40, 30);
    b.room(0, 0, 40, 30).startLocation({20, 12}).base({20, 12}, host::MapBuilder::Side::Left, host::MapBuilder::Side::Top, 8, INT_MAX, INT_MAX);
    MapTest::GameFixture fixture(b.build(), 1);
    fixture.initializeMap();
    const auto start = std::find_if(Map::bases.begin(), Map::bases.end(), [](const Base *base) { return base->depotTile == BWAPI::TilePosition(20, 12); });
    ASSERT_NE(start, Map::bases.end());
    EXPECT_EQ((*start)->minerals.size(), 8u);
    EXPECT_EQ((*start)->mineralsLeft, INT_MAX);
    EXPECT_EQ((*start)->gasLeft, INT_MAX);
}
