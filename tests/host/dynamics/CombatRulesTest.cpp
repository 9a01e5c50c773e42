#include "Scenario.h"

#include "dynamics/World.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace host;
using namespace hosttest;
namespace UT = BWAPI::UnitTypes;
namespace UP = BWAPI::UpgradeTypes;
namespace WT = BWAPI::WeaponTypes;

namespace
{
    // Both players own a building so the game goes on, and see the whole map.
    struct Arena
    {
        explicit Arena(MapData map = openMap(), BWAPI::Race second = BWAPI::Races::Zerg) : s(std::move(map), second)
        {
            s.game.createBuilding(0, UT::Protoss_Nexus, {2, 2});
            s.game.createBuilding(1, second.getResourceDepot(), {56, 56});
            s.game.revealAll(0);
            s.game.revealAll(1);
        }
        Scenario s;
    };

    // Low ground on the west half, high ground on the east half (from tile x 32 on).
    MapData cliffMap()
    {
        return MapBuilder(64, 64).name("Cliff").room(0, 0, 64, 64).room(32, 0, 32, 64, GroundLevel::High).startLocation({2, 2}).startLocation({56, 56}).build();
    }

    // Frames between the first two attacks of `attacker` on `target`, both standing still in range.
    int framesBetweenAttacks(Arena &a, HostUnit &attacker, HostUnit &target)
    {
        EXPECT_TRUE(a.s.view(attacker)->attack(a.s.view(attacker.owner, target)));
        int first = -1;
        for (int frame = 1; frame <= 200; ++frame)
        {
            a.s.game.advanceFrame();
            if (!attacker.attackFrame) continue;
            if (first >= 0) return frame - first;
            first = frame;
        }
        return -1;
    }
}

TEST(CombatRules, OneAttackAgainstSizeArmourShieldsAndUpgrades)
{
    // One attack of `hits` strikes, hand-computed: damage types scale what armour leaves by the
    // target's size (explosive 50 / 75 / 100 %, concussive 100 / 50 / 25 %); armour comes off every
    // strike; every strike does at least half a hit point; shields take the damage whole, less the
    // shield upgrades, and only what is left goes on to armour and size. Hit points below one are
    // carried, so 395.25 shows as 396.
    struct Case
    {
        const char *what;
        BWAPI::WeaponType weapon;
        int hits;
        BWAPI::UnitType target;
        int weaponLevel = 0, armourLevel = 0, plasmaLevel = 0;
        int shields = -1; // the target's shields before the attack; -1 = full
        bool chitinous = false;
        int hitPoints = 0, shieldsAfter = 0;
    };
    const Case cases[] = {
        {"normal on small", WT::Gauss_Rifle, 1, UT::Zerg_Zergling, 0, 0, 0, -1, false, 29, 0},
        {"explosive on small", WT::Phase_Disruptor, 1, UT::Zerg_Zergling, 0, 0, 0, -1, false, 25, 0},
        {"explosive on medium", WT::Phase_Disruptor, 1, UT::Zerg_Hydralisk, 0, 0, 0, -1, false, 65, 0},
        {"explosive on large, armour 1", WT::Phase_Disruptor, 1, UT::Zerg_Ultralisk, 0, 0, 0, -1, false, 381, 0},
        {"concussive on small", WT::Fragmentation_Grenade, 1, UT::Zerg_Zergling, 0, 0, 0, -1, false, 15, 0},
        {"concussive on medium", WT::Fragmentation_Grenade, 1, UT::Zerg_Hydralisk, 0, 0, 0, -1, false, 70, 0},
        {"concussive on large: (20 - 1) / 4", WT::Fragmentation_Grenade, 1, UT::Zerg_Ultralisk, 0, 0, 0, -1, false, 396, 0},
        {"armour upgrades before the size", WT::Fragmentation_Grenade, 1, UT::Zerg_Zergling, 0, 2, 0, -1, false, 17, 0},
        {"armour off each of two strikes", WT::Psi_Blades, 2, UT::Terran_Marine, 0, 3, 0, -1, false, 30, 0},
        {"weapon upgrades per level", WT::Phase_Disruptor, 1, UT::Zerg_Ultralisk, 3, 0, 0, -1, false, 375, 0},
        {"blade upgrades on each strike", WT::Psi_Blades, 2, UT::Zerg_Ultralisk, 2, 0, 0, -1, false, 382, 0},
        {"two strikes of 8 on armour 6", WT::Psi_Blades, 2, UT::Zerg_Ultralisk, 0, 3, 0, -1, true, 396, 0},
        {"one strike on more armour than damage: half a point", WT::Claws, 1, UT::Zerg_Ultralisk, 0, 3, 0, -1, true, 400, 0},
        {"two such strikes: one point", WT::Claws, 2, UT::Zerg_Ultralisk, 0, 3, 0, -1, true, 399, 0},
        {"shields take it whole", WT::Phase_Disruptor, 1, UT::Protoss_Zealot, 0, 0, 0, -1, false, 100, 40},
        {"shield upgrades come off shield damage", WT::Phase_Disruptor, 1, UT::Protoss_Zealot, 0, 0, 2, -1, false, 100, 42},
        {"the rest after shields: (19 - 5 - 1) / 2", WT::Phase_Disruptor, 1, UT::Protoss_Zealot, 0, 0, 1, 5, false, 94, 0},
        {"shields first on each strike", WT::Psi_Blades, 2, UT::Protoss_Zealot, 0, 0, 0, 10, false, 95, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        Arena a(openMap(), c.target.getRace());
        HostGame &game = a.s.game;
        game.player(0).upgradeLevels[c.weapon.upgradeType()] = c.weaponLevel;
        game.player(1).upgradeLevels[c.target.armorUpgrade()] = c.armourLevel;
        game.player(1).upgradeLevels[UP::Protoss_Plasma_Shields] = c.plasmaLevel;
        if (c.chitinous) game.player(1).upgradeLevels[UP::Chitinous_Plating] = 1;
        HostUnit &target = game.createUnit(1, c.target, {1000, 1000});
        if (c.shields >= 0) target.shields = c.shields;
        dynamics::World world(game);
        dynamics::dealDamage(world, nullptr, c.weapon, c.hits, target, 0);
        EXPECT_EQ(target.hitPoints, c.hitPoints);
        EXPECT_EQ(target.shields, c.shieldsAfter);
    }
}

TEST(CombatRules, AttacksComeAtTheWeaponsCooldownAndZealotsStrikeTwice)
{
    // Cooldowns in frames from the type data; two attacks on a Command Center (armour 1, large)
    // show the strikes per attack and the size rules.
    struct Case
    {
        BWAPI::UnitType attacker;
        int offset; // from the target's edge
        int cooldown, hitPointsAfterTwo;
    };
    const Case cases[] = {
        {UT::Protoss_Zealot, 5, 22, 1500 - 2 * 2 * (8 - 1)},
        {UT::Protoss_Dragoon, 100, 30, 1500 - 2 * (20 - 1)},
        {UT::Terran_Marine, 100, 15, 1500 - 2 * (6 - 1)},
        {UT::Zerg_Zergling, 5, 8, 1500 - 2 * (5 - 1)},
        {UT::Zerg_Hydralisk, 100, 15, 1500 - 2 * (10 - 1)},
        {UT::Terran_Vulture, 100, 30, 1491}, // 2 x 19 / 4 = 9.5
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.attacker.getName());
        Arena a(openMap(), BWAPI::Races::Terran);
        HostGame &game = a.s.game;
        HostUnit &target = game.createBuilding(1, UT::Terran_Command_Center, {30, 30});
        HostUnit &attacker = game.createUnit(0, c.attacker, {target.position.x - UT::Terran_Command_Center.dimensionLeft() - 1 - c.offset - c.attacker.dimensionRight(), target.position.y});
        EXPECT_EQ(framesBetweenAttacks(a, attacker, target), c.cooldown);
        game.advanceFrames(c.cooldown - 2); // the second shot lands before a third is fired
        EXPECT_EQ(target.hitPoints, c.hitPointsAfterTwo);
    }
}

TEST(CombatRules, RangeIsMeasuredEdgeToEdge)
{
    // A Dragoon holding position reaches a unit whose edge is 128 pixels from its own, not 129;
    // with Singularity Charge two tiles more.
    struct Case
    {
        bool singularity;
        int gap;
        bool reaches;
    };
    const Case cases[] = {{false, 128, true}, {false, 129, false}, {true, 192, true}, {true, 193, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.gap);
        Arena a(openMap(), BWAPI::Races::Terran);
        HostGame &game = a.s.game;
        if (c.singularity) game.player(0).upgradeLevels[UP::Singularity_Charge] = 1;
        HostUnit &dragoon = game.createUnit(0, UT::Protoss_Dragoon, {1000, 1000});
        // The gap between footprints counts the pixels strictly between the two edges.
        HostUnit &marine = game.createUnit(1, UT::Terran_Marine, {1000 + UT::Protoss_Dragoon.dimensionRight() + c.gap + 1 + UT::Terran_Marine.dimensionLeft(), 1000});
        ASSERT_TRUE(a.s.view(dragoon)->issueCommand(BWAPI::UnitCommand(a.s.view(dragoon), BWAPI::UnitCommandTypes::Hold_Position, nullptr, 0, 0, 0)));
        ASSERT_TRUE(a.s.view(marine)->issueCommand(BWAPI::UnitCommand(a.s.view(marine), BWAPI::UnitCommandTypes::Hold_Position, nullptr, 0, 0, 0)));
        game.advanceFrames(60);
        EXPECT_EQ(marine.hitPoints < 40, c.reaches);
    }
}

TEST(CombatRules, ShotsUpACliffMissAboutHalfTheTime)
{
    // Ranged shots from low ground at high ground miss 136 times in 256; shots down the cliff and
    // melee strikes up it always hit. The Command Center stands on the side named by `targetHigh`,
    // its attacker on the other.
    struct Case
    {
        BWAPI::UnitType attacker;
        bool targetHigh;
        int perHit;
        double lowestShare, highestShare; // of the attacks that hit
    };
    const Case cases[] = {
        {UT::Terran_Marine, true, 5, 0.33, 0.61},
        {UT::Protoss_Dragoon, true, 19, 0.33, 0.61},
        {UT::Terran_Marine, false, 5, 1.0, 1.0},
        {UT::Protoss_Zealot, true, 14, 1.0, 1.0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.attacker.getName() + (c.targetHigh ? " up" : " down"));
        Arena a(cliffMap(), BWAPI::Races::Terran);
        HostGame &game = a.s.game;
        HostUnit &target = game.createBuilding(1, UT::Terran_Command_Center, {c.targetHigh ? 32 : 28, 20});
        const int edge = c.targetHigh ? target.position.x - UT::Terran_Command_Center.dimensionLeft() : target.position.x + UT::Terran_Command_Center.dimensionRight();
        // Just across the cliff edge at tile x 32, within reach of the target's near edge.
        const int x = c.targetHigh ? 32 * 32 - 1 - c.attacker.dimensionRight() : 32 * 32 + c.attacker.dimensionLeft();
        HostUnit &attacker = game.createUnit(0, c.attacker, {x, target.position.y});
        ASSERT_LE(std::abs(edge - x), 40);
        ASSERT_NE(game.map().groundHeightAt(x / 32, 20) / 2, game.map().groundHeightAt(target.position.x / 32, 20) / 2);
        ASSERT_TRUE(a.s.view(attacker)->attack(a.s.view(0, target)));
        int attacks = 0;
        for (int frame = 0; frame < 6000 && attacks < 100; ++frame)
        {
            game.advanceFrame();
            if (attacker.attackFrame) ++attacks;
        }
        game.advanceFrames(10); // the last shot lands, the next is not fired yet
        ASSERT_EQ(attacks, 100);
        const double share = double(1500 - target.hitPoints) / c.perHit / attacks;
        EXPECT_GE(share, c.lowestShare);
        EXPECT_LE(share, c.highestShare);
    }
}

TEST(CombatRules, ShieldsAndZergHitPointsComeBackAtTheirRates)
{
    // Shields 7 and Zerg hit points 4 every 256 frames; Terran hit points not at all.
    struct Case
    {
        BWAPI::UnitType type;
        bool shields;
        int per256;
    };
    const Case cases[] = {{UT::Protoss_Zealot, true, 7}, {UT::Protoss_Dragoon, false, 0}, {UT::Zerg_Hydralisk, false, 4}, {UT::Terran_Marine, false, 0}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.type.getName());
        Arena a(openMap(), c.type.getRace());
        HostUnit &u = a.s.game.createUnit(1, c.type, {1000, 1000});
        u.hitPoints = 10;
        if (c.shields) u.shields = 0;
        a.s.game.advanceFrames(256 * 4);
        EXPECT_EQ((c.shields ? u.shields : u.hitPoints - 10), 4 * c.per256);
    }
}

TEST(CombatRules, UnitsWalkAtTheirTopSpeedAndUpgradesRaiseIt)
{
    struct Case
    {
        BWAPI::UnitType type;
        BWAPI::UpgradeType upgrade;
        double pixelsPerFrame;
    };
    const Case cases[] = {
        {UT::Protoss_Zealot, UP::None, 4.0},        {UT::Protoss_Zealot, UP::Leg_Enhancements, 6.0},
        {UT::Protoss_Dragoon, UP::None, 5.0},       {UT::Zerg_Zergling, UP::Metabolic_Boost, 5.49 * 1.5},
        {UT::Zerg_Hydralisk, UP::None, 3.66},       {UT::Zerg_Hydralisk, UP::Muscular_Augments, 3.66 * 1.5},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.type.getName() + " " + c.upgrade.getName());
        Arena a(openMap(), c.type.getRace());
        if (c.upgrade != UP::None) a.s.game.player(1).upgradeLevels[c.upgrade] = 1;
        HostUnit &u = a.s.game.createUnit(1, c.type, {200, 1000});
        ASSERT_TRUE(a.s.view(u)->move({1900, 1000}));
        // The order waits out the latency before the first step.
        const int latency = a.s.game.latencyFrames();
        a.s.game.advanceFrames(100 + latency);
        EXPECT_NEAR((u.position.x - 200) / 100.0, c.pixelsPerFrame, 0.1);
    }
}

TEST(CombatRules, AnIdleUnitShotFromBeyondItsReachTurnsOnTheShooter)
{
    // A Dragoon with Singularity Charge shoots from 180 pixels at one without it; the idle one walks
    // up and fires back, one told to hold its position stays where it is.
    for (bool holds : {false, true})
    {
        SCOPED_TRACE(holds ? "holding" : "idle");
        Arena a(openMap(), BWAPI::Races::Protoss);
        HostGame &game = a.s.game;
        game.player(0).upgradeLevels[UP::Singularity_Charge] = 1;
        HostUnit &shooter = game.createUnit(0, UT::Protoss_Dragoon, {1000, 1000});
        HostUnit &victim = game.createUnit(1, UT::Protoss_Dragoon, {1000 + 16 + 180 + 1 + 15, 1000});
        const BWAPI::Position start = victim.position;
        ASSERT_TRUE(a.s.view(shooter)->issueCommand(BWAPI::UnitCommand(a.s.view(shooter), BWAPI::UnitCommandTypes::Hold_Position, nullptr, 0, 0, 0)));
        if (holds) { ASSERT_TRUE(a.s.view(victim)->issueCommand(BWAPI::UnitCommand(a.s.view(victim), BWAPI::UnitCommandTypes::Hold_Position, nullptr, 0, 0, 0))); }
        game.advanceFrames(120);
        EXPECT_LT(victim.shields, UT::Protoss_Dragoon.maxShields());
        EXPECT_EQ(shooter.shields < UT::Protoss_Dragoon.maxShields(), !holds);
        EXPECT_EQ(victim.position == start, holds);
    }
}
