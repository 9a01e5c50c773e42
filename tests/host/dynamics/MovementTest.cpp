#include "Scenario.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace host;
using namespace hosttest;
namespace UT = BWAPI::UnitTypes;
namespace O = BWAPI::Orders;

namespace
{
    // A wall across the open map at tile columns 30-31 from row 4 to row 47, of terrain or of Pylons.
    MapData walledMap(bool buildings)
    {
        MapBuilder builder(64, 64);
        builder.room(0, 0, 64, 64).startLocation({2, 2}).startLocation({58, 58});
        if (!buildings) builder.block(30, 4, 2, 44);
        return builder.build();
    }

    void populate(HostGame &game, bool buildings)
    {
        game.createBuilding(0, UT::Protoss_Nexus, {2, 2});
        game.createBuilding(1, UT::Zerg_Hatchery, {58, 58});
        if (buildings)
            for (int y = 4; y < 48; y += 2) game.createBuilding(1, UT::Protoss_Pylon, {30, y});
    }
}

TEST(Movement, GroundUnitsWalkAroundTerrainAndBuildingsFlyersFlyStraight)
{
    for (bool buildings : {false, true})
    {
        SCOPED_TRACE(buildings ? "wall of buildings" : "wall of terrain");
        Scenario s(walledMap(buildings));
        HostGame &game = s.game;
        populate(game, buildings);
        const BWAPI::Position from(25 * 32, 30 * 32), to(36 * 32, 30 * 32);
        HostUnit &zealot = game.createUnit(0, UT::Protoss_Zealot, from);
        HostUnit &scout = game.createUnit(0, UT::Protoss_Scout, BWAPI::Position(from.x, from.y + 16));
        ASSERT_TRUE(s.view(zealot)->move(to));
        ASSERT_TRUE(s.view(scout)->move(BWAPI::Position(to.x, to.y + 16)));

        int scoutArrival = -1;
        const int zealotArrival = s.framesUntil([&] {
            EXPECT_FALSE(zealot.position.x / 32 >= 30 && zealot.position.x / 32 <= 31 && zealot.position.y / 32 >= 4 && zealot.position.y / 32 < 48)
                << "inside the wall at " << zealot.position.x << "," << zealot.position.y;
            EXPECT_EQ(scout.position.y, from.y + 16) << "the Scout keeps its straight line";
            if (scoutArrival < 0 && scout.position == BWAPI::Position(to.x, to.y + 16)) scoutArrival = game.frame();
            return zealot.position == to;
        }, 1000);
        // Around the end of the wall at row 48: about 2 x sqrt(5.5^2 + 18^2) tiles at 4 pixels a frame.
        const double around = 2 * std::hypot(5.5 * 32, 18 * 32) / UT::Protoss_Zealot.topSpeed();
        EXPECT_NEAR(zealotArrival, around, around * 0.15);
        EXPECT_EQ(zealot.order, O::PlayerGuard);
        EXPECT_FALSE(zealot.moving);
        // Straight over the wall: the distance at top speed, plus half a frame per frame of speeding up
        // and of braking (top speed / acceleration frames each).
        const double straight = (to.x - from.x) / UT::Protoss_Scout.topSpeed();
        const double speedUp = UT::Protoss_Scout.topSpeed() / (UT::Protoss_Scout.acceleration() / 256.0);
        EXPECT_NEAR(scoutArrival, straight + speedUp, 8);
    }
}

TEST(Movement, GroundUnitsSentToOneSpotSpreadOut)
{
    Scenario s(openMap());
    HostGame &game = s.game;
    game.createBuilding(0, UT::Protoss_Nexus, {2, 2});
    game.createBuilding(1, UT::Zerg_Hatchery, {58, 58});
    std::vector<HostUnit *> zealots;
    for (int i = 0; i < 4; ++i)
    {
        zealots.push_back(&game.createUnit(0, UT::Protoss_Zealot, {600 + 30 * i, 600}));
        ASSERT_TRUE(s.view(*zealots.back())->move({1000, 1000}));
    }
    game.advanceFrames(300);
    for (std::size_t i = 0; i < zealots.size(); ++i)
        for (std::size_t j = i + 1; j < zealots.size(); ++j)
            EXPECT_GE(zealots[i]->position.getDistance(zealots[j]->position), 18.0) << i << " and " << j;
}

// A gap of four walk cells (32 pixels) straddling a tile border closes both tiles to the tile grid;
// units that fit through it find it cell by cell, a wider one is told it cannot get there.
TEST(Movement, NarrowPassagesFoundCellByCell)
{
    MapBuilder builder(48, 20);
    builder.room(0, 0, 48, 20).startLocation({2, 2}).startLocation({42, 2});
    builder.blockWalk(88, 0, 8, 38).blockWalk(88, 42, 8, 38);
    Scenario s(builder.build());
    HostGame &game = s.game;
    game.createBuilding(0, UT::Protoss_Nexus, {2, 2});
    game.createBuilding(1, UT::Zerg_Hatchery, {42, 2});
    const BWAPI::Position to(34 * 32, 10 * 32);
    for (const auto type : {UT::Protoss_Probe, UT::Protoss_Zealot, UT::Zerg_Ultralisk})
    {
        SCOPED_TRACE(type.getName());
        HostUnit &unit = game.createUnit(0, type, {12 * 32, 10 * 32});
        ASSERT_TRUE(s.view(unit)->move(to));
        const int frames = s.framesUntil([&] { return unit.position == to || unit.stuck; }, 600);
        if (type == UT::Zerg_Ultralisk)
        {
            EXPECT_TRUE(unit.stuck);
            EXPECT_LT(unit.position.x, 88 * 8);
        }
        else
        {
            EXPECT_EQ(unit.position, to);
            EXPECT_NEAR(frames, (to.x - 12 * 32) / type.topSpeed(), 20);
        }
        game.killUnit(unit);
    }
}

// The open grids of the searches follow the buildings: a gap a Gateway closes is walked through
// once the Gateway is gone, by the tile grid and by the cell-by-cell search alike.
TEST(Movement, PathsFollowABuildingThatClosedAGap)
{
    MapBuilder builder(48, 20);
    builder.room(0, 0, 48, 20).startLocation({2, 2}).startLocation({42, 2});
    builder.blockWalk(88, 0, 8, 36).blockWalk(88, 48, 8, 32);
    Scenario s(builder.build());
    HostGame &game = s.game;
    game.createBuilding(0, UT::Protoss_Nexus, {2, 2});
    game.createBuilding(1, UT::Zerg_Hatchery, {42, 2});
    HostUnit &gateway = game.createBuilding(0, UT::Protoss_Gateway, {21, 9});
    const BWAPI::Position to(34 * 32, 10 * 32);
    for (const auto type : {UT::Protoss_Zealot, UT::Protoss_Dragoon})
    {
        SCOPED_TRACE(type.getName());
        HostUnit &unit = game.createUnit(0, type, {12 * 32, 10 * 32});
        ASSERT_TRUE(s.view(unit)->move(to));
        EXPECT_GT(s.framesUntil([&] { return unit.stuck; }, 100), 0);
        EXPECT_LT(unit.position.x, 21 * 32);
        game.killUnit(unit);
    }
    game.killUnit(gateway);
    for (const auto type : {UT::Protoss_Zealot, UT::Protoss_Dragoon})
    {
        SCOPED_TRACE(type.getName());
        HostUnit &unit = game.createUnit(0, type, {12 * 32, 10 * 32});
        ASSERT_TRUE(s.view(unit)->move(to));
        EXPECT_GT(s.framesUntil([&] { return unit.position == to; }, 600), 0);
        game.killUnit(unit);
    }
}

// A building that lifts off and lands in a narrow gap closes it, even though the set of standing
// buildings is the same again as before it lifted.
TEST(Movement, ABuildingLandingInANarrowGapClosesIt)
{
    MapBuilder builder(48, 20);
    builder.room(0, 0, 48, 20).startLocation({2, 2}).startLocation({42, 2});
    builder.blockWalk(88, 0, 8, 38).blockWalk(88, 42, 8, 38);
    Scenario s(builder.build());
    HostGame &game = s.game;
    game.createBuilding(0, UT::Protoss_Nexus, {2, 2});
    game.createBuilding(1, UT::Zerg_Hatchery, {42, 2});
    HostUnit &barracks = game.createBuilding(0, UT::Terran_Barracks, {4, 14});
    const BWAPI::Position to(34 * 32, 10 * 32);

    HostUnit &first = game.createUnit(0, UT::Protoss_Probe, {12 * 32, 10 * 32});
    ASSERT_TRUE(s.view(first)->move(to));
    ASSERT_GT(s.framesUntil([&] { return first.position == to; }, 600), 0) << "the gap is open";
    game.killUnit(first);

    // Off, and down again in the gap: the same buildings stand, one of them elsewhere.
    barracks.lifted = true;
    game.advanceFrame();
    game.advanceFrame();
    barracks.position = BWAPI::Position(21 * 32 + 64, 9 * 32 + 48);
    barracks.lifted = false;
    game.advanceFrame();

    HostUnit &second = game.createUnit(0, UT::Protoss_Probe, {12 * 32, 10 * 32});
    ASSERT_TRUE(s.view(second)->move(to));
    EXPECT_GT(s.framesUntil([&] { return second.stuck; }, 200), 0);
    EXPECT_LT(second.position.x, 21 * 32);
}

// A ground unit caught inside a building's footprint is not stuck there: sent anywhere, it walks
// out to the nearest open tile and on.
TEST(Movement, AUnitCaughtInsideABuildingWalksOut)
{
    struct Case
    {
        BWAPI::Position inside; // a spot within the Nexus at tiles (23..26, 23..25)
        BWAPI::Position to;
    };
    const Case cases[] = {
        {{800, 790}, {200, 200}},
        {{760, 770}, {1500, 1500}},
        {{850, 810}, {800, 1400}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.inside.x) + "," + std::to_string(c.inside.y));
        Scenario s(openMap());
        HostGame &game = s.game;
        game.createBuilding(0, UT::Protoss_Nexus, {23, 23});
        game.createBuilding(1, UT::Zerg_Hatchery, {50, 50});
        HostUnit &probe = game.createUnit(0, UT::Protoss_Probe, c.inside);
        ASSERT_TRUE(s.view(probe)->move(c.to));
        EXPECT_GT(s.framesUntil([&] { return probe.position.getApproxDistance(c.to) <= 8; }, 800), 0)
            << "stopped at " << probe.position.x << "," << probe.position.y;
    }
}
