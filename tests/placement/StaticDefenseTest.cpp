/*
 * Builds small synthetic maps and one real map, runs building placement on them, and checks where
 * photon cannons and their pylons end up. A PlacementWorld has planned placement before a test
 * body starts, so tests read the results from BuildingPlacement's globals first and then call a
 * planning step again to see what changes. Synthetic maps pin exact tiles and ordering; the cannon
 * spot fixture swaps in a blank map and tile grid to test a single spot in isolation. The main
 * choke tests move the choke or repaint the tile grid before updating, so their order of steps
 * matters. Tile positions name the top-left tile of a footprint, while distances are in pixels at
 * 32 per tile.
 */
#include "MapTestSupport.h"
#include "PlacementWorld.h"
#include "UnitsTestSupport.h"

#include "FreeMapTest.h"
#include "host/HostGame.h"
#include "host/MapBuilder.h"
#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/Walkability.h"
#include "placement/BuildingPlacement.h"
#include "shell/Geo.h"
#include "units/ResourceImpl.h"
#include "units/UnitUtil.h"

#include <BWAPI/Game.h>
#include <BWAPI/Player.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{
    using Side = host::MapBuilder::Side;
    using BWAPI::TilePosition;
    using BuildingPlacement::BlockBorder;
    using BuildingPlacement::BlockInterior;
    using BuildingPlacement::Unusable;
    // Also passed when a pylon slot is tested, because the question there is whether a cannon
    // standing on that slot would have power.
    const BWAPI::UnitType cannonType = BWAPI::UnitTypes::Protoss_Photon_Cannon;


    // Every 2x2 touching the 4x3 depot, corners included.
    bool touchesDepot(TilePosition spot, TilePosition depot)
    {
        // A 2x2 spot starts two tiles before the depot at the earliest and right after its four
        // columns at the latest. For a depot at (30, 10) that gives x from 28 to 34 and y from 8
        // to 13.
        const bool nearX = spot.x >= depot.x - 2 && spot.x <= depot.x + 4;
        const bool nearY = spot.y >= depot.y - 2 && spot.y <= depot.y + 3;
        // Strict bounds pick out real overlap: for a depot at (30, 10), x from 29 to 33 together
        // with y from 9 to 12. The corner spot (34, 13) stays outside this range and counts as
        // touching.
        const bool onDepot = spot.x > depot.x - 2 && spot.x < depot.x + 4 && spot.y > depot.y - 2 && spot.y < depot.y + 3;
        return nearX && nearY && !onDepot;
    }

    // Pylons and cannons both take 2x2 tiles, so this serves cannon against cannon as well as
    // pylon against cannon.
    bool footprintsOverlap(TilePosition a, TilePosition b) { return BuildBlock::overlaps(a.x, a.y, 2, 2, b.x, b.y, 2, 2); }

    // Pixel distance from the cannon's edge, not its centre, to the point. Adding 32 to the tile's
    // pixel corner gives the middle of the 2x2 footprint, which is where the unit's position lies.
    int edgeDistance(TilePosition cannon, BWAPI::Position point)
    {
        return Geo::edgeToPointDistance(cannonType, cannon.x * 32 + 32, cannon.y * 32 + 32, point.x, point.y);
    }
}

// On an open map (no main choke) the cannon nearest the mining leads, then the one most nearly on
// the way to the start block's pylon; planning again keeps the record and its order.
TEST(StaticDefenseTest, MainKeepsItsStartBlockRecordWithCannonsReordered)
{
    // One room fills the map, so there is no choke to pull the cannons towards; the null main
    // choke is asserted below because the expected order depends on it.
    host::MapBuilder b(64, 64);
    b.room(0, 0, 64, 64).base({30, 30}, Side::Right, Side::Top).base({50, 50}, Side::Right, Side::Bottom);
    b.startLocation({30, 30}).startLocation({50, 50});
    PlacementWorld world(b.build());
    Base *main = Map::getMyMain();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(Map::getPlayerBases(world.self()).mainChoke, nullptr);
    const auto &start = BuildingPlacement::startBlock;
    ASSERT_NE(start, nullptr);
    // Two are needed because the second entry of the record is read further down.
    ASSERT_GE(start->cannons.size(), 2u);

    // A copy, not a reference, so that it still holds the first result after planning runs again
    // at the end.
    const BaseStaticDefenseLocations record = BuildingPlacement::getBaseStaticDefenseLocations(main);
    EXPECT_EQ(record.pylon, start->powerPylon);
    EXPECT_TRUE(record.secondPylon.isValid());
    // Takes the vector by value, so sorting leaves the record's own order intact for the checks
    // that follow.
    auto sorted = [](std::vector<TilePosition> tiles) {
        std::sort(tiles.begin(), tiles.end());
        return tiles;
    };
    // Planning may reorder the start block's cannons but must not add, drop or move one.
    ASSERT_EQ(sorted(record.cannons), sorted(start->cannons));

    // Measured from the centre of the top-left tile, not of the 2x2 footprint. The ranking checks
    // rely on this same reference point, since a different one could turn near ties around.
    auto d = [](TilePosition t, BWAPI::Position p) { return int(Geo::approxDistance(t.x * 32 + 16 - p.x, t.y * 32 + 16 - p.y)); };
    const BWAPI::Position lineP = main->mineralLinePoint;
    const BWAPI::Position geyser = main->geysers.front()->position;
    // Lower is better, and the mineral line weighs four times as much as the geyser. A cannon at
    // 100 from the line and 200 from the geyser scores 600, and loses to one at 120 and 100, which
    // scores 580.
    auto score = [&](TilePosition t) { return 4 * d(t, lineP) + d(t, geyser); };
    for (TilePosition cannon : record.cannons) EXPECT_LE(score(record.cannons.front()), score(cannon)) << cannon;

    const BWAPI::Position pylon(start->powerPylon.x * 32 + 16, start->powerPylon.y * 32 + 16);
    const auto nearestToPylon = std::min_element(start->cannons.begin(), start->cannons.end(),
                                                 [&](TilePosition a, TilePosition c) { return d(a, pylon) < d(c, pylon); });
    // When the cannon nearest the pylon already leads, it cannot also be second, so the second
    // place is left unchecked in that case.
    if (*nearestToPylon != record.cannons.front())
    {
        EXPECT_EQ(record.cannons[1], *nearestToPylon);
    }
    // The rest follow by score.
    for (size_t i = 3; i < record.cannons.size(); ++i) EXPECT_LE(score(record.cannons[i - 1]), score(record.cannons[i]));

    // Runs on top of the existing record, which must come out the same, order included.
    BuildingPlacement::planBaseStaticDefense();
    EXPECT_EQ(BuildingPlacement::getBaseStaticDefenseLocations(main).cannons, record.cannons);
    EXPECT_EQ(BuildingPlacement::getBaseStaticDefenseLocations(main).pylon, record.pylon);
}

TEST(StaticDefenseTest, OtherBasesGetPylonAndTwoCannonsAtTheDepot)
{
    // Four bases, two of them start locations. The loop below covers the other two, whose minerals
    // and geysers lie on different sides, and the base at (60, 60) later lends its mineral fields.
    host::MapBuilder b(96, 96);
    b.room(0, 0, 96, 96);
    b.base({10, 10}, Side::Left, Side::Top).base({60, 10}, Side::Right, Side::Bottom).base({10, 60}, Side::Top, Side::Left);
    b.base({60, 60}, Side::Bottom, Side::Right);
    b.startLocation({10, 10}).startLocation({60, 60});
    PlacementWorld world(b.build());

    for (TilePosition depot : {TilePosition(60, 10), TilePosition(10, 60)})
    {
        SCOPED_TRACE(testing::Message() << "depot " << depot);
        Base *base = baseAt(depot);
        ASSERT_NE(base, nullptr);
        // Checked on the map itself, since the getter hands out a default record for a base
        // without one and would hide a missing entry.
        ASSERT_TRUE(BuildingPlacement::staticDefenseLocations.contains(base));
        const BaseStaticDefenseLocations &record = BuildingPlacement::staticDefenseLocations.at(base);
        ASSERT_EQ(record.cannons.size(), 2u);
        EXPECT_EQ(record.secondPylon, BWAPI::TilePositions::Invalid);
        EXPECT_FALSE(footprintsOverlap(record.cannons[0], record.cannons[1]));
        for (TilePosition spot : {record.pylon, record.cannons[0], record.cannons[1]})
        {
            EXPECT_TRUE(touchesDepot(spot, depot)) << spot;
            // Reserved against the block tiling.
            EXPECT_TRUE(BuildingPlacement::tileStateGrid.at(spot.x, spot.y) & BlockInterior) << spot;
        }
        for (TilePosition cannon : record.cannons)
        {
            // The pylon must power both cannons without sharing a tile with either, as it is the
            // record's sole source of power.
            EXPECT_FALSE(footprintsOverlap(record.pylon, cannon));
            EXPECT_TRUE(UnitUtil::isInPowerField(record.pylon.x, record.pylon.y, cannon.x, cannon.y, cannonType));
        }

        // The first cannon is the depot spot nearest the first field of the farthest pair.
        const StaticDefenseCandidates candidates = BuildingPlacement::staticDefenseCandidates(base);
        ASSERT_NE(candidates.fieldA, nullptr);
        ASSERT_TRUE(candidates.spots.contains(record.cannons[0]));
        const BWAPI::Position a = candidates.fieldA->position;
        auto distanceToA = [&](TilePosition t) { return int(Geo::approxDistance(t.x * 32 + 16 - a.x, t.y * 32 + 16 - a.y)); };
        // Greater or equal, because another spot may be just as near; the test does not fix how a
        // tie is broken.
        for (TilePosition spot : candidates.spots) EXPECT_GE(distanceToA(spot), distanceToA(record.cannons[0])) << spot;
    }

    // A base whose fields all touch has no pair, so it gets nothing and readers see the default record.
    Base *source = baseAt({60, 60});
    ASSERT_NE(source, nullptr);
    std::vector<std::shared_ptr<ResourceImpl>> touching;
    // Keeps the first two distinct fields with no gap between them. The emptiness check stops
    // later pairs from replacing it.
    for (const auto &a : source->minerals)
        for (const auto &c : source->minerals)
            if (touching.empty() && a != c && a->getDistanceToResource(*c) == 0) touching = {a, c};
    ASSERT_EQ(touching.size(), 2u);
    auto clustered = std::make_unique<Base>(40, 40, source->area, std::move(touching), std::vector<std::shared_ptr<ResourceImpl>>{});
    EXPECT_EQ(BuildingPlacement::staticDefenseCandidates(clustered.get()).fieldA, nullptr);
    // Map::bases holds a plain pointer while the test owns the base, so it is removed right after
    // planning. No assertion that could leave the test early may stand between the push and the
    // pop, or a dangling pointer would remain in the list.
    Map::bases.push_back(clustered.get());
    BuildingPlacement::planBaseStaticDefense();
    Map::bases.pop_back();
    EXPECT_FALSE(BuildingPlacement::staticDefenseLocations.contains(clustered.get()));
    const BaseStaticDefenseLocations &none = BuildingPlacement::getBaseStaticDefenseLocations(clustered.get());
    EXPECT_EQ(none.pylon, BWAPI::TilePositions::Invalid);
    EXPECT_TRUE(none.cannons.empty());
    EXPECT_EQ(none.secondPylon, BWAPI::TilePositions::Invalid);
}

TEST(StaticDefenseTest, DepotSpotsSkipUnusableTerrainButNotTheDepotRing)
{
    host::MapBuilder b(64, 64);
    // The depot at (30, 10) covers x 30 to 33 and y 10 to 12, so this single tile lies diagonally
    // off its lower right corner and affects just the spots there.
    b.room(0, 0, 64, 64).unbuildable(35, 14, 1, 1);
    b.base({30, 10}, Side::Left, Side::Top).base({6, 50}, Side::Left, Side::Top);
    b.startLocation({6, 50}).startLocation({50, 50});
    PlacementWorld world(b.build());
    Base *base = baseAt({30, 10});
    ASSERT_NE(base, nullptr);

    const auto spots = BuildingPlacement::staticDefenseCandidates(base).spots;
    // (34, 11) has its left column on the depot ring (tile state 2): still a spot.
    EXPECT_EQ(BuildingPlacement::tileStateGrid.at(34, 11) & Unusable, 0);
    EXPECT_TRUE(spots.contains(TilePosition(34, 11)));
    // The corner spot (34, 13) covers the unbuildable tile (35, 14); its neighbour (33, 13) does not.
    EXPECT_FALSE(spots.contains(TilePosition(34, 13)));
    EXPECT_TRUE(spots.contains(TilePosition(33, 13)));
    // The whole spot set is ordered by x, then y.
    EXPECT_TRUE(std::is_sorted(spots.begin(), spots.end()));
}

TEST(StaticDefenseTest, AddingForABaseWithARecordReservesButKeepsTheRecord)
{
    host::MapBuilder b(64, 64);
    b.room(0, 0, 64, 64).base({30, 30}, Side::Right, Side::Top).base({50, 50}, Side::Right, Side::Bottom);
    b.startLocation({30, 30}).startLocation({50, 50});
    PlacementWorld world(b.build());
    Base *main = Map::getMyMain();
    ASSERT_NE(main, nullptr);
    // Copied before the call, so a replaced record would show up as a difference.
    const BaseStaticDefenseLocations before = BuildingPlacement::getBaseStaticDefenseLocations(main);

    BaseStaticDefenseLocations other;
    other.pylon = {2, 2};
    other.cannons = {{5, 2}};
    // The record stays as it was, yet the tiles of the new locations are still marked in the grid,
    // so the two effects are checked separately.
    BuildingPlacement::addBaseStaticDefense(main, other);
    EXPECT_EQ(BuildingPlacement::getBaseStaticDefenseLocations(main).pylon, before.pylon);
    EXPECT_EQ(BuildingPlacement::getBaseStaticDefenseLocations(main).cannons, before.cannons);
    // These are the far corners of the footprints: the pylon at (2, 2) reaches (3, 3) and the
    // cannon at (5, 2) reaches (6, 3). Tile (7, 4) is one step further diagonally, so it proves
    // that the border includes corners.
    EXPECT_TRUE(BuildingPlacement::tileStateGrid.at(3, 3) & BlockInterior);
    EXPECT_TRUE(BuildingPlacement::tileStateGrid.at(6, 3) & BlockInterior);
    EXPECT_TRUE(BuildingPlacement::tileStateGrid.at(7, 4) & BlockBorder);
}

namespace
{
    // Puts a blank 20x20 tile grid next to the free map of the same size, since the spot check
    // depends on both walkability and tile state. The placement grid is global, so it is saved and
    // put back for the tests that follow.
    class CannonSpotTest : public FreeMapTest
    {
    protected:
        CannonSpotTest() : FreeMapTest(20, 20) {}
        void SetUp() override
        {
            FreeMapTest::SetUp();
            savedGrid = BuildingPlacement::tileStateGrid;
            BuildingPlacement::tileStateGrid = TileStateGrid(20, 20);
        }
        void TearDown() override
        {
            // Undone in the reverse order of SetUp.
            BuildingPlacement::tileStateGrid = savedGrid;
            FreeMapTest::TearDown();
        }
        TileStateGrid savedGrid;
    };

    // One row of the table below. Offsets 0 and 1 are the spot's own tiles, while -1 and 2 lie on
    // the ring of twelve tiles around it.
    struct RingCase
    {
        const char *name;
        std::vector<std::pair<int, int>> unwalkable;   // offsets from the spot
        std::vector<std::pair<int, int>> inBlock;
        bool blocked;
    };
}

TEST_F(CannonSpotTest, RingTransitionsAndBlockTiles)
{
    // Going round the ring, a single cliff stretch gives two changes of state and is accepted; a
    // second stretch opposite makes four and is blocked. Cliff meeting block gives three, from
    // free to block to cliff to free, and is blocked too. Four ring tiles in a block are refused
    // even with two changes, while three pass.
    const RingCase cases[] = {
        {"all free", {}, {}, false},
        {"one stretch of cliff on the left", {{-1, -1}, {-1, 0}, {-1, 1}, {-1, 2}}, {}, false},
        {"cliff on both sides closes a gap", {{-1, -1}, {-1, 0}, {-1, 1}, {-1, 2}, {2, 0}}, {}, true},
        {"four ring tiles in one block", {}, {{-1, -1}, {0, -1}, {1, -1}, {2, -1}}, true},
        {"three ring tiles in one block", {}, {{-1, -1}, {0, -1}, {1, -1}}, false},
        // Cliff and block differ in their bits, so where they meet is a change too.
        {"cliff running into a block", {{-1, 0}, {-1, 1}}, {{-1, -1}, {0, -1}}, true},
        {"own tile in a block", {}, {{1, 1}}, true},
    };
    for (const RingCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both layers start afresh for each case, as the marks set below would otherwise add up
        // from one row to the next.
        Walkability::walkable.assign(20 * 20, true);
        BuildingPlacement::tileStateGrid = TileStateGrid(20, 20);
        for (auto [dx, dy] : c.unwalkable) setUnwalkable(10 + dx, 10 + dy);
        for (auto [dx, dy] : c.inBlock) BuildingPlacement::tileStateGrid.at(10 + dx, 10 + dy) |= BlockInterior;
        EXPECT_EQ(BuildingPlacement::isCannonSpotBlocked({10, 10}), c.blocked);
    }

    // Unusable own tile.
    Walkability::walkable.assign(20 * 20, true);
    BuildingPlacement::tileStateGrid = TileStateGrid(20, 20);
    // Tile (11, 10) is the upper right tile of the spot at (10, 10), so one bad tile of the four
    // is enough.
    BuildingPlacement::tileStateGrid.at(11, 10) = Unusable;
    EXPECT_TRUE(BuildingPlacement::isCannonSpotBlocked({10, 10}));
}

TEST_F(CannonSpotTest, OffMapRingCountsAsObstacle)
{
    // In the corner the off-map ring is one stretch: free. Against one edge with a cliff opposite: blocked.
    EXPECT_FALSE(BuildingPlacement::isCannonSpotBlocked({0, 0}));
    // The last spot that fits on a 20x20 map, covering 18 and 19 both ways. As at (0, 0), seven
    // ring tiles lie off the map, so the limit of four applies to block tiles and not to the map
    // edge.
    EXPECT_FALSE(BuildingPlacement::isCannonSpotBlocked({18, 18}));
    // This lies on the right side of the ring of (0, 5), opposite the off-map left side. The two
    // obstacles are separate, which makes four changes.
    setUnwalkable(2, 6);
    EXPECT_TRUE(BuildingPlacement::isCannonSpotBlocked({0, 5}));
    // A spot reaching off the map is blocked outright.
    EXPECT_TRUE(BuildingPlacement::isCannonSpotBlocked({19, 5}));
    EXPECT_TRUE(BuildingPlacement::isCannonSpotBlocked({-1, 5}));
}

TEST(MainChokeCannonTest, CoversTheRampFromTheMainPlateau)
{
    PlacementWorld world(MapTest::alchemistTwoMains().build());
    const Choke *choke = Map::getPlayerBases(world.self()).mainChoke;
    ASSERT_NE(choke, nullptr);
    const TilePosition cannon = BuildingPlacement::mainChokeCannon;
    ASSERT_TRUE(cannon.isValid());
    const auto block = BuildingPlacement::mainChokeCannonBlock;
    ASSERT_NE(block, nullptr);
    // The block must still be in the list of laid blocks, and below it must belong to the main
    // base and power the cannon from its own pylon.
    EXPECT_TRUE(std::find(BuildingPlacement::blocks.begin(), BuildingPlacement::blocks.end(), block) != BuildingPlacement::blocks.end());
    EXPECT_TRUE(BuildingPlacement::neighbourhoodAreas.at(BuildingPlacement::Neighbourhood::MainBase).contains(BuildingPlacement::blockArea(*block)));
    EXPECT_TRUE(UnitUtil::isInPowerField(block->powerPylon.x, block->powerPylon.y, cannon.x, cannon.y, cannonType));
    const int t = edgeDistance(cannon, choke->centre);
    // From 3 to 8 tiles, measured from the cannon's edge to the middle of the choke.
    EXPECT_GE(t, 96);
    EXPECT_LE(t, 256);
}

TEST(MainChokeCannonTest, PylonSlotTakenOnlyWhenNoFreeSpotQualifies)
{
    PlacementWorld world(MapTest::alchemistTwoMains().build());
    Choke *choke = Map::getPlayerBases(world.self()).mainChoke;
    ASSERT_NE(choke, nullptr);
    const auto start = BuildingPlacement::startBlock;
    ASSERT_NE(start, nullptr);

    // A powered pylon slot of the start block other than its power pylon, with the choke moved
    // 5 tiles to its right.
    TilePosition slot = BWAPI::TilePositions::Invalid;
    // The power pylon's slot is left out, since a cannon there would replace the pylon that powers
    // it. The loop runs on after a match, so the last suitable slot is used.
    for (const auto &s : start->pylons)
        if (s.tile != start->powerPylon &&
            UnitUtil::isInPowerField(start->powerPylon.x, start->powerPylon.y, s.tile.x, s.tile.y, cannonType))
            slot = s.tile;
    ASSERT_TRUE(slot.isValid());
    // Adding 32 gives the middle of the slot and 160 shifts the point five tiles right. The
    // resulting edge distance is asserted below, because the rest of the test needs it within
    // range.
    choke->centre = BWAPI::Position(slot.x * 32 + 32 + 160, slot.y * 32 + 32);
    const BWAPI::Position c = choke->centre;
    const int slotDistance = edgeDistance(slot, c);
    ASSERT_GE(slotDistance, 96);
    ASSERT_LE(slotDistance, 256);

    // No other slot of a main block is nearer.
    const auto &mainAreas = BuildingPlacement::neighbourhoodAreas.at(BuildingPlacement::Neighbourhood::MainBase);
    // Depends on the generated layout, so the test is skipped instead of failing when another slot
    // is as near or nearer. A tie counts too, as the test could not tell which slot would win.
    for (const auto &block : BuildingPlacement::blocks)
        if (mainAreas.contains(BuildingPlacement::blockArea(*block)))
            for (const auto &s : block->pylons)
                if (s.tile != block->powerPylon && s.tile != slot &&
                    UnitUtil::isInPowerField(block->powerPylon.x, block->powerPylon.y, s.tile.x, s.tile.y, cannonType))
                {
                    const int t = edgeDistance(s.tile, c);
                    if (t >= 96 && t <= 256 && t <= slotDistance) GTEST_SKIP() << "another slot competes";
                }

    // Looks at the block's current pylons on each call, so it shows whether an update has taken
    // the slot.
    auto hasSlot = [&] {
        return std::any_of(start->pylons.begin(), start->pylons.end(), [&](const auto &s) { return s.tile == slot; });
    };

    // Only one free spot is left, on the slot itself: at the same distance the free spot wins and
    // the block keeps its slot.
    for (int x = c.x / 32 - 9; x <= c.x / 32 + 9; ++x)
        for (int y = c.y / 32 - 9; y <= c.y / 32 + 9; ++y)
            if (BuildingPlacement::tileStateGrid.inside(x, y))
            {
                const bool onSlot = x >= slot.x && x <= slot.x + 1 && y >= slot.y && y <= slot.y + 1;
                // Assigning, not adding bits, also clears the block's own marks from the slot;
                // with those left, the spot would count as blocked.
                BuildingPlacement::tileStateGrid.at(x, y) = onSlot ? 0 : Unusable;
            }
    BuildingPlacement::updateMainChokeCannon();
    EXPECT_EQ(BuildingPlacement::mainChokeCannon, slot);
    ASSERT_NE(BuildingPlacement::mainChokeCannonBlock, nullptr);
    // Another main block may be the one that powers a free spot, so the test asks for power and
    // not for a particular block.
    const BWAPI::TilePosition power = BuildingPlacement::mainChokeCannonBlock->powerPylon;
    EXPECT_TRUE(UnitUtil::isInPowerField(power.x, power.y, slot.x, slot.y, cannonType));
    // The tile is the same in both rounds, so this is what tells a free spot from a taken pylon
    // slot.
    EXPECT_TRUE(hasSlot());

    // With the slot's ground taken too only the pylon slot is left.
    for (int x = slot.x; x <= slot.x + 1; ++x)
        for (int y = slot.y; y <= slot.y + 1; ++y) BuildingPlacement::tileStateGrid.at(x, y) = Unusable;
    BuildingPlacement::updateMainChokeCannon();
    EXPECT_EQ(BuildingPlacement::mainChokeCannon, slot);
    // Now the block is certain, because the cannon stands on a slot that belonged to it.
    EXPECT_EQ(BuildingPlacement::mainChokeCannonBlock, start);
    // The slot is claimed for good: gone from the block's pylons, even after a release.
    EXPECT_FALSE(hasSlot());
    // Releasing the area must not bring the slot back, or a pylon could be planned on the cannon's
    // tiles.
    start->releaseArea(slot.x, slot.y, 2, 2);
    EXPECT_FALSE(hasSlot());

    // With no main block left nothing qualifies, and the previous result stays.
    BuildingPlacement::blocks.clear();
    BuildingPlacement::updateMainChokeCannon();
    EXPECT_EQ(BuildingPlacement::mainChokeCannon, slot);
    EXPECT_EQ(BuildingPlacement::mainChokeCannonBlock, start);
}

TEST(RealMapStaticDefenseTest, FightingSpirit)
{
    auto map = MapTest::realMap("FightingSpirit");
    if (!map) GTEST_SKIP() << "real maps not available";
    PlacementWorld world(std::move(*map));
    Base *main = Map::getMyMain();
    ASSERT_NE(main, nullptr);

    int planned = 0;
    for (Base *base : Map::bases)
    {
        // Looked up directly, because the getter's default record would make a base without a plan
        // look like one with an invalid pylon.
        const auto it = BuildingPlacement::staticDefenseLocations.find(base);
        if (it == BuildingPlacement::staticDefenseLocations.end()) continue;
        ++planned;
        const BaseStaticDefenseLocations &record = it->second;
        SCOPED_TRACE(testing::Message() << "base " << base->depotTile);
        ASSERT_TRUE(record.pylon.isValid());
        ASSERT_FALSE(record.cannons.empty());
        // The main's record comes from the start block, with a second pylon and cannons away from
        // the depot, so the depot rules below do not apply to it.
        if (base == main) continue;
        // Two is the upper limit here and one is accepted, as real terrain may leave room for
        // fewer; the synthetic map above demands exactly two.
        EXPECT_LE(record.cannons.size(), 2u);
        EXPECT_EQ(record.secondPylon, BWAPI::TilePositions::Invalid);
        for (TilePosition spot : record.cannons)
        {
            EXPECT_TRUE(touchesDepot(spot, base->depotTile)) << spot;
            EXPECT_TRUE(UnitUtil::isInPowerField(record.pylon.x, record.pylon.y, spot.x, spot.y, cannonType));
            EXPECT_FALSE(footprintsOverlap(record.pylon, spot));
            // No block was laid over a reserved spot.
            for (const auto &block : BuildingPlacement::blocks)
                EXPECT_FALSE(BuildBlock::overlaps(spot.x, spot.y, 2, 2, block->x, block->y, block->width(), block->height()));
        }
    }
    // Every ordinary base of the map has minerals spread apart.
    EXPECT_EQ(planned, int(Map::bases.size()));
    EXPECT_TRUE(BuildingPlacement::mainChokeCannon.isValid());
}
