#include "MapTestSupport.h"
#include "UnitsTestSupport.h"

#include "host/HostGame.h"
#include "host/MapBuilder.h"
#include "map/Base.h"
#include "map/Choke.h"
#include "map/Map.h"
#include "map/Walkability.h"
#include "placement/BuildingPlacement.h"
#include "placement/WallSearchDetail.h"
#include "units/ResourceImpl.h"
#include "units/UnitUtil.h"

#include <BWAPI/Game.h>
#include <BWEM/Map.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

namespace
{
    using Side = host::MapBuilder::Side;
    using BWAPI::Position;
    using BWAPI::TilePosition;
    using BWAPI::WalkPosition;
    namespace Types = BWAPI::UnitTypes;

    // A host game with us at the start location of `ourDepot`, the model started and placement
    // initialised (the enemy is not Zerg, so no wall is planned yet).
    class WallWorld
    {
    public:
        WallWorld(host::MapData map, TilePosition ourDepot)
        {
            std::vector<host::PlayerSetup> players = {{"Us", BWAPI::Races::Protoss, 0}, {"Them", BWAPI::Races::Terran, 1}};
            game = std::make_unique<host::HostGame>(std::move(map), players, 5);
            startWorldModel(*game);
            BuildingPlacement::initialize();
            // Without a depot tile: our main as the model sees it.
            if (!ourDepot.isValid() && Map::getMyMain()) ourDepot = Map::getMyMain()->depotTile;
            for (auto &location : Map::startLocations)
                if (location.main->depotTile == ourDepot) start = location;
        }
        ~WallWorld()
        {
            stopWorldModel();
            WallFinder::natural = nullptr;
            WallFinder::mainChoke = WallFinder::naturalChoke = nullptr;
            WallFinder::placedTiles.clear();
            WallFinder::reservedTiles.clear();
            WallFinder::naturalMineralTiles.clear();
            WallFinder::obstacleWalkTiles.clear();
            WallFinder::naturalOptions.clear();
        }

        // The search state as the finder sets it up before its steps run.
        void prepareSearch()
        {
            WallFinder::natural = start.natural;
            WallFinder::mainChoke = start.mainChoke;
            WallFinder::naturalChoke = start.naturalChoke;
            WallFinder::placedTiles.clear();
            WallFinder::reservedTiles.clear();
            for (int x = 0; x < 4; ++x)
                for (int y = 0; y < 3; ++y) WallFinder::reservedTiles.insert({start.natural->depotTile.x + x, start.natural->depotTile.y + y});
            WallFinder::computePathEndpoints();
            WallFinder::computeObstacleSets();
        }

        std::unique_ptr<host::HostGame> game;
        StartLocation start;
    };

    const TilePosition ourMain{10, 10};

    // Our main on high ground in the top-left, a ramp down east into the natural, whose only other exit
    // is a passage `exitWidth` tiles wide in its bottom cliff into open ground holding the enemy.
    host::MapData naturalWithBottomExit(int exitX, int exitWidth)
    {
        host::MapBuilder b(96, 80);
        b.room(2, 2, 24, 24, host::GroundLevel::High).ramp(26, 12, 6, 4, host::GroundLevel::Low, host::GroundLevel::High, Side::Left);
        b.room(32, 2, 30, 30).room(exitX, 32, exitWidth, 4).room(2, 36, 92, 42);
        b.base(ourMain, Side::Left, Side::Top).base({46, 6}, Side::Top, Side::Right).base({80, 66}, Side::Right, Side::Bottom);
        b.startLocation(ourMain).startLocation({80, 66});
        return b.build();
    }

    // The same, but the natural's exit is a passage in its right cliff.
    host::MapData naturalWithRightExit(int exitY, int exitWidth)
    {
        host::MapBuilder b(96, 80);
        b.room(2, 2, 24, 24, host::GroundLevel::High).ramp(26, 12, 6, 4, host::GroundLevel::Low, host::GroundLevel::High, Side::Left);
        b.room(32, 2, 28, 30).room(60, exitY, 4, exitWidth).room(64, 2, 30, 76).room(2, 40, 62, 38);
        b.base(ourMain, Side::Left, Side::Top).base({40, 14}, Side::Left, Side::Top).base({80, 66}, Side::Right, Side::Bottom);
        b.startLocation(ourMain).startLocation({80, 66});
        return b.build();
    }

    // A small natural whose exit, in its bottom cliff, lies right below the depot: Pylons beside the
    // depot can power a wall there.
    host::MapData naturalBesideExit()
    {
        host::MapBuilder b(96, 80);
        b.room(2, 2, 24, 24, host::GroundLevel::High).ramp(26, 12, 6, 4, host::GroundLevel::Low, host::GroundLevel::High, Side::Left);
        b.room(32, 2, 30, 16).room(44, 18, 8, 4).room(2, 22, 92, 56);
        b.base(ourMain, Side::Left, Side::Top).base({46, 10}, Side::Top, Side::Right).base({80, 66}, Side::Right, Side::Bottom);
        b.startLocation(ourMain).startLocation({80, 66});
        return b.build();
    }

    // The natural's exit is a corridor running down and to the right.
    host::MapData naturalWithDiagonalExit()
    {
        host::MapBuilder b(96, 80);
        b.room(2, 2, 24, 24, host::GroundLevel::High).ramp(26, 12, 6, 4, host::GroundLevel::Low, host::GroundLevel::High, Side::Left);
        b.room(32, 2, 30, 22).corridor({56, 22}, {66, 32}, 6).room(50, 34, 44, 44).room(2, 50, 48, 28);
        b.base(ourMain, Side::Left, Side::Top).base({44, 8}, Side::Top, Side::Left).base({80, 66}, Side::Right, Side::Bottom);
        b.startLocation(ourMain).startLocation({80, 66});
        return b.build();
    }

    const std::vector<TilePosition> eggTiles{{44, 35}, {45, 35}, {46, 35}};

    // The bottom exit with a row of eggs against its left end.
    host::MapData naturalWithEggsAtTheExit()
    {
        host::MapBuilder b(96, 80);
        b.room(2, 2, 24, 24, host::GroundLevel::High).ramp(26, 12, 6, 4, host::GroundLevel::Low, host::GroundLevel::High, Side::Left);
        b.room(32, 2, 30, 30).room(44, 32, 8, 4).room(2, 36, 92, 42);
        b.base(ourMain, Side::Left, Side::Top).base({46, 6}, Side::Top, Side::Right).base({80, 66}, Side::Right, Side::Bottom);
        b.startLocation(ourMain).startLocation({80, 66});
        for (const auto &tile : eggTiles) b.neutral(BWAPI::UnitTypes::Zerg_Egg.getID(), tile, 1, 1);
        return b.build();
    }

    bool overlapsFootprint(TilePosition tile, BWAPI::UnitType type, TilePosition other, BWAPI::UnitType otherType)
    {
        return tile.x < other.x + otherType.tileWidth() && other.x < tile.x + type.tileWidth() &&
               tile.y < other.y + otherType.tileHeight() && other.y < tile.y + type.tileHeight();
    }

    // What every planned wall must satisfy, with all its pieces placed as the search leaves them.
    void expectSoundWall(const WallLayout &wall)
    {
        ASSERT_TRUE(wall.forge.isValid() && wall.gateway.isValid() && wall.pylon.isValid());
        EXPECT_TRUE(UnitUtil::isInPowerField(wall.pylon.x, wall.pylon.y, wall.forge.x, wall.forge.y, Types::Protoss_Forge));
        EXPECT_TRUE(UnitUtil::isInPowerField(wall.pylon.x, wall.pylon.y, wall.gateway.x, wall.gateway.y, Types::Protoss_Gateway));
        EXPECT_GE(wall.gapSize, 4);   // 64 px at least
        EXPECT_LE(wall.gapSize, 9);
        EXPECT_LE(wall.cannons.size(), 6u);
        for (const auto &c : wall.cannons)
        {
            EXPECT_TRUE(UnitUtil::isInPowerField(wall.pylon.x, wall.pylon.y, c.x, c.y, Types::Protoss_Photon_Cannon)) << c.x << "," << c.y;
            for (const auto &plug : wall.plugPositions)
                EXPECT_FALSE(plug.x / 32 >= c.x && plug.x / 32 < c.x + 2 && plug.y / 32 >= c.y && plug.y / 32 < c.y + 2);
            EXPECT_FALSE(overlapsFootprint(c, Types::Protoss_Photon_Cannon, wall.forge, Types::Protoss_Forge));
            EXPECT_FALSE(overlapsFootprint(c, Types::Protoss_Photon_Cannon, wall.gateway, Types::Protoss_Gateway));
            EXPECT_FALSE(overlapsFootprint(c, Types::Protoss_Photon_Cannon, wall.pylon, Types::Protoss_Pylon));
        }
        EXPECT_FALSE(overlapsFootprint(wall.forge, Types::Protoss_Forge, wall.gateway, Types::Protoss_Gateway));
        // Every piece is placed, and the way out of the natural stays open past all of them.
        EXPECT_NE(WallFinder::pathLength(), 0);
        EXPECT_TRUE(WallFinder::gatewayExit(wall, Types::Protoss_Pylon, wall.pylon).isValid());
    }
}

// ---- Terrain predicates ----

TEST(WallSearchTerrainTest, CanPlaceKeepsMineralTilesOffTheSidesButAllowsCorners)
{
    WallWorld world(naturalWithBottomExit(44, 8), ourMain);
    world.prepareSearch();
    WallFinder::naturalMineralTiles = {{20, 50}};
    struct Case
    {
        TilePosition forge;
        bool placeable;
    };
    // The mineral tile against a Forge (3x2) at each tile: left of a row, above a column, right, below, and the four corners.
    const Case cases[] = {
        {{21, 50}, false}, {{21, 49}, false}, {{18, 51}, false}, {{19, 51}, false}, {{17, 50}, false}, {{20, 48}, false},
        {{21, 51}, true},  {{21, 48}, true},  {{17, 51}, true},  {{17, 48}, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WallFinder::canPlace(Types::Protoss_Forge, c.forge), c.placeable) << c.forge.x << "," << c.forge.y;
}

TEST(WallSearchTerrainTest, FreeTilesAndPlacementsRespectReservedAndPlacedTiles)
{
    WallWorld world(naturalWithBottomExit(44, 8), ourMain);
    world.prepareSearch();
    const TilePosition tile{20, 50};
    EXPECT_TRUE(WallFinder::isTileFree(tile));
    EXPECT_FALSE(WallFinder::isTileFree({-1, 50}));
    EXPECT_FALSE(WallFinder::isTileFree({1, 1}));   // unwalkable cliff
    WallFinder::reservedTiles.insert(tile);
    EXPECT_FALSE(WallFinder::isTileFree(tile));
    EXPECT_FALSE(WallFinder::canPlace(Types::Protoss_Pylon, {19, 49}));
    WallFinder::reservedTiles.erase(tile);

    // A temporary placement never takes away tiles that were placed before it.
    WallFinder::place(tile, 1, 1);
    {
        WallFinder::TemporaryPlacement pylon(Types::Protoss_Pylon, {19, 49});
        EXPECT_EQ(WallFinder::placedTiles.size(), 4u);
    }
    EXPECT_EQ(WallFinder::placedTiles, (std::set<TilePosition>{tile}));
    WallFinder::unplace(tile, 1, 1);
    EXPECT_TRUE(WallFinder::placedTiles.empty());
}

TEST(WallSearchTerrainTest, WalkFreeFollowsTerrainAndObstacles)
{
    WallWorld world(naturalWithBottomExit(44, 8), ourMain);
    world.prepareSearch();
    EXPECT_TRUE(WallFinder::isWalkFree({200, 200}));
    EXPECT_FALSE(WallFinder::isWalkFree({4, 4}));      // cliff
    EXPECT_FALSE(WallFinder::isWalkFree({-1, 200}));   // off the map
    EXPECT_FALSE(WallFinder::isWalkFree({96 * 4, 200}));
    WallFinder::obstacleWalkTiles.insert({200, 200});
    EXPECT_FALSE(WallFinder::isWalkFree({200, 200}));
}

TEST(WallSearchTerrainTest, ObstacleSetsCoverNeutralsAndTheNaturalsMineralTiles)
{
    WallWorld world(naturalWithBottomExit(44, 8), ourMain);
    world.prepareSearch();
    const Base &natural = *world.start.natural;
    ASSERT_FALSE(natural.minerals.empty());
    for (const auto &mineral : natural.minerals)
    {
        EXPECT_TRUE(WallFinder::naturalMineralTiles.contains(mineral->tile));
        EXPECT_TRUE(WallFinder::naturalMineralTiles.contains({mineral->tile.x + 1, mineral->tile.y}));
        // A field's 8 x 4 walk tiles from its top-left pixel.
        const WalkPosition topLeft(mineral->tile.x * 4, mineral->tile.y * 4);
        EXPECT_TRUE(WallFinder::obstacleWalkTiles.contains(topLeft));
        EXPECT_TRUE(WallFinder::obstacleWalkTiles.contains({topLeft.x + 7, topLeft.y + 3}));
    }
    EXPECT_EQ(WallFinder::naturalMineralTiles.size(), 2 * natural.minerals.size());
}

// ---- Path endpoints ----

TEST(WallSearchPathTest, EndpointsLieInsideAndOutsideTheNatural)
{
    WallWorld world(naturalWithBottomExit(44, 8), ourMain);
    ASSERT_TRUE(world.start.natural && world.start.mainChoke && world.start.naturalChoke);
    world.prepareSearch();
    auto &map = BWEM::Map::Instance();
    ASSERT_TRUE(WallFinder::pathStart.isValid());
    ASSERT_TRUE(WallFinder::pathTarget.isValid());
    EXPECT_EQ(map.GetArea(WallFinder::pathStart), world.start.natural->area);
    EXPECT_NE(map.GetArea(WallFinder::pathTarget), world.start.natural->area);
    EXPECT_GT(WallFinder::pathTarget.y, 35);   // beyond the bottom exit
    EXPECT_GT(WallFinder::pathLength(), 0);
    // A wall of placed tiles across the exit cuts the path.
    WallFinder::place({44, 33}, 8, 1);
    EXPECT_EQ(WallFinder::pathLength(), 0);
}

// The bounded test answers as the full path length would: open up to the path's length and beyond,
// closed below it, and closed once the path is cut, whether the cut is near or far.
TEST(WallSearchPathTest, PathOpenWithinAgreesWithThePathLength)
{
    WallWorld world(naturalWithBottomExit(44, 8), ourMain);
    world.prepareSearch();
    const int length = WallFinder::pathLength();
    ASSERT_GT(length, 1);
    for (const int limit : {1, length - 1, length, length + 1, 3 * length})
        EXPECT_EQ(WallFinder::pathOpenWithin(limit), limit >= length) << "limit " << limit << ", path " << length;
    WallFinder::place({44, 33}, 8, 1);
    for (const int limit : {length, 3 * length, 500}) EXPECT_FALSE(WallFinder::pathOpenWithin(limit)) << "limit " << limit;
}

TEST(WallSearchPathTest, EndpointsFromAnEarlierSearchNeverSurvive)
{
    WallWorld world(naturalWithBottomExit(44, 8), ourMain);
    world.prepareSearch();
    ASSERT_TRUE(WallFinder::pathStart.isValid());
    // No chokes: nothing to compute, and the search has no reference path.
    WallFinder::mainChoke = nullptr;
    WallFinder::computePathEndpoints();
    EXPECT_EQ(WallFinder::pathStart, WallFinder::noTile);
    EXPECT_EQ(WallFinder::pathTarget, WallFinder::noTile);
    const WallLayout layout = WallFinder::findWallLayout();
    EXPECT_FALSE(layout.forge.isValid());
    EXPECT_FALSE(layout.pylon.isValid());
}

// ---- Candidates ----

TEST(WallSearchCandidateTest, ForgeAgainstTopAndRightObstaclesHasFourPlacements)
{
    WallWorld world(naturalWithBottomExit(44, 8), ourMain);
    world.prepareSearch();
    const TilePosition t{20, 50};
    // One blocked walk tile in the strip above the tile and one in the strip right of it, away from the
    // corners the strips share with the left and bottom strips.
    WallFinder::obstacleWalkTiles.insert({t.x * 4 + 1, t.y * 4 - 1});
    WallFinder::obstacleWalkTiles.insert({t.x * 4 + 4, t.y * 4 + 1});
    std::set<TilePosition> forges;
    WallFinder::addPlacementsAgainstObstacles(Types::Protoss_Forge, t, forges);
    EXPECT_EQ(forges, (std::set<TilePosition>{{20, 50}, {19, 50}, {18, 50}, {18, 49}}));

    // The Gateway's right strip holds the second cell; its bottom strip is open.
    std::set<TilePosition> gateways;
    WallFinder::addPlacementsAgainstObstacles(Types::Protoss_Gateway, t, gateways);
    EXPECT_EQ(gateways, (std::set<TilePosition>{{17, 50}, {17, 49}, {17, 48}}));

    std::set<TilePosition> none;
    WallFinder::addPlacementsAgainstObstacles(Types::Protoss_Forge, {30, 60}, none);
    EXPECT_TRUE(none.empty());
}

TEST(WallSearchCandidateTest, WalkEdgeCellsAreTheObstacleBoundary)
{
    WallWorld world(naturalWithBottomExit(44, 8), ourMain);
    world.prepareSearch();
    // Tile (1, 40) lies left of the open ground at x = 2: only its right walk column touches free ground.
    std::set<WalkPosition> cells;
    WallFinder::addWalkEdgeCells({1, 40}, cells);
    EXPECT_EQ(cells, (std::set<WalkPosition>{{7, 160}, {7, 161}, {7, 162}, {7, 163}}));
    cells.clear();
    WallFinder::addWalkEdgeCells({20, 50}, cells);
    EXPECT_TRUE(cells.empty());
}

TEST(WallSearchCandidateTest, GapScoresAndRejections)
{
    WallWorld world(naturalWithBottomExit(44, 8), ourMain);
    world.prepareSearch();
    const TilePosition forge{20, 50}, gateway{40, 60};
    const auto outline = WallFinder::outlineCells(Types::Protoss_Forge, forge);
    const WalkPosition right = *std::ranges::max_element(outline, {}, [](auto c) { return c.x * 1000 + c.y; });
    struct Case
    {
        int dx, dy;   // walk tiles from the Forge's bottom-right outline cell
        int score;    // -1 rejected
    };
    const Case cases[] = {
        {8, 0, 2},     // 64 px
        {7, 3, -1},    // 60.9 px: too narrow
        {14, 11, 6},   // 142.4 px
        {18, 0, 7},    // 144 px: scored here, dropped from the pair list
    };
    for (const auto &c : cases)
    {
        std::vector<WallFinder::Candidate> pairs;
        const std::set<WalkPosition> far{{right.x + c.dx, right.y + c.dy}};
        WallFinder::evaluatePair(pairs, forge, gateway, &far);
        ASSERT_EQ(pairs.size(), 1u);
        if (c.score < 0)
            EXPECT_TRUE(pairs[0].rejected()) << c.dx;
        else
        {
            ASSERT_FALSE(pairs[0].rejected()) << c.dx;
            EXPECT_EQ(pairs[0].gapScore, c.score) << c.dx;
            EXPECT_EQ(pairs[0].gapEnd1, Position(right.x * 8 + 4, right.y * 8 + 4));
            EXPECT_EQ(pairs[0].gapEnd2, Position((right.x + c.dx) * 8 + 4, (right.y + c.dy) * 8 + 4));
        }
    }
}

TEST(WallSearchCandidateTest, ShortestGapWinsAndEqualGapsGoToTheMiddleNearestTheNatural)
{
    WallWorld world(naturalWithBottomExit(44, 8), ourMain);
    world.prepareSearch();
    const TilePosition forge{20, 50}, gateway{40, 60};
    const auto outline = WallFinder::outlineCells(Types::Protoss_Forge, forge);
    const WalkPosition right = *std::ranges::max_element(outline, {}, [](auto c) { return c.x * 1000 + c.y; });
    const WalkPosition below{right.x, right.y + 8}, beside{right.x + 8, right.y}, besideLower{right.x + 8, right.y + 1};
    // The natural lies up and to the right, so a gap end beside the Forge leaves the middle nearer it
    // than one below; `below` comes first in search order.
    ASSERT_GT(world.start.natural->centre.x, right.x * 8);
    ASSERT_LT(world.start.natural->centre.y, right.y * 8);
    struct Case
    {
        std::set<WalkPosition> far;
        WalkPosition expectedEnd;
    };
    const Case cases[] = {
        {{below, beside}, beside},        // both 64 px: the nearer middle wins over search order
        {{below, besideLower}, below},    // 64 px against 64.5 px: the shorter gap wins
    };
    for (const auto &c : cases)
    {
        std::vector<WallFinder::Candidate> pairs;
        WallFinder::evaluatePair(pairs, forge, gateway, &c.far);
        ASSERT_EQ(pairs.size(), 1u);
        ASSERT_FALSE(pairs[0].rejected());
        EXPECT_EQ(pairs[0].gapScore, 2);
        EXPECT_EQ(pairs[0].gapEnd1, Position(right.x * 8 + 4, right.y * 8 + 4));
        EXPECT_EQ(pairs[0].gapEnd2, Position(c.expectedEnd.x * 8 + 4, c.expectedEnd.y * 8 + 4)) << c.expectedEnd.x << "," << c.expectedEnd.y;
    }
}

TEST(WallSearchCandidateTest, PairsAreEvaluatedOnceAndRejectedWhenOverlappingOrBlocked)
{
    WallWorld world(naturalWithBottomExit(44, 8), ourMain);
    world.prepareSearch();
    std::vector<WallFinder::Candidate> pairs;
    // Touching side by side: evaluated (the outlines are closer than 64 px, so rejected, but listed once).
    WallFinder::evaluatePair(pairs, {20, 50}, {23, 50}, nullptr);
    WallFinder::evaluatePair(pairs, {20, 50}, {23, 50}, nullptr);
    ASSERT_EQ(pairs.size(), 1u);
    // Apart by three tiles: a real gap.
    WallFinder::evaluatePair(pairs, {20, 50}, {26, 50}, nullptr);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_FALSE(pairs[1].rejected());
    EXPECT_GE(pairs[1].gapScore, 2);
    // Overlapping footprints, and a Gateway on the cliff.
    WallFinder::evaluatePair(pairs, {20, 50}, {22, 51}, nullptr);
    WallFinder::evaluatePair(pairs, {20, 50}, {0, 0}, nullptr);
    ASSERT_EQ(pairs.size(), 4u);
    EXPECT_TRUE(pairs[2].rejected());
    EXPECT_TRUE(pairs[3].rejected());
}

TEST(WallSearchCandidateTest, ExitSetsAndPairsOnAHorizontalExit)
{
    WallWorld world(naturalWithBottomExit(44, 8), ourMain);
    world.prepareSearch();
    const auto ends = WallFinder::computeChokeEndCandidates();
    EXPECT_FALSE(ends.edgeCells1.empty());
    EXPECT_FALSE(ends.edgeCells2.empty());
    EXPECT_FALSE(ends.forges1.empty() && ends.forges2.empty());
    for (const auto &set : {ends.forges1, ends.forges2})
        for (const auto &f : set) EXPECT_TRUE(WallFinder::canPlace(Types::Protoss_Forge, f));
    const auto pairs = WallFinder::computePairs(ends);
    ASSERT_FALSE(pairs.empty());
    for (const auto &p : pairs)
    {
        EXPECT_FALSE(p.rejected());
        EXPECT_GE(p.gapScore, 2);
        EXPECT_LE(p.gapScore, 6);
        const double gap = p.gapEnd1.getDistance(p.gapEnd2);
        EXPECT_GE(gap, 64);
        EXPECT_LT(gap, 144);
    }
}

// ---- Choice ----

TEST(WallSearchChoiceTest, PairWeightFollowsTheShapeOfThePair)
{
    WallWorld world(naturalWithBottomExit(44, 8), ourMain);
    world.prepareSearch();
    const Position n = world.start.natural->centre;
    // Adjacent: Forge at (50, 30), Gateway right of it; the wall line's angle is atan(16 / 112).
    const TilePosition f{50, 30}, g{53, 30};
    const double wallAngle = std::atan(16.0 / 112.0);
    auto gapAt = [&](double degrees) {
        const double a = wallAngle + degrees * std::numbers::pi / 180;
        return std::pair{Position(1000, 1000), Position(1000 + int(std::lround(400 * std::cos(a))), 1000 + int(std::lround(400 * std::sin(a))))};
    };
    struct Case
    {
        const char *name;
        TilePosition forge, gateway;
        double degrees;   // gap line against wall line, adjacent pairs only
        double factor;
    };
    const Case cases[] = {
        {"adjacent, parallel", f, g, 0, 2},
        {"adjacent, 37 degrees", f, g, 37, 1},
        {"adjacent, -37 degrees", f, g, -37, 1},
        {"adjacent, 15 degrees", f, g, 15.5, 1.5},
        {"adjacent, 61 degrees", f, g, 61, 2},
        {"adjacent, 80 degrees", f, g, 80, 2.5},
        {"apart, about equally far", {n.x / 32 - 8, n.y / 32 + 20}, {n.x / 32 + 6, n.y / 32 + 20}, 0, 1},
        {"apart, one twice as far", {n.x / 32 - 2, n.y / 32 + 10}, {n.x / 32 + 2, n.y / 32 + 21}, 0, 2},
    };
    for (const auto &c : cases)
    {
        const auto [end1, end2] = gapAt(c.degrees);
        const WallFinder::Candidate pair{c.forge, c.gateway, 3, {1000, 1000}, end1, end2};
        EXPECT_DOUBLE_EQ(WallFinder::pairWeight(pair), 3 * c.factor) << c.name;
    }
}

TEST(WallSearchChoiceTest, GatewayExitTakesTheFirstOpenTileAroundTheGateway)
{
    WallWorld world(naturalWithBottomExit(44, 8), ourMain);
    world.prepareSearch();
    WallLayout layout;
    layout.gateway = {20, 50};
    EXPECT_EQ(WallFinder::gatewayExit(layout, Types::Protoss_Pylon, {40, 60}), TilePosition(20, 53));
    // A Pylon under the bottom-left ring tiles moves the exit along the ring, and leaves no tile placed.
    EXPECT_EQ(WallFinder::gatewayExit(layout, Types::Protoss_Pylon, {19, 53}), TilePosition(21, 53));
    EXPECT_TRUE(WallFinder::placedTiles.empty());
    // Every ring tile taken: no exit.
    WallFinder::place({19, 49}, 6, 5);
    EXPECT_EQ(WallFinder::gatewayExit(layout, Types::Protoss_Pylon, {40, 60}), WallFinder::noTile);
}

TEST(WallSearchChoiceTest, NaturalOptionsPowerTwoCannonsAtTheMineralLine)
{
    WallWorld world(naturalWithBottomExit(44, 8), ourMain);
    world.prepareSearch();
    WallFinder::computeNaturalOptions();
    ASSERT_FALSE(WallFinder::naturalOptions.empty());
    const TilePosition depot = world.start.natural->depotTile;
    int previous = 0;
    for (const auto &option : WallFinder::naturalOptions)
    {
        EXPECT_GE(option.score, previous);
        previous = option.score;
        // The exit is below the depot: the Pylon sits on the depot's bottom side.
        EXPECT_GE(option.pylon.y, depot.y + 2);
        ASSERT_EQ(option.cannons.size(), 2u);
        for (const auto &c : option.cannons)
        {
            EXPECT_TRUE(UnitUtil::isInPowerField(option.pylon.x, option.pylon.y, c.x, c.y, Types::Protoss_Photon_Cannon));
            EXPECT_FALSE(overlapsFootprint(c, Types::Protoss_Photon_Cannon, option.pylon, Types::Protoss_Pylon));
        }
        EXPECT_FALSE(overlapsFootprint(*option.cannons.begin(), Types::Protoss_Photon_Cannon, *option.cannons.rbegin(), Types::Protoss_Photon_Cannon));
    }
}

// ---- The whole search ----

TEST(WallSearchTest, WallsOffNaturalExits)
{
    struct Case
    {
        const char *name;
        host::MapData map;
    };
    Case cases[] = {
        {"horizontal exit", naturalWithBottomExit(44, 8)},
        {"vertical exit", naturalWithRightExit(14, 8)},
        {"diagonal exit", naturalWithDiagonalExit()},
        {"exit beside the natural", naturalBesideExit()},
        {"eggs at one end of the exit", naturalWithEggsAtTheExit()},
    };
    for (auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        WallWorld world(std::move(c.map), ourMain);
        ASSERT_TRUE(world.start.natural && world.start.naturalChoke);
        const WallLayout wall = WallFinder::findWall(world.start.main);
        expectSoundWall(wall);
        for (const auto &egg : eggTiles)
            for (const auto &[tile, type] : {std::pair{wall.forge, Types::Protoss_Forge}, std::pair{wall.gateway, Types::Protoss_Gateway}})
                EXPECT_FALSE(overlapsFootprint(egg, Types::Zerg_Egg, tile, type));
        // The natural's own static-defence spots are never covered by a wall piece.
        const auto &record = BuildingPlacement::getBaseStaticDefenseLocations(world.start.natural);
        std::vector<TilePosition> spots = record.cannons;
        if (record.pylon.isValid()) spots.push_back(record.pylon);
        for (const auto &spot : spots)
        {
            EXPECT_FALSE(overlapsFootprint(spot, Types::Protoss_Pylon, wall.forge, Types::Protoss_Forge));
            EXPECT_FALSE(overlapsFootprint(spot, Types::Protoss_Pylon, wall.gateway, Types::Protoss_Gateway));
        }
    }
}

TEST(WallSearchTest, ExitTooWideGetsNoWall)
{
    WallWorld world(naturalWithBottomExit(36, 22), ourMain);
    ASSERT_TRUE(world.start.natural && world.start.naturalChoke);
    const WallLayout wall = WallFinder::findWall(world.start.main);
    EXPECT_FALSE(wall.forge.isValid());
    EXPECT_FALSE(wall.pylon.isValid());
    EXPECT_TRUE(wall.cannons.empty());
}

TEST(WallSearchTest, NarrowExitNeverClosesTheWayOut)
{
    WallWorld world(naturalWithBottomExit(46, 2), ourMain);
    ASSERT_TRUE(world.start.natural && world.start.naturalChoke);
    const WallLayout wall = WallFinder::findWall(world.start.main);
    if (wall.forge.isValid()) { EXPECT_NE(WallFinder::pathLength(), 0); }
    world.prepareSearch();
    for (const auto &p : WallFinder::computePairs(WallFinder::computeChokeEndCandidates()))
    {
        const double gap = p.gapEnd1.getDistance(p.gapEnd2);
        EXPECT_GE(gap, 64);
        EXPECT_LT(gap, 144);
    }
}

TEST(WallSearchTest, ExitBesideTheNaturalTakesAPylonOptionWithItsNaturalCannons)
{
    WallWorld world(naturalBesideExit(), ourMain);
    const WallLayout wall = WallFinder::findWall(world.start.main);
    ASSERT_TRUE(wall.pylon.isValid());
    const auto option = std::ranges::find(WallFinder::naturalOptions, wall.pylon, &WallFinder::NaturalOption::pylon);
    ASSERT_NE(option, WallFinder::naturalOptions.end());
    EXPECT_EQ(wall.naturalCannons, std::vector<TilePosition>(option->cannons.begin(), option->cannons.end()));
    for (const auto &c : wall.naturalCannons)
    {
        EXPECT_TRUE(WallFinder::placedTiles.contains(c));
        EXPECT_FALSE(overlapsFootprint(c, Types::Protoss_Photon_Cannon, wall.forge, Types::Protoss_Forge));
        EXPECT_FALSE(overlapsFootprint(c, Types::Protoss_Photon_Cannon, wall.gateway, Types::Protoss_Gateway));
    }
    // The first pass found the wall, so only the natural's Nexus was ever reserved.
    EXPECT_EQ(WallFinder::reservedTiles.size(), 12u);
    // Wall cannons never share ground with each other; one may be a natural cannon too.
    for (size_t i = 0; i < wall.cannons.size(); ++i)
        for (size_t j = i + 1; j < wall.cannons.size(); ++j)
            EXPECT_FALSE(overlapsFootprint(wall.cannons[i], Types::Protoss_Photon_Cannon, wall.cannons[j], Types::Protoss_Photon_Cannon));
}

TEST(WallSearchTest, SecondPassKeepsTheNaturalsOwnDefenceSpotsFree)
{
    // The exit is far below the depot: no Pylon beside the depot powers a wall there.
    WallWorld world(naturalWithBottomExit(44, 8), ourMain);
    const auto &record = BuildingPlacement::getBaseStaticDefenseLocations(world.start.natural);
    ASSERT_TRUE(record.pylon.isValid());
    ASSERT_FALSE(record.cannons.empty());
    const WallLayout wall = WallFinder::findWall(world.start.main);
    ASSERT_TRUE(wall.pylon.isValid());
    EXPECT_TRUE(wall.naturalCannons.empty());
    std::vector<std::pair<TilePosition, BWAPI::UnitType>> pieces = {
        {wall.forge, Types::Protoss_Forge}, {wall.gateway, Types::Protoss_Gateway}, {wall.pylon, Types::Protoss_Pylon}};
    for (const auto &c : wall.cannons) pieces.emplace_back(c, Types::Protoss_Photon_Cannon);
    std::vector<TilePosition> spots = record.cannons;
    spots.push_back(record.pylon);
    for (const auto &spot : spots)
    {
        EXPECT_TRUE(WallFinder::reservedTiles.contains(spot));
        for (const auto &[tile, type] : pieces) EXPECT_FALSE(overlapsFootprint(spot, Types::Protoss_Pylon, tile, type));
    }
}

TEST(WallSearchTest, WithoutPylonOptionsTheWallAvoidsTheNaturalsOwnDefenceSpots)
{
    WallWorld world(naturalBesideExit(), ourMain);
    // No option powers any pair: only the second pass can find a wall. Find it once without a record
    // for the natural, then give the natural defence spots under that wall's Forge and Gateway.
    auto searchWithoutOptions = [&] {
        world.prepareSearch();
        WallFinder::naturalOptions.clear();
        return WallFinder::findWallLayout();
    };
    BuildingPlacement::staticDefenseLocations.erase(world.start.natural);
    const WallLayout first = searchWithoutOptions();
    ASSERT_TRUE(first.pylon.isValid());
    BaseStaticDefenseLocations record;
    record.pylon = first.forge;
    record.cannons = {first.gateway};
    BuildingPlacement::staticDefenseLocations[world.start.natural] = record;

    const WallLayout wall = searchWithoutOptions();
    EXPECT_TRUE(WallFinder::reservedTiles.contains(first.forge));
    EXPECT_TRUE(WallFinder::reservedTiles.contains(first.gateway));
    ASSERT_TRUE(wall.pylon.isValid());   // another pair still walls the exit
    std::vector<std::pair<TilePosition, BWAPI::UnitType>> pieces = {
        {wall.forge, Types::Protoss_Forge}, {wall.gateway, Types::Protoss_Gateway}, {wall.pylon, Types::Protoss_Pylon}};
    for (const auto &c : wall.cannons) pieces.emplace_back(c, Types::Protoss_Photon_Cannon);
    for (const auto &spot : {record.pylon, record.cannons[0]})
        for (const auto &[tile, type] : pieces)
            EXPECT_FALSE(overlapsFootprint(spot, Types::Protoss_Pylon, tile, type)) << spot.x << "," << spot.y << " under " << type.getName();
    expectSoundWall(wall);
}

TEST(WallSearchRealMapTest, PlannedWallsAreSound)
{
    for (const char *name : {"FightingSpirit", "CircuitBreaker", "Destination", "HeartbreakRidge", "Icarus", "LaMancha11"})
    {
        SCOPED_TRACE(name);
        auto map = MapTest::realMap(name);
        if (!map) GTEST_SKIP() << "real maps not available";
        WallWorld world(std::move(*map), BWAPI::TilePositions::Invalid);
        ASSERT_TRUE(world.start.main);
        const WallLayout wall = WallFinder::findWall(world.start.main);
        if (wall.forge.isValid()) expectSoundWall(wall);
    }
}

TEST(WallSearchChoiceTest, NextCannonNeverStandsOnAPlugPosition)
{
    WallWorld world(naturalWithBottomExit(44, 8), ourMain);
    WallLayout wall = WallFinder::findWall(world.start.main);
    ASSERT_TRUE(wall.pylon.isValid());
    const int base = [] {
        // The reference path as it was before any piece went down.
        const auto placed = std::exchange(WallFinder::placedTiles, {});
        const int length = WallFinder::pathLength();
        WallFinder::placedTiles = placed;
        return length;
    }();
    const TilePosition best = WallFinder::nextCannon(wall, base, {});
    ASSERT_TRUE(best.isValid());
    EXPECT_TRUE(WallFinder::canPlace(Types::Protoss_Photon_Cannon, best));
    wall.plugPositions.insert(Position(best.x * 32 + 40, best.y * 32 + 40));
    const TilePosition next = WallFinder::nextCannon(wall, base, {});
    EXPECT_NE(next, best);
    // A preferred tile needs no further test.
    EXPECT_EQ(WallFinder::nextCannon(wall, base, {best}), best);
}

// The walls chosen on the test maps, piece by piece. The choice follows from many ranked candidates,
// each tested by a path search; the search may find them in any order it likes, but which candidate
// wins must never change: the best one by value that keeps the way out open, the first found among
// equals.
TEST(WallSearchChoiceTest, ChosenWallsStayTheSame)
{
    struct Case
    {
        const char *name;
        host::MapData map;
        bool withoutPylonOptions; // only the second pass, with a Pylon anywhere, can wall the exit
        TilePosition forge, gateway, pylon;
        std::vector<TilePosition> cannons;
    };
    Case cases[] = {
        {"horizontal exit", naturalWithBottomExit(44, 8), false, {44, 36}, {48, 35}, {50, 33}, {{44, 34}, {48, 33}, {44, 32}, {50, 31}, {48, 31}, {52, 30}}},
        {"vertical exit", naturalWithRightExit(14, 8), false, {63, 20}, {64, 17}, {58, 17}, {{62, 18}, {62, 16}, {61, 20}, {60, 18}, {60, 16}, {59, 20}}},
        {"diagonal exit", naturalWithDiagonalExit(), false, {62, 34}, {66, 31}, {63, 30}, {{62, 32}, {61, 30}, {65, 27}, {59, 29}, {61, 28}, {59, 27}}},
        {"exit beside the natural", naturalBesideExit(), false, {44, 17}, {48, 17}, {47, 13}, {{44, 15}, {42, 16}, {49, 15}, {46, 15}, {51, 15}, {45, 13}}},
        {"exit beside the natural, no Pylon options", naturalBesideExit(), true, {44, 22}, {48, 21}, {47, 18}, {{44, 20}, {50, 19}, {46, 20}, {44, 18}, {50, 17}, {48, 16}}},
        {"eggs at one end of the exit", naturalWithEggsAtTheExit(), false, {44, 36}, {48, 35}, {50, 33}, {{48, 33}, {44, 33}, {50, 31}, {48, 31}, {44, 31}, {52, 30}}},
    };
    for (auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        WallWorld world(std::move(c.map), ourMain);
        WallLayout wall;
        if (c.withoutPylonOptions)
        {
            world.prepareSearch();
            WallFinder::naturalOptions.clear();
            wall = WallFinder::findWallLayout();
        }
        else
            wall = WallFinder::findWall(world.start.main);
        EXPECT_EQ(wall.forge, c.forge);
        EXPECT_EQ(wall.gateway, c.gateway);
        EXPECT_EQ(wall.pylon, c.pylon);
        EXPECT_EQ(wall.cannons, c.cannons);
    }
}
