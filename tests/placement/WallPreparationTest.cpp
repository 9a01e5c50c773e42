#include "UnitsTestSupport.h"

#include "host/HostGame.h"
#include "host/MapBuilder.h"
#include "map/Base.h"
#include "map/Map.h"
#include "map/PlayerBases.h"
#include "map/Walkability.h"
#include "placement/BuildingPlacement.h"
#include "placement/WallFinder.h"
#include "placement/WallPreparation.h"

#include <BWAPI/Game.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    using Side = host::MapBuilder::Side;
    using BWAPI::TilePosition;

    // Our main on high ground in the top-left, a ramp down into the natural, whose exit is a
    // passage in its bottom cliff into open ground holding the enemy.
    host::MapData naturalWithBottomExit()
    {
        host::MapBuilder b(96, 80);
        b.room(2, 2, 24, 24, host::GroundLevel::High).ramp(26, 12, 6, 4, host::GroundLevel::Low, host::GroundLevel::High, Side::Left);
        b.room(32, 2, 30, 30).room(44, 32, 8, 4).room(2, 36, 92, 42);
        b.base({10, 10}, Side::Left, Side::Top).base({46, 6}, Side::Top, Side::Right).base({80, 66}, Side::Right, Side::Bottom);
        b.startLocation({10, 10}).startLocation({80, 66});
        return b.build();
    }

    // Placement started against an enemy of the given race.
    class World
    {
    public:
        explicit World(BWAPI::Race enemyRace)
        {
            std::vector<host::PlayerSetup> players = {{"Us", BWAPI::Races::Protoss, 0}, {"Them", enemyRace, 1}};
            game = std::make_unique<host::HostGame>(naturalWithBottomExit(), players, 5);
            startWorldModel(*game);
            BuildingPlacement::initialize();
            main = Map::getPlayerBases(game->view(0)->self()).main;
        }
        ~World()
        {
            WallPreparation::forget();
            stopWorldModel();
        }

        std::unique_ptr<host::HostGame> game;
        Base *main = nullptr;
    };

    void expectSameWall(const WallLayout &actual, const WallLayout &expected)
    {
        EXPECT_EQ(actual.forge, expected.forge);
        EXPECT_EQ(actual.gateway, expected.gateway);
        EXPECT_EQ(actual.pylon, expected.pylon);
        EXPECT_EQ(actual.cannons, expected.cannons);
        EXPECT_EQ(actual.naturalCannons, expected.naturalCannons);
        EXPECT_EQ(actual.gapSize, expected.gapSize);
        EXPECT_EQ(actual.gapCenter, expected.gapCenter);
        EXPECT_EQ(actual.plugPositions, expected.plugPositions);
        EXPECT_EQ(actual.insideTiles, expected.insideTiles);
        EXPECT_EQ(actual.outsideTiles, expected.outsideTiles);
        EXPECT_EQ(actual.nearOutsideTiles, expected.nearOutsideTiles);
    }
}

TEST(WallPreparationTest, AgainstProtossTheFirstRequestTakesTheWallSearchedAtStartUp)
{
    World world(BWAPI::Races::Protoss);
    ASSERT_TRUE(world.main);
    // A search by the request would set the natural again.
    WallFinder::natural = nullptr;
    const WallLayout &wall = BuildingPlacement::getWall();
    EXPECT_EQ(WallFinder::natural, nullptr);
    ASSERT_TRUE(wall.forge.isValid() && wall.gateway.isValid() && wall.pylon.isValid());
    expectSameWall(wall, WallFinder::findWall(world.main));
    // Handed out once: nothing is left for a later request.
    EXPECT_FALSE(WallPreparation::take(world.main).has_value());
}

// Against Zerg the wall is planned at start-up outright; against Terran the first request may come late.
TEST(WallPreparationTest, OnlyTheEngineAgainstProtossGetsAWallAhead)
{
    for (const BWAPI::Race race : {BWAPI::Races::Terran, BWAPI::Races::Zerg})
    {
        SCOPED_TRACE(race.getName());
        World world(race);
        EXPECT_FALSE(WallPreparation::take(world.main).has_value());
    }
}

// Whatever the search reads that changed since start-up makes the request search afresh, so the
// wall is the one found from the present state.
TEST(WallPreparationTest, AChangedInputSinceStartUpMeansAFreshSearch)
{
    struct Case
    {
        const char *name;
        std::function<void(const WallLayout &prepared, Base *natural)> change;
    };
    const Case cases[] = {
        {"ground occupied under the prepared Forge",
         [](const WallLayout &prepared, Base *) { Walkability::setWalkable(false, prepared.forge.x, prepared.forge.y, 3, 2); }},
        {"the natural's defence record moved",
         [](const WallLayout &prepared, Base *natural) {
             BuildingPlacement::staticDefenseLocations[natural].pylon = prepared.gateway;
         }},
        {"a mineral field of the natural gone",
         [](const WallLayout &, Base *natural) { natural->minerals.pop_back(); }},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        World world(BWAPI::Races::Protoss);
        ASSERT_TRUE(world.main);
        Base *natural = WallFinder::siteOf(world.main).natural;
        ASSERT_TRUE(natural);
        ASSERT_FALSE(natural->minerals.empty());
        const WallLayout prepared = WallFinder::findWall(world.main);
        ASSERT_TRUE(prepared.forge.isValid());

        c.change(prepared, natural);
        const WallLayout expected = WallFinder::findWall(world.main);
        WallFinder::natural = nullptr;
        const WallLayout &wall = BuildingPlacement::getWall();
        EXPECT_EQ(WallFinder::natural, natural);
        expectSameWall(wall, expected);
    }
}
