/*
 * Sets upgrade levels directly on a player and measures what they change in play: reach, damage,
 * speed, sight and the energy limit. Each measurement builds its own Field, so no upgrade or unit
 * carries over to the next, and most of them run with and without the upgrade to show that the
 * difference comes from it.
 */
#include "Scenario.h"

#include <gtest/gtest.h>

using namespace host;
using namespace hosttest;
namespace UT = BWAPI::UnitTypes;
namespace UP = BWAPI::UpgradeTypes;

namespace
{
    struct Field
    {
        Field() : s(openMap(), BWAPI::Races::Terran)
        {
            s.game.createBuilding(0, UT::Protoss_Nexus, {2, 2});
            s.game.createBuilding(1, UT::Terran_Command_Center, {56, 56});
            // Only the enemy gets the whole map here. Player 0 must keep its real sight for the
            // Observer check, so the blocks that attack a depot call revealAll(0) themselves.
            s.game.revealAll(1);
        }
        Scenario s;
    };
}

TEST(UpgradeEffects, RangeDamageSpeedSightAndEnergyFollowTheUpgrades)
{
    // Singularity Charge: a Dragoon holding position reaches a depot 150 pixels away only with it.
    for (bool upgraded : {false, true})
    {
        Field f;
        f.s.game.revealAll(0);
        if (upgraded) f.s.game.player(0).upgradeLevels[UP::Singularity_Charge] = 1;
        HostUnit &dragoon = f.s.game.createUnit(0, UT::Protoss_Dragoon, {1000, 1000});
        HostUnit &depot = f.s.game.createBuilding(1, UT::Terran_Supply_Depot, {0, 0});
        // Moves the depot off the tile grid, since whole tiles could not give a gap of exactly 150
        // pixels between the two edges. That lies between the Dragoon's normal 4 tiles (128) and
        // its upgraded 6 (192).
        depot.position = BWAPI::Position(1000 + UT::Protoss_Dragoon.dimensionRight() + 1 + 150 + UT::Terran_Supply_Depot.dimensionLeft(), 1000);
        // Holding position keeps the Dragoon from walking closer, which would bring the depot into
        // range without the upgrade too.
        ASSERT_TRUE(f.s.view(dragoon)->issueCommand(BWAPI::UnitCommand(f.s.view(dragoon), BWAPI::UnitCommandTypes::Hold_Position, nullptr, 0, 0, 0)));
        f.s.game.advanceFrames(80);
        EXPECT_EQ(depot.hitPoints < 500, upgraded);
    }
    // Protoss Ground Weapons: a Zealot's blades strike for 8 + 1 a level, less the depot's armour.
    for (int level : {0, 2})
    {
        Field f;
        f.s.game.revealAll(0);
        f.s.game.player(0).upgradeLevels[UP::Protoss_Ground_Weapons] = level;
        HostUnit &zealot = f.s.game.createUnit(0, UT::Protoss_Zealot, {1000, 1000});
        HostUnit &depot = f.s.game.createBuilding(1, UT::Terran_Supply_Depot, {33, 30});
        ASSERT_TRUE(f.s.view(zealot)->attack(f.s.view(0, depot)));
        ASSERT_GT(f.s.framesUntil([&] { return depot.hitPoints < 500; }, 200), 0);
        // The wait ends at the first damage, so exactly one attack is counted. Armour of 1 is
        // taken from each of the two blades: level 0 leaves 500 - 14 = 486, level 2 leaves 500 -
        // 18 = 482.
        EXPECT_EQ(depot.hitPoints, 500 - 2 * (8 + level - 1));
    }
    // Leg Enhancements: half again as fast.
    {
        Field f;
        f.s.game.player(0).upgradeLevels[UP::Leg_Enhancements] = 1;
        HostUnit &fast = f.s.game.createUnit(0, UT::Protoss_Zealot, {200, 1000});
        ASSERT_TRUE(f.s.view(fast)->move({1800, 1000}));
        f.s.game.advanceFrames(100);
        const double moved = fast.position.x - 200;
        // At a top speed of 4 this expects about 588 pixels, give or take a tenth, far short of
        // the 1600 to the target. Without the upgrade the ratio would be near 0.67.
        EXPECT_NEAR(moved / (UT::Protoss_Zealot.topSpeed() * 1.5 * 98), 1.0, 0.1);
    }
    // Sensor Array: an Observer sees 11 tiles instead of 9.
    for (bool upgraded : {false, true})
    {
        Field f;
        if (upgraded) f.s.game.player(0).upgradeLevels[UP::Sensor_Array] = 1;
        f.s.game.createUnit(0, UT::Protoss_Observer, {32 * 30 + 16, 32 * 30 + 16});
        f.s.game.advanceFrame();
        // The Observer stands in the middle of tile (30, 30). Ten tiles away lies between the two
        // sight ranges, while eight tiles is inside both.
        EXPECT_EQ(f.s.game.isVisible(0, 30 + 10, 30), upgraded);
        EXPECT_TRUE(f.s.game.isVisible(0, 30 + 8, 30));
    }
    // Khaydarin Amulet: a High Templar's energy goes up to 250.
    for (bool upgraded : {false, true})
    {
        Field f;
        if (upgraded) f.s.game.player(0).upgradeLevels[UP::Khaydarin_Amulet] = 1;
        HostUnit &templar = f.s.game.createUnit(0, UT::Protoss_High_Templar, {1000, 1000});
        templar.energy = 199;
        // At one point in 32 frames this is time for 60 points. 199 + 60 = 259 exceeds either
        // limit, so the result is the cap itself and not the rate.
        f.s.game.advanceFrames(32 * 60);
        EXPECT_EQ(templar.energy, upgraded ? 250 : 200);
    }
}
