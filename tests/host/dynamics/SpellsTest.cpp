#include "Scenario.h"

#include <gtest/gtest.h>

using namespace host;
using namespace hosttest;
namespace UT = BWAPI::UnitTypes;
namespace TT = BWAPI::TechTypes;
namespace UP = BWAPI::UpgradeTypes;

TEST(Spells, PsionicStormStrikesEightTimesForFourteenIgnoringArmourAndDoesNotStack)
{
    Scenario s(openMap(), BWAPI::Races::Terran);
    HostGame &game = s.game;
    game.createBuilding(0, UT::Protoss_Nexus, {2, 2});
    game.createBuilding(1, UT::Terran_Command_Center, {56, 56});
    game.revealAll(0);
    game.revealAll(1);
    game.player(0).researched[TT::Psionic_Storm] = true;
    game.player(1).upgradeLevels[UP::Terran_Vehicle_Plating] = 3;
    HostUnit &templar = game.createUnit(0, UT::Protoss_High_Templar, {1000, 1000});
    HostUnit &second = game.createUnit(0, UT::Protoss_High_Templar, {1000, 1040});
    templar.energy = second.energy = 200;
    // Tanks in tank mode do not reach the Templar from there; 150 hit points, armour 1 + 3.
    HostUnit &tank = game.createUnit(1, UT::Terran_Siege_Tank_Tank_Mode, {1200, 1000});
    HostUnit &outside = game.createUnit(1, UT::Terran_Siege_Tank_Tank_Mode, {1200, 1200});
    HostUnit &depot = game.createBuilding(1, UT::Terran_Supply_Depot, {36, 30});
    for (HostUnit *u : {&tank, &outside}) u->orderTimer = 1000; // they stand still
    ASSERT_TRUE(s.view(templar)->useTech(TT::Psionic_Storm, tank.position));
    ASSERT_TRUE(s.view(second)->useTech(TT::Psionic_Storm, BWAPI::Position(tank.position.x + 8, tank.position.y)));
    game.advanceFrames(game.latencyFrames() + 1);
    EXPECT_EQ(templar.energy, 200 - 75);
    EXPECT_EQ(second.energy, 200 - 75);
    EXPECT_TRUE(tank.underStorm);
    game.advanceFrames(80);
    EXPECT_EQ(tank.hitPoints, 150 - 8 * 14) << "one storm's worth: 112, armour ignored";
    EXPECT_EQ(outside.hitPoints, 150);
    EXPECT_EQ(depot.hitPoints, UT::Terran_Supply_Depot.maxHitPoints()) << "storms spare buildings";
    EXPECT_FALSE(tank.underStorm);

    templar.energy = 50;
    EXPECT_FALSE(s.view(templar)->useTech(TT::Psionic_Storm, tank.position));
    EXPECT_EQ(game.lastError(0), BWAPI::Errors::Insufficient_Energy);
}
