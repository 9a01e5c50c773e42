#include "SimTestSupport.h"
#include "shell/Geo.h"

#include <BWAPI/DamageType.h>
#include <BWAPI/UnitSizeType.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

namespace
{
    using namespace BWAPI;
    namespace U = UnitTypes;

    // ---- damage of one hit ----

    struct DamageCase
    {
        std::string name;
        int damage;
        int damageType;
        int targetSize;
        int armor;
        int shields;
        int attackerRange;
        int attackerHeight;
        int targetHeight;
        bool attackerFlies;
        int expectedShields;
        int expectedHullLoss;
    };

    class ApplyDamageTest : public ::testing::TestWithParam<DamageCase>
    {
    };

    TEST_P(ApplyDamageTest, ShieldsThenArmourThenSize)
    {
        const DamageCase &c = GetParam();
        SimUnit target;
        target.health = target.maxHealth = 100 * 256;
        target.shields = c.shields;
        target.armor = c.armor;
        target.unitSize = c.targetSize;
        target.groundHeight = c.targetHeight;
        SimUnit attacker;
        attacker.groundMaxRange = c.attackerRange;
        attacker.groundHeight = c.attackerHeight;
        attacker.flying = c.attackerFlies;

        CombatSim::applyDamage(target, c.damage, c.damageType, attacker);
        EXPECT_EQ(target.shields, c.expectedShields);
        EXPECT_EQ(100 * 256 - target.health, c.expectedHullLoss);
    }

    constexpr int Normal = DamageTypes::Enum::Normal;
    constexpr int Concussive = DamageTypes::Enum::Concussive;
    constexpr int Explosive = DamageTypes::Enum::Explosive;
    constexpr int Small = UnitSizeTypes::Enum::Small;
    constexpr int Medium = UnitSizeTypes::Enum::Medium;
    constexpr int Large = UnitSizeTypes::Enum::Large;

    INSTANTIATE_TEST_SUITE_P(
        Hits, ApplyDamageTest,
        ::testing::Values(
            // name, damage, type, size, armour, shields, range, heights (attacker, target), flies, shields after, hull loss
            DamageCase{"ShieldsBreakThenArmour", 16, Normal, Small, 1, 512, 15, 0, 0, false, 0, 13 * 256},
            DamageCase{"ArmourLeavesTheFloor", 5, Normal, Small, 5, 0, 15, 0, 0, false, 0, 128},
            DamageCase{"ShieldsKeepAtLeastOne", 16, Normal, Small, 1, 4097, 15, 0, 0, false, 1, 0},
            DamageCase{"HitEqualToShieldsStopsThere", 16, Normal, Small, 1, 4096, 15, 0, 0, false, 0, 0},
            DamageCase{"ConcussiveOnLarge", 20, Concussive, Large, 1, 0, 15, 0, 0, false, 0, 1216},
            DamageCase{"ConcussiveOnMedium", 20, Concussive, Medium, 0, 0, 15, 0, 0, false, 0, 2560},
            DamageCase{"ExplosiveOnSmall", 20, Explosive, Small, 0, 0, 15, 0, 0, false, 0, 2560},
            DamageCase{"ExplosiveOnMedium", 20, Explosive, Medium, 0, 0, 15, 0, 0, false, 0, 3840},
            DamageCase{"RangedFromLowGroundHalves", 20, Explosive, Small, 0, 0, 128, 0, 1, false, 0, 1280},
            DamageCase{"MeleeFromLowGroundDoesNotHalve", 20, Normal, Small, 0, 0, 32, 0, 1, false, 0, 5120},
            DamageCase{"UnknownHeightDoesNotHalve", 20, Normal, Small, 0, 0, 128, -1, 1, false, 0, 5120},
            DamageCase{"FlyerFromBelowDoesNotHalve", 20, Normal, Small, 0, 0, 128, 0, 1, true, 0, 5120}),
        [](const auto &info) { return info.param.name; });

    // ---- occupancy ----

    using OccupancyTest = SimFightTest;

    TEST_F(OccupancyTest, ACellHoldsAtMostTwelve)
    {
        // Two Zealots fill cell (2, 2); a third one walking into it is refused, with one it is let in.
        for (int crowd : {2, 1})
        {
            battle.clear();
            for (int i = 0; i < crowd; ++i) add(1, U::Protoss_Zealot, 40 + i, 40);
            SimUnit &walker = add(1, U::Protoss_Zealot, 49, 40);
            walker.moveX = 20;
            const int from = battle.cellOf(40, 40);
            CombatSim::simulateFrame(battle);
            const SimUnit &after = battle.units(1).back();
            if (crowd == 2)
            {
                EXPECT_EQ(after.x, 49);
                EXPECT_EQ(battle.occupancy(1, from), 12);
            }
            else
            {
                EXPECT_EQ(after.x, 45);
                EXPECT_EQ(after.cell, from);
                EXPECT_EQ(battle.occupancy(1, from), 12);
                EXPECT_EQ(battle.occupancy(1, battle.cellOf(49, 40)), 0);
            }
        }
    }

    TEST_F(OccupancyTest, TheOtherSideDoesNotBlockAndFlyersIgnoreTheGrid)
    {
        // Cell (2, 2) is full on side 2, cell (2, 4) on side 1; nobody has a target.
        for (int i = 0; i < 2; ++i)
        {
            add(2, U::Protoss_Zealot, 40 + i, 40).untargetable = true;
            add(1, U::Protoss_Zealot, 40 + i, 72).untargetable = true;
        }
        add(1, U::Protoss_Zealot, 49, 40).moveX = 20;
        add(1, U::Zerg_Mutalisk, 49, 72).moveX = 20;
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(1, 2).x, 45);
        EXPECT_LT(unit(1, 3).x, 48);
        EXPECT_EQ(battle.occupancy(1, battle.cellOf(40, 72)), 12);
    }

    TEST_F(OccupancyTest, GroundStepsAreClampedToTheMap)
    {
        SimUnit &left = add(1, U::Protoss_Zealot, 1, 100);
        left.moveX = -100;
        SimUnit &right = add(1, U::Protoss_Zealot, 64 * 32 - 2, 100);
        right.moveX = 64 * 32 + 100;
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(1, 0).x, 0);
        EXPECT_EQ(unit(1, 1).x, 64 * 32 - 1);
    }

    TEST_F(OccupancyTest, PlacingOffTheMapStaysInsideTheGrid)
    {
        SimUnit u = simUnitOf(U::Protoss_Zealot, 32000, 32032, 1);
        battle.place(u, 2);
        EXPECT_EQ(unit(2).x, 64 * 32 - 1);
        EXPECT_EQ(unit(2).y, 64 * 32 - 1);
        EXPECT_EQ(battle.occupancy(2, unit(2).cell), 6);
    }

    // ---- target choice ----

    using TargetTest = SimFightTest;

    TEST_F(TargetTest, AssignedTargetInRangeIsKeptOverANearerOne)
    {
        SimUnit &dragoon = add(1, U::Protoss_Dragoon, 100, 100);
        add(2, U::Terran_Marine, 140, 100).cooldown = 5;                // nearer
        const int assigned = add(2, U::Terran_Marine, 200, 100).unitId; // in range (edge gap 68)
        battle.units(2)[1].cooldown = 5;
        dragoon.targetId = assigned;
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(2, 0).health, unit(2, 0).maxHealth);
        EXPECT_LT(unit(2, 1).health, unit(2, 1).maxHealth);
        EXPECT_EQ(unit(1).targetId, assigned);
    }

    TEST_F(TargetTest, AssignedTargetOutOfRangeGivesWayToTheNearestInRange)
    {
        SimUnit &dragoon = add(1, U::Protoss_Dragoon, 100, 100);
        const int near = add(2, U::Terran_Marine, 140, 100).unitId;
        const int far = add(2, U::Terran_Marine, 600, 100).unitId;
        for (auto &m : battle.units(2)) m.cooldown = 5;
        dragoon.targetId = far;
        CombatSim::simulateFrame(battle);
        EXPECT_LT(unit(2, 0).health, unit(2, 0).maxHealth);
        EXPECT_EQ(unit(1).targetId, near);
    }

    // The assigned target is found by its id whatever changed on its side since the last look:
    // a side of the same size holding other units, or a unit before it gone.
    TEST_F(TargetTest, AssignedTargetIsFoundByIdAfterItsSideChanged)
    {
        for (const std::vector<int> &ids : {std::vector<int>{7, 8, 9}, std::vector<int>{9, 7, 8}, std::vector<int>{8, 9, 7}})
        {
            battle.clear();
            SimUnit dragoon = simUnitOf(U::Protoss_Dragoon, 100, 100, 1);
            dragoon.targetId = 8;
            battle.place(dragoon, 1);
            for (std::size_t k = 0; k < ids.size(); ++k)
            {
                SimUnit marine = simUnitOf(U::Terran_Marine, 150 + int(k) * 20, 100, ids[k]);
                marine.cooldown = 50;
                battle.place(marine, 2);
            }
            CombatSim::simulateFrame(battle);
            for (const SimUnit &m : battle.units(2))
                EXPECT_EQ(m.health < m.maxHealth, m.unitId == 8) << "unit " << m.unitId << " of order " << ids[0] << ids[1] << ids[2];
        }
    }

    TEST_F(TargetTest, AssignedTargetIsFoundByIdAfterAUnitBeforeItLeft)
    {
        SimUnit &first = add(2, U::Terran_Marine, 900, 900);
        first.health = 1;
        first.cooldown = 50;
        const int firstId = first.unitId;
        SimUnit &target = add(2, U::Terran_Marine, 160, 100);
        target.health = target.maxHealth = 100 * 256; // outlives two Dragoon hits
        target.cooldown = 50;
        const int assigned = target.unitId;
        add(2, U::Terran_Marine, 140, 100).cooldown = 50; // nearer, never picked while the target stays in range
        SimUnit &dragoon = add(1, U::Protoss_Dragoon, 100, 100);
        dragoon.targetId = assigned;
        add(1, U::Protoss_Zealot, 890, 900).targetId = firstId;
        CombatSim::simulateFrame(battle); // the first Marine dies and leaves
        ASSERT_EQ(battle.units(2).size(), 2u);
        unit(1, 0).cooldown = 0;
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(2, 0).unitId, assigned);
        EXPECT_EQ(unit(2, 0).health, unit(2, 0).maxHealth - 2 * 10 * 256); // explosive: half against small
        EXPECT_EQ(unit(2, 1).health, unit(2, 1).maxHealth);
    }

    TEST_F(TargetTest, UntargetableUnitsAreNeverPicked)
    {
        add(1, U::Protoss_Dragoon, 100, 100);
        add(2, U::Terran_Marine, 140, 100).untargetable = true;
        add(2, U::Terran_Marine, 200, 100);
        for (auto &m : battle.units(2)) m.cooldown = 5;
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(2, 0).health, unit(2, 0).maxHealth);
        EXPECT_LT(unit(2, 1).health, unit(2, 1).maxHealth);
    }

    TEST_F(TargetTest, OutOfRangeUnitApproachesItsTarget)
    {
        add(1, U::Protoss_Zealot, 100, 100);
        add(2, U::Terran_Marine, 300, 100).cooldown = 5;
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(1).x, 104);
        EXPECT_EQ(unit(1).y, 100);
    }

    TEST_F(TargetTest, WithoutTargetsUnitsWalkToTheirMovePosition)
    {
        SimUnit &zealot = add(1, U::Protoss_Zealot, 100, 100);
        zealot.moveX = 100;
        zealot.moveY = 300;
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(1).x, 100);
        EXPECT_EQ(unit(1).y, 104);
    }

    // ---- cooldown and kiting ----

    struct KiteCase
    {
        std::string name;
        UnitType target;
        int cooldown;
        int expectedDx; // sign of the Dragoon's move
        bool hits;
    };

    class KiteTest : public SimFightTest, public ::testing::WithParamInterface<KiteCase>
    {
    };

    TEST_P(KiteTest, DragoonKitesOnlyShortCooldownsAgainstShorterRanges)
    {
        const KiteCase &c = GetParam();
        add(1, U::Protoss_Dragoon, 100, 100).cooldown = c.cooldown;
        SimUnit &target = add(2, c.target, 150, 100); // edge gap 22, in the Dragoon's range
        target.cooldown = 5;
        const int shieldsBefore = target.shields;
        const int healthBefore = target.health;
        CombatSim::simulateFrame(battle);
        const int dx = unit(1).x - 100;
        EXPECT_EQ((dx > 0) - (dx < 0), c.expectedDx);
        EXPECT_EQ(unit(1).y, 100);
        const bool hit = unit(2).shields < shieldsBefore || unit(2).health < healthBefore;
        EXPECT_EQ(hit, c.hits);
    }

    INSTANTIATE_TEST_SUITE_P(
        Gate, KiteTest,
        ::testing::Values(KiteCase{"Cooldown20StepsAway", U::Protoss_Zealot, 20, -1, false},
                          KiteCase{"Cooldown21DoesNothing", U::Protoss_Zealot, 21, 0, false},
                          KiteCase{"Cooldown1Stays", U::Protoss_Zealot, 1, 0, false},
                          KiteCase{"EqualRangeStays", U::Protoss_Dragoon, 10, 0, false},
                          KiteCase{"ReadyAttacks", U::Protoss_Zealot, 0, 0, true}),
        [](const auto &info) { return info.param.name; });

    TEST_F(KiteTest, AttackSetsTheCooldownAndEveryFrameLowersIt)
    {
        add(1, U::Protoss_Dragoon, 100, 100);
        add(2, U::Terran_Marine, 150, 100).cooldown = 5;
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(1).cooldown, unit(1).groundCooldown - 1);
        EXPECT_EQ(unit(2).cooldown, 4);
    }

    // ---- siege tank splash ----

    TEST_F(SimFightTest, SiegeTankSplashesBothSidesByDistanceFromItsTarget)
    {
        add(1, U::Terran_Siege_Tank_Siege_Mode, 100, 500);
        // Marines: 40 hit points, no armour, small; 70 explosive does 35 to the hull.
        const std::vector<Position> enemyAt = {{400, 500}, {420, 500}, {450, 500}, {480, 500}, {480, 502}};
        for (Position p : enemyAt) add(2, U::Terran_Marine, p.x, p.y).cooldown = 5;
        add(1, U::Terran_Marine, 380, 500).cooldown = 5;
        CombatSim::simulateFrame(battle);

        const int full = 10240 - 8960, half = 10240 - 4480, quarter = 10240 - 2176;
        const std::vector<int> expected = {full, full, half, quarter, 10240};
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(unit(2, int(i)).health, expected[i]) << i;
        EXPECT_EQ(unit(1, 1).health, full); // friendly splash
        EXPECT_EQ(unit(1, 0).health, unit(1, 0).maxHealth);
    }

    // ---- regeneration and deaths ----

    struct RegenCase
    {
        std::string name;
        UnitType type;
        int healthLoss;
        int shieldLoss;
        int healthGain;
        int shieldGain;
    };

    class RegenerationTest : public SimFightTest, public ::testing::WithParamInterface<RegenCase>
    {
    };

    TEST_P(RegenerationTest, RaceDecidesWhatComesBackEachFrame)
    {
        const RegenCase &c = GetParam();
        SimUnit &u = add(1, c.type, 100, 100);
        u.health -= c.healthLoss;
        u.shields -= c.shieldLoss;
        const int health = u.health, shields = u.shields;
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(1).health - health, c.healthGain);
        EXPECT_EQ(unit(1).shields - shields, c.shieldGain);
    }

    INSTANTIATE_TEST_SUITE_P(
        Races, RegenerationTest,
        ::testing::Values(RegenCase{"ProtossShields", U::Protoss_Zealot, 256, 256, 0, 7},
                          RegenCase{"ProtossShieldsCapped", U::Protoss_Zealot, 0, 3, 0, 3},
                          RegenCase{"ZerglingHealth", U::Zerg_Zergling, 256, 0, 4, 0},
                          RegenCase{"ZerglingHealthCapped", U::Zerg_Zergling, 2, 0, 2, 0},
                          RegenCase{"EggNothing", U::Zerg_Egg, 256, 0, 0, 0},
                          RegenCase{"TerranNothing", U::Terran_Marine, 256, 0, 0, 0}),
        [](const auto &info) { return info.param.name; });

    TEST_F(SimFightTest, DeadUnitsLeaveAndTheirAttackersForgetThem)
    {
        SimUnit &victim = add(2, U::Terran_Marine, 120, 100);
        victim.health = 100; // one Zealot hit kills it
        const int victimId = victim.unitId;
        add(2, U::Terran_Marine, 900, 900).cooldown = 5;
        add(1, U::Protoss_Zealot, 100, 100);
        SimUnit &other = add(1, U::Protoss_Zealot, 1500, 1500);
        other.targetId = victimId;
        other.cooldown = 5;
        CombatSim::simulateFrame(battle);
        ASSERT_EQ(battle.units(2).size(), 1u);
        EXPECT_NE(unit(2).unitId, victimId);
        EXPECT_EQ(unit(1, 0).targetId, 0);
        EXPECT_EQ(unit(1, 1).targetId, 0);
        // Its occupancy (a Marine weighs 4) stays where it died.
        EXPECT_EQ(battle.occupancy(2, battle.cellOf(120, 100)), 4);
    }

    // ---- medics ----

    using MedicTest = SimFightTest;

    TEST_F(MedicTest, JumpsOntoTheNearestWoundedAndHeals)
    {
        add(1, U::Terran_Medic, 100, 100);
        add(1, U::Terran_Marine, 130, 100).health = 5000;
        add(1, U::Terran_Marine, 115, 100).health = 10240 - 100; // nearer, capped at its maximum
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(1, 0).x, 115);
        EXPECT_EQ(unit(1, 2).health, 10240);
        EXPECT_EQ(unit(1, 1).health, 5000);
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(1, 0).x, 130);
        EXPECT_EQ(unit(1, 1).health, 5150);
    }

    TEST_F(MedicTest, OnlyOneMedicHealsAPatientPerFrame)
    {
        add(1, U::Terran_Medic, 100, 100);
        add(1, U::Terran_Medic, 101, 100);
        add(1, U::Terran_Marine, 130, 100).health = 5000;
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(1, 2).health, 5150);
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(1, 2).health, 5300);
    }

    TEST_F(MedicTest, AUnitKilledEarlierInTheFrameCanBeSaved)
    {
        add(1, U::Zerg_Zergling, 100, 100);
        add(2, U::Terran_Marine, 120, 100).health = 1180; // 5 damage x 256 brings it to -100
        add(2, U::Terran_Medic, 300, 300);
        CombatSim::simulateFrame(battle);
        ASSERT_EQ(battle.units(2).size(), 2u);
        EXPECT_EQ(unit(2, 0).health, 50);
        EXPECT_EQ(unit(2, 1).x, 120);
    }

    // A Medic acting before the tank finds no one to heal; the tank's splash then wounds its own
    // Marine, and the Medic acting after it heals the Marine in the same frame.
    TEST_F(MedicTest, AMedicAfterOwnSplashStillFindsTheWounded)
    {
        add(1, U::Terran_Medic, 100, 100);
        add(1, U::Terran_Siege_Tank_Siege_Mode, 350, 300);
        const int marineX = 700;
        add(1, U::Terran_Marine, marineX, 300);
        add(1, U::Terran_Medic, 100, 600);
        add(2, U::Protoss_Zealot, 710, 300).cooldown = 100; // it does not strike back yet
        CombatSim::simulateFrame(battle);
        ASSERT_EQ(battle.units(1).size(), 4u);
        EXPECT_EQ(unit(1, 0).x, 100);
        EXPECT_LT(unit(1, 2).health, unit(1, 2).maxHealth);
        EXPECT_EQ(unit(1, 3).x, marineX);
        EXPECT_EQ(unit(1, 3).y, 300);
    }

    // ---- suicide units ----

    using SuicideTest = SimFightTest;

    TEST_F(SuicideTest, SpiderMineWaitsBeyond96)
    {
        add(1, U::Terran_Vulture_Spider_Mine, 100, 100);
        add(2, U::Protoss_Zealot, 220, 100).cooldown = 5; // edge gap 101
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(1).x, 100);
        EXPECT_EQ(unit(1).y, 100);
    }

    TEST_F(SuicideTest, SpiderMineCreepsWithoutTheGrid)
    {
        add(1, U::Terran_Vulture_Spider_Mine, 100, 100);
        add(2, U::Protoss_Zealot, 180, 130).cooldown = 5; // edge gap about 70
        const int cell = unit(1).cell;
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(1).x, 114);
        EXPECT_EQ(unit(1).y, 105);
        EXPECT_EQ(unit(1).cell, cell);
        EXPECT_EQ(battle.occupancy(1, cell), 6);
    }

    TEST_F(SuicideTest, SpiderMineStrikesAndLeaves)
    {
        const int mine = add(1, U::Terran_Vulture_Spider_Mine, 100, 100).unitId;
        SimUnit &zealot = add(2, U::Protoss_Zealot, 125, 100); // edge gap 5, within 10
        zealot.cooldown = 5;
        zealot.targetId = mine;
        CombatSim::simulateFrame(battle);
        EXPECT_TRUE(battle.units(1).empty());
        // 125 explosive: 60 shields absorb 60, 1 armour, half on a small unit.
        EXPECT_EQ(unit(2).health, 25600 - (125 * 256 - 15360 - 256) / 2);
        EXPECT_EQ(unit(2).targetId, 0);
    }

    TEST_F(SuicideTest, StrikingMineDoesNotMakeTheNextUnitLoseItsTurn)
    {
        add(1, U::Terran_Vulture_Spider_Mine, 100, 100);
        add(1, U::Protoss_Zealot, 400, 400);
        add(2, U::Protoss_Zealot, 125, 100).cooldown = 5;
        CombatSim::simulateFrame(battle);
        ASSERT_EQ(battle.units(1).size(), 1u);
        EXPECT_NE(unit(1).x, 400); // the Zealot after the mine still walked toward its target
    }

    // What a mine knows of the enemies' places is taken anew every turn: one that walked near
    // since the last frame sets it creeping.
    TEST_F(SuicideTest, SpiderMineNoticesAnEnemyThatCameNearSinceTheLastFrame)
    {
        add(1, U::Terran_Vulture_Spider_Mine, 100, 100);
        add(2, U::Protoss_Zealot, 300, 100).cooldown = 50; // edge gap about 180
        CombatSim::simulateFrame(battle);
        ASSERT_EQ(unit(1).x, 100);
        unit(2).x = 180;
        unit(2).y = 130; // edge gap about 70
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(1).x, 114);
        EXPECT_EQ(unit(1).y, 105);
    }

    // A waiting mine leaves out the turns in which no enemy can have come near: whatever walks
    // toward it from afar, at any speed and angle, sets it creeping in the first turn in which
    // the walker's edge gap is within 96. Flyers, which a mine does not hit, are no reason to wake.
    struct ApproachCase
    {
        UnitType walker;
        int fromX;
        int fromY;
        float speed;
    };

    class MineWakeTest : public SimFightTest, public ::testing::WithParamInterface<ApproachCase>
    {
    };

    TEST_P(MineWakeTest, WaitingMineCreepsTheFirstTurnAnEnemyIsWithin96)
    {
        const ApproachCase &c = GetParam();
        SimUnit &walker = add(1, c.walker, c.fromX, c.fromY);
        walker.moveX = 400;
        walker.moveY = 400;
        walker.moveCell = battle.cellOf(400, 400);
        walker.speed = c.speed;
        walker.speedSquared = c.speed * c.speed;
        walker.untargetable = true;
        add(1, U::Protoss_Observer, 420, 400).untargetable = true; // a flyer beside the mine all along
        add(2, U::Terran_Vulture_Spider_Mine, 400, 400).untargetable = true;
        int frame = 0;
        for (; frame < 400; ++frame)
        {
            CombatSim::simulateFrame(battle);
            const SimUnit &w = unit(1);
            const SimUnit &mine = unit(2);
            const int gap = Geo::edgeToEdgeDistance(c.walker, w.x, w.y, U::Terran_Vulture_Spider_Mine, 400, 400);
            const bool moved = mine.x != 400 || mine.y != 400;
            ASSERT_EQ(moved, gap <= 96) << "frame " << frame << ", walker at " << w.x << "," << w.y;
            if (moved) break;
        }
        EXPECT_LT(frame, 400);
    }

    INSTANTIATE_TEST_SUITE_P(
        Walkers, MineWakeTest,
        ::testing::Values(ApproachCase{U::Protoss_Zealot, 1400, 400, 4.0f}, ApproachCase{U::Protoss_Dragoon, 400, 1300, 5.0f},
                          ApproachCase{U::Terran_Vulture, 1200, 1100, 6.4f}, ApproachCase{U::Protoss_Zealot, 1100, 1300, 37.5f},
                          ApproachCase{U::Zerg_Zergling, 300, 650, 1.5f}));

    // A mine's record taken from an earlier simulation, placed again, keeps nothing of what that
    // one taught it: it creeps at once toward an enemy beside it.
    TEST_F(SuicideTest, PlacedAgainAMineForgetsItsWaitingTurns)
    {
        SimUnit mine = simUnitOf(U::Terran_Vulture_Spider_Mine, 100, 100, 50);
        mine.quietTurns = 1000;
        mine.settledX = 100;
        mine.settledY = 100;
        battle.place(mine, 1);
        SimUnit zealot = simUnitOf(U::Protoss_Zealot, 180, 130, 51);
        zealot.cooldown = 5;
        zealot.settledX = 180;
        zealot.settledY = 130;
        battle.place(zealot, 2);
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(1).x, 114);
        EXPECT_EQ(unit(1).y, 105);
    }

    // A side emptied by its only mine striking still lets the other side take its turn, also in a
    // thread whose simulation has never seen a unit (its look-up tables are still empty).
    TEST_F(SuicideTest, SideEmptiedByAStrikeLeavesTheOtherSideItsTurn)
    {
        std::thread fresh([&] {
            add(1, U::Terran_Vulture_Spider_Mine, 100, 100);
            SimUnit &zealot = add(2, U::Protoss_Zealot, 125, 100);
            zealot.targetId = 99; // no such unit
            CombatSim::simulateFrame(battle);
            EXPECT_TRUE(battle.units(1).empty());
            ASSERT_EQ(battle.units(2).size(), 1u);
            EXPECT_EQ(unit(2).targetId, 0);
        });
        fresh.join();
    }

    // ---- big fights in open ground ----

    // Against many enemies the later searches of a turn read the enemies by their places, taken
    // anew every turn: an enemy moved since the last frame is found where it is now.
    TEST_F(SimFightTest, BigFightSearchSeesWhereTheEnemiesAreNow)
    {
        for (int i = 0; i < 6; ++i) add(1, U::Protoss_Zealot, 100, 100 + 40 * i);
        for (int i = 0; i < 40; ++i)
        {
            SimUnit &marine = add(2, U::Terran_Marine, 700 + 20 * (i % 8), 100 + 20 * (i / 8));
            marine.cooldown = 1000; // standing still
            marine.speed = marine.speedSquared = 0.0f;
        }
        CombatSim::simulateFrame(battle);
        const int movedId = unit(2, 39).unitId;
        for (int z = 4; z < 6; ++z) ASSERT_NE(unit(1, z).targetId, movedId);
        unit(2, 39).x = unit(1, 5).x + 10; // within its range: it takes the place of a target out of reach
        unit(2, 39).y = unit(1, 5).y;
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(1, 5).targetId, movedId);
        // The one dying later in a turn is passed over by the searches after its death.
        unit(2, 39).health = 0;
        unit(1, 5).targetId = 0;
        CombatSim::simulateFrame(battle);
        EXPECT_NE(unit(1, 5).targetId, movedId);
    }

    // ---- through a choke ----

    // A 16 x 8 tile map whose choke spans cells 14..17: labels -2 left of it, 1 right of it.
    class ChokeTest : public SimFightTest
    {
    protected:
        void SetUp() override
        {
            SimFightTest::SetUp();
            battle.resize(16, 8);
            labels.assign(32 * 16, 0);
            for (int cy = 0; cy < 16; ++cy)
                for (int cx = 0; cx < 32; ++cx) labels[cx + cy * 32] = cx < 14 ? -2 : cx < 18 ? 0 : 1;
            battle.setChoke(labels, {224, 64}, {288, 64}, {192, 64}, {320, 64});
        }

        std::vector<std::int8_t> labels;
    };

    struct WalkCase
    {
        std::string name;
        int startX;
        bool straightAtTarget; // otherwise along y = 64 toward the waypoint
    };

    class ChokeWalkTest : public ChokeTest, public ::testing::WithParamInterface<WalkCase>
    {
    };

    TEST_P(ChokeWalkTest, AdvancingSideWalksThroughTheEnds)
    {
        const WalkCase &c = GetParam();
        add(1, U::Protoss_Zealot, c.startX, 64);
        add(2, U::Terran_Marine, 480, 200).cooldown = 5;
        CombatSim::simulateFrame(battle);
        EXPECT_GT(unit(1).x, c.startX);
        if (c.straightAtTarget)
            EXPECT_GT(unit(1).y, 64);
        else
            EXPECT_EQ(unit(1).y, 64);
    }

    INSTANTIATE_TEST_SUITE_P(Waypoints, ChokeWalkTest,
                             ::testing::Values(WalkCase{"BeforeTheChokeTowardEnd1", 100, false},
                                               WalkCase{"InsideTowardBeyond2", 250, false},
                                               WalkCase{"PastTheChokeStraight", 300, true}),
                             [](const auto &info) { return info.param.name; });

    TEST_F(ChokeTest, HoldingSideKeepsItsRangeFromItsEnd)
    {
        // Gap to End2 of 96 (< 128): back off; 146: close in.
        for (int x : {400, 450})
        {
            battle.clear();
            battle.setChoke(labels, {224, 64}, {288, 64}, {192, 64}, {320, 64});
            add(1, U::Protoss_Zealot, 100, 64).cooldown = 5;
            add(2, U::Protoss_Dragoon, x, 64);
            CombatSim::simulateFrame(battle);
            if (x == 400)
                EXPECT_GT(unit(2).x, x);
            else
                EXPECT_LT(unit(2).x, x);
        }
    }

    TEST_F(ChokeTest, HoldingSideWithoutTargetStays)
    {
        SimUnit &dragoon = add(2, U::Protoss_Dragoon, 400, 64);
        dragoon.moveX = 100;
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(2).x, 400);
    }

    TEST_F(ChokeTest, SizeWeightInsideTheChokeLeavesARemainder)
    {
        SimUnit &dragoon = add(1, U::Protoss_Dragoon, 250, 64); // cell 15, label 0
        dragoon.moveX = 480;
        dragoon.moveY = 64;
        dragoon.moveCell = battle.cellOf(480, 64);
        const int start = battle.cellOf(250, 64);
        EXPECT_EQ(battle.occupancy(1, start), 12);
        CombatSim::simulateFrame(battle);
        CombatSim::simulateFrame(battle);
        ASSERT_EQ(unit(1).cell, start + 1);
        EXPECT_EQ(battle.occupancy(1, start), 8);
        EXPECT_EQ(battle.occupancy(1, start + 1), 4);
    }

    // Units that cross the choke, on foot and in the air, carry their new cells' labels: the
    // distances and the holding rule read the label kept with the cell.
    TEST_F(ChokeTest, CrossingUnitsKeepTheirCellsLabels)
    {
        add(1, U::Protoss_Zealot, 100, 64);
        add(1, U::Protoss_Scout, 120, 120);
        add(2, U::Terran_Marine, 480, 64).cooldown = 200;
        for (int frame = 0; frame < 60; ++frame)
        {
            CombatSim::simulateFrame(battle);
            for (int side : {1, 2})
                for (const SimUnit &u : battle.units(side)) ASSERT_EQ(u.cellLabel, battle.label(u.cell)) << "frame " << frame;
        }
        for (const SimUnit &u : battle.units(1)) EXPECT_EQ(u.cellLabel, 1) << u.unitType;
    }

    TEST_F(ChokeTest, ChokeSetAfterPlacingRelabelsTheUnits)
    {
        battle.clear();
        add(1, U::Protoss_Zealot, 100, 64);
        add(2, U::Terran_Marine, 480, 64);
        battle.setChoke(labels, {224, 64}, {288, 64}, {192, 64}, {320, 64});
        EXPECT_EQ(unit(1).cellLabel, -2);
        EXPECT_EQ(unit(2).cellLabel, 1);
    }

    // Enemies killed earlier in the same turn are passed over by a later unit's pick through the
    // choke, however many of the nearest ones fell: here the six nearest to end2, each killed by a
    // Zealot beside it, so the second Dragoon takes the seventh.
    TEST_F(ChokeTest, EnemiesKilledEarlierInTheTurnArePassedOverThroughTheChoke)
    {
        add(1, U::Protoss_Dragoon, 100, 64); // looks first, while all are alive
        std::vector<int> marineIds(8); // by nearness to end2, placed out of that order
        for (int k : {3, 7, 0, 5, 1, 6, 2, 4})
        {
            SimUnit &marine = add(2, U::Terran_Marine, 300 + 24 * k, 64);
            marine.cooldown = 50;
            if (k < 6) marine.health = 1;
            marineIds[std::size_t(k)] = marine.unitId;
        }
        for (int k = 0; k < 6; ++k) add(1, U::Protoss_Zealot, 300 + 24 * k, 78).targetId = marineIds[std::size_t(k)];
        add(1, U::Protoss_Dragoon, 100, 100);
        CombatSim::simulateFrame(battle);
        ASSERT_EQ(battle.units(2).size(), 2u);
        EXPECT_EQ(unit(1, 0).targetId, 0); // its pick, the nearest, died and was forgotten
        EXPECT_EQ(battle.units(1).back().targetId, marineIds[6]);
    }

    // Units on different labels weigh the same enemies by their own ways through the choke, in
    // the same turn and again after the battle was set up through a choke with another end1.
    struct ChokeEndCase
    {
        std::string name;
        BWAPI::Position end1;
        int outsidePick; // the unit at (100, 64): 0 the marine on its side, 1 the one past end2
    };

    class ChokeEndTest : public ChokeTest, public ::testing::WithParamInterface<std::vector<ChokeEndCase>>
    {
    };

    TEST_P(ChokeEndTest, EachLabelMeasuresItsOwnWay)
    {
        for (const ChokeEndCase &c : GetParam())
        {
            SCOPED_TRACE(c.name);
            battle.clear();
            battle.setChoke(labels, c.end1, {288, 64}, {192, 64}, {320, 64});
            add(1, U::Protoss_Dragoon, 100, 64);  // end1 side
            add(1, U::Protoss_Dragoon, 240, 64);  // inside
            const std::array<int, 3> enemyIds{add(2, U::Terran_Marine, 100, 204).unitId,  // end1 side: 19600 straight
                                              add(2, U::Terran_Marine, 300, 64).unitId,   // end2 side
                                              add(2, U::Terran_Marine, 240, 144).unitId}; // inside: 6400 straight
            for (SimUnit &e : battle.units(2)) e.cooldown = 50;
            CombatSim::simulateFrame(battle);
            // Outside: past end2 19616 with end1 at (224, 64), 17888 with it at (200, 64).
            EXPECT_EQ(unit(1, 0).targetId, enemyIds[std::size_t(c.outsidePick)]);
            // Inside: past end2 by beyond2, 7568, whatever end1.
            EXPECT_EQ(unit(1, 1).targetId, enemyIds[2]);
        }
    }

    INSTANTIATE_TEST_SUITE_P(Ends, ChokeEndTest,
                             ::testing::Values(std::vector<ChokeEndCase>{{"Far", {224, 64}, 0}, {"Near", {200, 64}, 1}},
                                               std::vector<ChokeEndCase>{{"Near", {200, 64}, 1}, {"Far", {224, 64}, 0}}),
                             [](const auto &info) { return info.index == 0 ? std::string("FarThenNear") : std::string("NearThenFar"); });

    // Which enemy a unit at (100, 64), on the end1 side, picks when it has no target: beyond its
    // own label by its way to end1, across the choke and on from the enemy's end; on its own
    // label straight; at equal distance the one placed first.
    struct PickEnemy
    {
        UnitType type;
        int x, y;
        bool alive = true;
    };

    struct PickCase
    {
        std::string name;
        UnitType picker;
        std::vector<PickEnemy> enemies;
        int picked; // index into enemies
    };

    class ChokePickTest : public ChokeTest, public ::testing::WithParamInterface<PickCase>
    {
    };

    TEST_P(ChokePickTest, NearestByTheWayThroughTheChoke)
    {
        const PickCase &c = GetParam();
        add(1, c.picker, 100, 64);
        for (const PickEnemy &e : c.enemies)
        {
            SimUnit &enemy = add(2, e.type, e.x, e.y);
            enemy.cooldown = 50;
            if (!e.alive) enemy.health = 0;
        }
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(1).targetId, 2 + c.picked);
    }

    INSTANTIATE_TEST_SUITE_P(
        Targets, ChokePickTest,
        ::testing::Values(
            // straight, the first is nearer (273 against 350); from end2, the second (162 against 186)
            PickCase{"BeyondByTheWayFromItsEnd", U::Protoss_Dragoon, {{U::Terran_Marine, 300, 250}, {U::Terran_Marine, 450, 64}}, 1},
            PickCase{"EqualWaysGoToTheFirstPlaced", U::Protoss_Dragoon, {{U::Terran_Marine, 400, 100}, {U::Terran_Marine, 400, 28}}, 0},
            PickCase{"EqualWaysGoToTheFirstPlacedEitherWay", U::Protoss_Dragoon, {{U::Terran_Marine, 400, 28}, {U::Terran_Marine, 400, 100}}, 0},
            PickCase{"KilledEarlierIsPassedOver", U::Protoss_Dragoon, {{U::Terran_Marine, 450, 64, false}, {U::Terran_Marine, 480, 200}}, 1},
            PickCase{"OwnSideMeasuredStraight", U::Protoss_Dragoon, {{U::Terran_Marine, 450, 64}, {U::Terran_Marine, 200, 200}}, 1},
            // inside the choke the way runs on to beyond1: 21024 against 19616 for the one past end2
            PickCase{"InsideAndBeyondByTheirOwnEnds", U::Protoss_Dragoon, {{U::Terran_Marine, 260, 64}, {U::Terran_Marine, 300, 64}}, 1},
            PickCase{"FlyersOnlyForWhatHitsAir", U::Protoss_Zealot, {{U::Zerg_Mutalisk, 300, 64}, {U::Terran_Marine, 480, 200}}, 1},
            PickCase{"FlyersForWhatHitsAir", U::Protoss_Dragoon, {{U::Zerg_Mutalisk, 300, 64}, {U::Terran_Marine, 480, 200}}, 0},
            PickCase{"InsideMinimumRangeIsPassedOver", U::Terran_Siege_Tank_Siege_Mode, {{U::Terran_Marine, 130, 64}, {U::Terran_Marine, 450, 64}}, 1}),
        [](const auto &info) { return info.param.name; });

    // A unit whose target is out of its range turns to the enemy nearest by the way through the
    // choke only when that one lies within the reach of the weapon for its layer: here a Goliath
    // at (100, 64), its far target across the choke, and one more enemy past end2, 140 pixels
    // away by the way through the choke.
    struct ReachCase
    {
        std::string name;
        int groundRange;
        int airRange;
        UnitType enemy;
        bool turns;
    };

    class ChokeReachTest : public ChokeTest, public ::testing::WithParamInterface<ReachCase>
    {
    };

    TEST_P(ChokeReachTest, TargetOutOfRangeGivesWayOnlyWithinReach)
    {
        const ReachCase &c = GetParam();
        SimUnit &goliath = add(1, U::Terran_Goliath, 100, 64);
        goliath.groundMaxRange = c.groundRange;
        goliath.groundMaxRangeSquared = c.groundRange * c.groundRange;
        goliath.airMaxRange = c.airRange;
        goliath.airMaxRangeSquared = c.airRange * c.airRange;
        goliath.targetId = add(2, U::Terran_Marine, 480, 200).unitId;
        const int nearer = add(2, c.enemy, 300, 64).unitId;
        for (SimUnit &e : battle.units(2)) e.cooldown = 50;
        CombatSim::simulateFrame(battle);
        EXPECT_EQ(unit(1).targetId, c.turns ? nearer : 2);
    }

    INSTANTIATE_TEST_SUITE_P(
        Reaches, ChokeReachTest,
        ::testing::Values(ReachCase{"FlyerWithinAirReach", 128, 256, U::Zerg_Mutalisk, true},
                          ReachCase{"GroundWithinGroundReach", 256, 128, U::Terran_Marine, true},
                          ReachCase{"GroundJustWithinGroundReach", 160, 128, U::Terran_Marine, true},
                          ReachCase{"GroundBeyondReach", 128, 128, U::Terran_Marine, false},
                          ReachCase{"FlyerBeyondReach", 128, 128, U::Zerg_Mutalisk, false},
                          ReachCase{"FlyerBeyondAirReachWithinGround", 256, 128, U::Zerg_Mutalisk, false}),
        [](const auto &info) { return info.param.name; });
}
