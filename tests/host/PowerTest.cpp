/*
 * Checks where a Pylon gives power and to whom, on a small two-player map. The first test probes
 * single pixels around one Pylon; the second asks through both players' game views and through the
 * Gateways themselves. The second changes the Pylon's state step by step, so its checks depend on
 * their order.
 */
#include "TestMaps.h"

#include "host/HostGame.h"

#include <BWAPI/Game.h>
#include <BWAPI/Unit.h>

#include <gtest/gtest.h>

using namespace host;
namespace UT = BWAPI::UnitTypes;

TEST(Power, PylonFieldHasTheGameShape)
{
    HostGame game(hosttest::twoBaseMap(), {PlayerSetup{"Us", BWAPI::Races::Protoss, 0}, PlayerSetup{"Them", BWAPI::Races::Protoss, 1}});
    const BWAPI::Position pylon(1024, 1024);
    game.createUnit(0, UT::Protoss_Pylon, pylon);
    BWAPI::Game *g = game.view(0);

    // Offsets from the Pylon's centre in pixels: a field 16 cells of 32 wide and 10 high with cut corners.
    struct Case
    {
        int dx, dy;
        bool powered;
    };
    // Most bounds are tested on both sides of an edge. The narrow top row is half-open, from -96
    // to 95, which makes six cells of 32; the outer edge excludes -256 as well as 256.
    const Case cases[] = {
        {0, 0, true},
        {255, 0, true}, {256, 0, false}, {-255, 0, true}, {-256, 0, false},      // left and right edges
        {0, 159, true}, {0, 160, false}, {0, -159, true}, {0, -160, false},      // top and bottom edges
        {-96, -159, true}, {-97, -159, false}, {95, -159, true}, {96, -159, false}, // narrow top row
        {180, -100, true}, {200, -100, false},                                  // second row
        {-220, -70, true}, {-230, -70, false},                                  // third row
        {-255, -65, false}, {-255, -64, true}, {-255, 63, true}, {-255, 64, false}, // full middle rows
        {200, 150, false}, {95, 150, true}, {96, 150, false},                   // narrow bottom row
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(g->hasPowerPrecise(pylon.x + c.dx, pylon.y + c.dy), c.powered) << c.dx << "," << c.dy;
    }
}

TEST(Power, OnlyOwnCompletedPylonsPowerBuildingsThatNeedIt)
{
    HostGame game(hosttest::twoBaseMap(), {PlayerSetup{"Us", BWAPI::Races::Protoss, 0}, PlayerSetup{"Them", BWAPI::Races::Protoss, 1}});
    HostUnit &pylon = game.createBuilding(0, UT::Protoss_Pylon, {30, 30});
    HostUnit &gateway = game.createBuilding(0, UT::Protoss_Gateway, {32, 30});
    HostUnit &enemyGateway = game.createBuilding(1, UT::Protoss_Gateway, {20, 30});
    // The Pylon's centre is (992, 992) and the Gateway's (1088, 1008), so the offset (96, 16)
    // falls in the full middle rows.
    const BWAPI::Position at = gateway.position;

    EXPECT_TRUE(game.view(0)->hasPowerPrecise(at.x, at.y, UT::Protoss_Gateway));
    EXPECT_FALSE(game.view(1)->hasPowerPrecise(at.x, at.y, UT::Protoss_Gateway)) << "another player's Pylon";
    EXPECT_TRUE(game.view(1)->hasPowerPrecise(at.x, at.y, UT::Protoss_Nexus)) << "needs no power";
    EXPECT_TRUE(game.view(0)->hasPower(32, 30, UT::Protoss_Gateway)) << "tested at the building's centre";
    EXPECT_TRUE(game.unitView(0, gateway)->isPowered());
    EXPECT_FALSE(game.unitView(1, enemyGateway)->isPowered());

    // No frame is advanced before the checks below, so power has to follow the flag at once.
    pylon.completed = false;
    EXPECT_FALSE(game.view(0)->hasPowerPrecise(at.x, at.y, UT::Protoss_Gateway));
    EXPECT_FALSE(game.unitView(0, gateway)->isPowered());
    // Completed again first, so that the loss of power below comes from the death alone.
    pylon.completed = true;
    game.killUnit(pylon);
    EXPECT_FALSE(game.unitView(0, gateway)->isPowered());
}
