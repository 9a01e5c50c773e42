/*
 * Takes a Zerg base through the creep cycle on an open map: a Hatchery completes, its creep grows
 * outwards step by step to a limit, then shrinks once it dies. Creep fed by another Hatchery, or
 * laid by hand, has to outlast that.
 */
#include "Scenario.h"

#include <gtest/gtest.h>

using namespace host;
using namespace hosttest;
namespace UT = BWAPI::UnitTypes;

TEST(Creep, SpreadsRingByRingFromANewHatcheryAndRecedesWhenItDies)
{
    HostGame game(openMap(), {PlayerSetup{"Us", BWAPI::Races::Zerg, 0}, PlayerSetup{"Them", BWAPI::Races::Protoss, 1}});
    game.createBuilding(0, UT::Zerg_Hatchery, {2, 2});
    game.createBuilding(1, UT::Protoss_Nexus, {56, 56});
    installDynamics(game);
    game.setCreep({50, 10}, true); // creep a scenario lays by hand stays
    HostUnit &hatchery = game.createBuilding(0, UT::Zerg_Hatchery, {30, 30});
    // One frame of build time is left, so completion falls within the two frames below and growth
    // is timed from a known start.
    hatchery.completed = false;
    hatchery.remainingBuildTime = 1;
    const int cx = hatchery.position.x / 32, cy = hatchery.position.y / 32;
    game.advanceFrames(2);
    ASSERT_TRUE(hatchery.completed);
    EXPECT_FALSE(game.hasCreep(cx + 8, cy)) << "not at once";
    // One tile outwards every 48 frames: 8 tiles after 8 steps.
    game.advanceFrames(48 * 4);
    EXPECT_TRUE(game.hasCreep(cx + 3, cy));
    EXPECT_FALSE(game.hasCreep(cx + 7, cy));
    // Nine steps in total, so the bare tile at distance 9 shows the limit of 8, not a lack of
    // time.
    game.advanceFrames(48 * 5);
    EXPECT_TRUE(game.hasCreep(cx + 8, cy));
    EXPECT_FALSE(game.hasCreep(cx + 9, cy));

    game.killUnit(hatchery);
    game.advanceFrames(48);
    EXPECT_FALSE(game.hasCreep(cx + 8, cy)) << "the edge goes first";
    EXPECT_TRUE(game.hasCreep(cx + 3, cy));
    game.advanceFrames(48 * 12);
    EXPECT_FALSE(game.hasCreep(cx, cy));
    EXPECT_TRUE(game.hasCreep(3, 3)) << "the other Hatchery still feeds its own";
    EXPECT_TRUE(game.hasCreep(50, 10));
}
